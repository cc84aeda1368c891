#pragma once
// FileSaver: writes a file on a worker thread of its own; a frame routine
// awaits it.
//
//   FileSaver saver(path, std::move(bytes));      // starts at once; creates the folder
//   co_await saver;                               // a WaitObject
//   if (!saver.Succeeded()) Log::Warning("Download", saver.Error());
//
// The bytes go to a temporary file next to the target, are synced, and are
// renamed onto the target only when all of them are written, so a failed or
// interrupted write never leaves a partial file under the final name (and
// an older complete file there stays until the new one replaces it).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/runtime/Routine.h"

namespace kubrin {

class FileSaver : public WaitObject {
public:
    FileSaver(std::filesystem::path path, std::vector<uint8_t> bytes);
    ~FileSaver() override;   // waits for the write to end
    FileSaver(const FileSaver&) = delete;
    FileSaver& operator=(const FileSaver&) = delete;

    bool keepWaiting() override { return !IsDone(); }
    bool IsDone() const { return mDone.load(std::memory_order_acquire); }
    bool Succeeded() const { return IsDone() && mError.empty(); }
    const std::string& Error() const;   // empty while running or on success

    // The same, on the calling thread (tools and tests).
    static bool WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                std::string& error);
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view text, std::string& error) {
        return WriteAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
    }

private:
    std::filesystem::path mPath;
    std::vector<uint8_t> mBytes;
    std::string mError;            // written by the worker before mDone
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

}  // namespace kubrin
