/*
 * Carries a save started by SaveFile to its end: a scheduler routine waits for the writer, then
 * logs the failure or calls back.
 */
#include "game/share/AsyncFileSaver.h"

#include <memory>

#include "engine/runtime/Log.h"
#include "net/AsyncTaskScheduler.h"

namespace kubrin {

namespace {

// Holding the saver by shared_ptr keeps it alive across the wait, after SaveFile has returned.
Routine WaitAndCall(std::shared_ptr<AsyncFileSaver> saver, std::function<void(const std::string&)> callback) {
    co_await *saver;
    if (!saver->saved()) {
        Log::Warning("AsyncFileSaver", "cannot write " + saver->path().string() + ": " + saver->Error());
        co_return;
    }
    if (callback) callback(saver->path().string());
}

}  // namespace

void AsyncFileSaver::SaveFile(const std::filesystem::path& path, std::vector<uint8_t> bytes,
                              std::function<void(const std::string&)> callback) {
    auto saver = std::make_shared<AsyncFileSaver>(path, std::move(bytes));
    AsyncTaskScheduler::RunRoutine(WaitAndCall(saver, std::move(callback)));
}

}  // namespace kubrin
