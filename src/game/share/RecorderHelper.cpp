/*
 * Wraps one recorder, made on first use, in static functions and passes its finished file to the
 * callback given at the start. StartRecording stores that callback and OnRecordingComplete takes
 * it out before calling it. StopRecording drops it, so a completion that follows a stop still
 * clears old files but reports to nobody.
 */
#include "game/share/RecorderHelper.h"

#include <chrono>
#include <memory>
#include <system_error>

#include "engine/runtime/Log.h"

namespace fs = std::filesystem;

namespace kubrin {

RecorderHelper::ReplayCallback RecorderHelper::sReplayCallback;

namespace {

std::unique_ptr<ScreenRecorder>& Recorder() {
    static std::unique_ptr<ScreenRecorder> recorder;
    return recorder;
}

ScreenRecorder& Get() {
    if (!Recorder()) Recorder() = std::make_unique<ScreenRecorder>();
    return *Recorder();
}

}  // namespace

bool RecorderHelper::StartRecording(Camera& camera, const RecorderConfiguration& configuration,
                                    ReplayCallback callback) {
    // Must come before the callback is stored, since stopping clears sReplayCallback.
    StopRecording();
    sReplayCallback = std::move(callback);
    // Started paused and resumed at once: a start always begins unpaused.
    if (!Get().Start(camera, configuration, &RecorderHelper::OnRecordingComplete, /*paused=*/true)) {
        sReplayCallback = nullptr;
        return false;
    }
    ResumeRecording();
    return true;
}

void RecorderHelper::StopRecording() {
    sReplayCallback = nullptr;
    if (IsRecording()) Get().Stop();
}

void RecorderHelper::PauseRecording() {
    if (IsRecording() && !Get().IsPaused()) Get().Pause();
}

void RecorderHelper::ResumeRecording() {
    if (IsRecording() && Get().IsPaused()) Get().Resume();
}

// Looks at the pointer without calling Get, so stopping or pausing before any recording does not
// create a recorder.
bool RecorderHelper::IsRecording() { return Recorder() && Recorder()->IsRecording(); }

void RecorderHelper::Shutdown() {
    StopRecording();
    Recorder().reset();
}

void RecorderHelper::OnRecordingComplete(const std::string& path) {
    // Taken out before the call, so a callback that starts another recording does not have its new
    // callback wiped afterwards.
    ReplayCallback callback = std::move(sReplayCallback);
    sReplayCallback = nullptr;
    Log::Info("Recorder", "Saved recording to: " + path);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return;
    DeleteOldRecordingVideos(path, DELETE_FILES_OLDER_THAN_MINUTES);
    if (callback) callback(path);
}

void RecorderHelper::DeleteOldRecordingVideos(const fs::path& path, int minutes) {
    std::error_code ec;
    // Compared in canonical form, so the finished video is recognised even when the folder walk
    // spells its path differently.
    const fs::path keep = fs::weakly_canonical(path, ec);
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(minutes);
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.filename().string().rfind("recording_", 0) != 0) continue;
        // A separate error code per file: one unreadable file is skipped, while an error in ec
        // ends the walk.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || fs::weakly_canonical(file, fileEc) == keep) continue;
        const auto written = it->last_write_time(fileEc);
        // With 5 minutes, a file written 4 minutes ago stays and one written 6 minutes ago goes.
        if (fileEc || written >= cutoff) continue;
        if (fs::remove(file, fileEc)) Log::Info("Recorder", "removed the older recording " + file.string());
    }
}

}  // namespace kubrin
