#pragma once
// RecorderHelper: the game's one screen recorder (engine/video/ScreenRecorder.h)
// and what happens to a finished video: older recordings in its folder go.
//
//   RecorderHelper::StartRecording(camera, configuration, [](const std::string& path) { ... });
//   RecorderHelper::StopRecording();   // the finished video then reports to nobody
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/video/ScreenRecorder.h"

namespace kubrin {

class Camera;

class RecorderHelper {
public:
    static constexpr int DELETE_FILES_OLDER_THAN_MINUTES = 5;
    using ReplayCallback = std::function<void(const std::string& path)>;

    static bool StartRecording(Camera& camera, const RecorderConfiguration& configuration, ReplayCallback callback);
    static void StopRecording();
    static void PauseRecording();
    static void ResumeRecording();
    static bool IsRecording();
    // Removes every other "recording_" file in the folder of `path` last
    // written more than `minutes` ago; never `path` itself.
    static void DeleteOldRecordingVideos(const std::filesystem::path& path, int minutes);
    // Ends a recording still running and frees the recorder (the app's close, tests).
    static void Shutdown();

    // The recorder's completion handler (public for tests).
    static void OnRecordingComplete(const std::string& path);

private:
    static ReplayCallback sReplayCallback;
};

}  // namespace kubrin
