#pragma once
// ScreenRecorder: the platform's screen video recorder. It records what one
// camera renders into an H.264 MP4 file named "recording_YYYYMMDD_HHMMSS.mp4"
// in the videos folder.
//
//   ScreenRecorder rec;
//   rec.Start(camera, {720, 1280, 30}, [](const std::string& path) { ... });   // "" when it failed
//   rec.Pause(); rec.Resume();
//   rec.Stop();                     // finishes the file and reports it, on the calling (main) thread
//
// Frames: an image step on the camera's node copies each rendered frame,
// scaled to the configured size, into memory (the main thread's whole
// share: one blit and one read-back); a worker thread of the recorder's own
// converts and encodes them. A frame is never dropped: should the worker fall
// behind by more than a few frames, the main thread waits for it.
//
// Video time: each rendered frame moves it by the frame's unscaled seconds
// times `frameTimeScale`; a frame is stored for every 1/frameRate of video
// time passed (the same picture twice when a rendered frame spans two). So
// a game run at a quarter of its speed with a time scale of 0.25 plays back
// at its normal speed, every video frame a distinct one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kubrin {

class Camera;

struct RecorderConfiguration {
    int width = 0;                 // pixels; odd sizes are rounded down to even
    int height = 0;
    int frameRate = 30;            // video frames per second
    int64_t bitRate = 0;           // bits per second; 0: the recorder's default
    int keyFrameInterval = 0;      // frames; 0: the recorder's default (one a second)
    float frameTimeScale = 1.0f;   // video seconds per rendered (unscaled) second
};

class ScreenRecorder {
public:
    using CompletionHandler = std::function<void(const std::string& path)>;

    ScreenRecorder();
    ~ScreenRecorder();   // a recording still running is stopped (and reported)
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // The folder new recordings go to (made when needed). Unset, a start fails.
    static void SetVideosFolder(std::filesystem::path folder);
    static const std::filesystem::path& VideosFolder();

    // Stops any recording first. Starts paused when `paused`. False (and a
    // warning, and no call of `onComplete`) when it cannot start: no GL
    // context, no folder, a bad size, no encoder.
    bool Start(Camera& camera, const RecorderConfiguration& configuration, CompletionHandler onComplete,
               bool paused = false);
    void Pause();
    void Resume();
    // Finishes the file; the handler gets its path, or "" when recording
    // failed (the partial file is then removed). Nothing when not recording.
    void Stop();

    bool IsRecording() const;
    // Whether any recorder of the process is recording (the replay asks).
    static bool IsAnyRecording();
    bool IsPaused() const;
    const std::filesystem::path& OutputPath() const;   // of the current or last recording
    int64_t FramesStored() const;                        // video frames of the current or last recording
    // The main thread's share of the current or last recording (benchmarks).
    struct Cost {
        int64_t captures = 0;        // rendered frames read back
        double captureSeconds = 0;   // their blits, read-backs and hand-overs, waits included
        int64_t waits = 0;           // read-backs that waited for the worker to catch up
        double waitSeconds = 0;
    };
    Cost MainThreadCost() const;

    // The name a recording started at this local time takes: "recording_20270104_153005.mp4".
    static std::string FileNameFor(int64_t unixSeconds);

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace kubrin
