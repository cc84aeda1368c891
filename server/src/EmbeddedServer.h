#pragma once
// The content server inside the game process: on 127.0.0.1, two workers,
// the favourites in one SQLite file, request lines in the game's log.
#include <filesystem>
#include <string>

namespace kubrin::server {

class EmbeddedServer {
public:
    // Serves `contentDir` on `preferredPort`, or on a free port when that
    // one is taken (or 0). Returns the port, or 0 with `error` set.
    static int Start(const std::filesystem::path& contentDir, const std::filesystem::path& dbFile, int preferredPort,
                     std::string* error = nullptr);
    static void Stop();
    static bool IsRunning();
};

}  // namespace kubrin::server
