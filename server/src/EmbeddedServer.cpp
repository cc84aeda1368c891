/*
 * Keeps at most one content server for the whole process, guarded by one mutex. Start tries the
 * preferred port, then one the system picks; Stop takes the server out and shuts it down.
 */
#include "EmbeddedServer.h"

#include "ContentServer.h"
#include "engine/runtime/Log.h"

#include <memory>
#include <mutex>

namespace kubrin::server {
namespace {

constexpr const char* kLabel = "ContentServer";

std::mutex sMutex;
std::unique_ptr<ContentServer> sServer;

}  // namespace

int EmbeddedServer::Start(const std::filesystem::path& contentDir, const std::filesystem::path& dbFile,
                          int preferredPort, std::string* error) {
    std::lock_guard lock(sMutex);
    // A second Start changes nothing: its arguments are ignored and the running server's port
    // comes back.
    if (sServer) return sServer->Port();
    auto attempt = [&](int port, std::string& why) -> std::unique_ptr<ContentServer> {
        ContentServerOptions options;
        options.contentDir = contentDir;
        options.db = dbFile.string();
        options.http.host = "127.0.0.1";
        options.http.port = uint16_t(port);
        options.http.threads = 2;
        auto server = std::make_unique<ContentServer>(
            options, [](const std::string& line) { Log::Info(kLabel, line); });
        if (!server->Start(why)) return nullptr;
        return server;
    };
    std::string why;
    // Values outside 1 to 65535 skip this attempt, as the cast to uint16_t would turn 65537 into
    // port 1.
    auto server = preferredPort > 0 && preferredPort < 65536 ? attempt(preferredPort, why) : nullptr;
    if (!server) {
        if (preferredPort > 0) Log::Info(kLabel, "port " + std::to_string(preferredPort) + " not free (" + why + ")");
        // The caller should get the reason of the last attempt, not of the first.
        why.clear();
        server = attempt(0, why);
    }
    if (!server) {
        Log::Warning(kLabel, "cannot start: " + why);
        if (error) *error = why;
        return 0;
    }
    Log::Info(kLabel, "serving " + contentDir.string() + " at " + server->BaseUrl());
    sServer = std::move(server);
    return sServer->Port();
}

void EmbeddedServer::Stop() {
    std::unique_ptr<ContentServer> server;
    {
        std::lock_guard lock(sMutex);
        server = std::move(sServer);
    }
    // Stopped after the lock is released, so IsRunning need not wait for the shutdown.
    if (server) server->Stop();
}

bool EmbeddedServer::IsRunning() {
    std::lock_guard lock(sMutex);
    return sServer != nullptr;
}

}  // namespace kubrin::server
