#pragma once
// The content server inside the game: started when no server addresses are
// configured (no build setting, no --server), so the game works offline
// with the shipped catalog out of the box.
//
// It listens on 127.0.0.1 on one port per data folder, chosen once and kept
// in <data>/content_server_port (changed only when the port is taken), since
// the picture cache is keyed by address and a new port each run would fetch
// every preview again. Favourites go to <data>/content_server.db.
#include <filesystem>

namespace kubrin {

// <res root>/../content/served: the catalog next to the shipped data.
std::filesystem::path DefaultContentDir();

// Starts it (when wanted and nothing is configured) and points the game's
// three services at it; stops it when destroyed.
class EmbeddedContentServer {
public:
    EmbeddedContentServer(bool wanted, const std::filesystem::path& contentDir, const std::filesystem::path& dataDir);
    ~EmbeddedContentServer();
    EmbeddedContentServer(const EmbeddedContentServer&) = delete;
    EmbeddedContentServer& operator=(const EmbeddedContentServer&) = delete;
    int Port() const { return mPort; }   // 0 when not running

private:
    int mPort = 0;
};

}  // namespace kubrin
