/*
 * Runs a local content server for the life of one object and points the game's services at it. The
 * constructor offers the server the port kept from an earlier run, stores the port it actually got
 * when that differs, and only then publishes the address; the destructor stops what was started. A
 * port of 0 means "none" throughout.
 */
#include "app/EmbeddedContent.h"

#include "EmbeddedServer.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "net/ServerAddresses.h"

#include <fstream>

namespace kubrin {
namespace {

constexpr const char* kLabel = "ContentServer";
constexpr const char* kPortFile = "content_server_port";

// Gives 0 for a missing file, text that is not a number, or a port outside 1024 to 65535: "40000"
// is used, "80" and "70000" are not.
int StoredPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    long port = 0;
    if (!(in >> port) || port < 1024 || port > 65535) return 0;
    return int(port);
}

void StorePort(const std::filesystem::path& file, int port) {
    // Through a temporary file, so a crash never leaves half a number.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << port << "\n";
        // Checked before the rename, so a failed write leaves the earlier port file as it was.
        if (!out.flush()) {
            Log::Warning(kLabel, "cannot write " + temp.string() + "; the port lasts for this run only");
            return;
        }
    }
    // The block above has closed the stream by now; some platforms refuse to rename a file that is
    // still open.
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) Log::Warning(kLabel, "cannot write " + file.string() + ": " + ec.message());
}

}  // namespace

// Through "..", not parent_path(): a resource folder given with a trailing
// slash ("--res-dir data/") has itself as its parent path.
std::filesystem::path DefaultContentDir() { return Paths::ResourcePath() / ".." / "content" / "served"; }

EmbeddedContentServer::EmbeddedContentServer(bool wanted, const std::filesystem::path& contentDir,
                                             const std::filesystem::path& dataDir) {
    // mPort stays 0 on this path, which keeps the destructor from stopping a server this object
    // never started.
    if (!wanted || ServerAddresses::IsConfigured()) return;
    const std::filesystem::path portFile = dataDir / kPortFile;
    const int stored = StoredPort(portFile);
    std::string error;
    mPort = server::EmbeddedServer::Start(contentDir, dataDir / "content_server.db", stored, &error);
    if (mPort == 0) {
        Log::Warning(kLabel, "no content server: " + error + " (the catalog stays empty; --server URL names one)");
        return;
    }
    if (mPort != stored) StorePort(portFile, mPort);
    const std::string base = "http://127.0.0.1:" + std::to_string(mPort);
    ServerAddresses::Set({base, base, base});
}

EmbeddedContentServer::~EmbeddedContentServer() {
    if (mPort != 0) server::EmbeddedServer::Stop();
}

}  // namespace kubrin
