#pragma once
// AsyncFileSaver: the share picture's bytes written off the main thread, as
// a wait object a frame routine awaits (the engine's FileSaver, which writes
// through a temporary file so a failed write never leaves half a picture).
//
//   AsyncFileSaver saver(path, std::move(bytes));   // starts at once
//   co_await saver;                                 // until written (or failed)
//   if (saver.saved()) ...
//   AsyncFileSaver::SaveFile(path, bytes, [](const std::string& path) { ... });   // on the task scheduler
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/FileSaver.h"

namespace kubrin {

class AsyncFileSaver : public FileSaver {
public:
    AsyncFileSaver(std::filesystem::path path, std::vector<uint8_t> bytes)
        : FileSaver(path, std::move(bytes)), mPath(std::move(path)) {}

    const std::filesystem::path& path() const { return mPath; }
    bool saved() const { return Succeeded(); }

    // Writes on a thread, waits in a routine of the task scheduler, then
    // calls `callback` with the path on the main thread, only when written
    // (a failure is logged: the caller must not hand on a file that is not there).
    static void SaveFile(const std::filesystem::path& path, std::vector<uint8_t> bytes,
                         std::function<void(const std::string&)> callback);

private:
    std::filesystem::path mPath;
};

}  // namespace kubrin
