/*
 * Turns what one camera renders into an MP4 file, with the main thread reading pixels and one
 * worker encoding them. Start opens the encoder, adds an image effect to the camera's node and
 * launches the worker. Each time a video slot falls due, the effect's frame is read back into a
 * bounded queue, which the worker drains in order. Stop detaches the effect, lets the worker empty
 * the queue, closes the file and only then calls the completion handler. One mutex guards the
 * queue, the spare buffers, the first error and the stored count.
 */
#include "engine/video/ScreenRecorder.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/GpuResource.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/video/VideoEncoder.h"

namespace fs = std::filesystem;

namespace kubrin {

namespace {

constexpr const char* kLabel = "Recorder";
// Frames read back but not yet encoded before the main thread waits: enough
// to ride over the encoder's key frames, little enough to stay a few MB.
constexpr size_t kMaxQueued = 6;

// Raised once by a successful Start and lowered once by the matching Stop, across all recorders in
// the process.
std::atomic<int> sRecording{0};

// A function-local static is built on first use, so the folder can be set during static
// initialisation too.
fs::path& Folder() {
    static fs::path folder;
    return folder;
}

}  // namespace

namespace recorder_detail {

// The image step on the recorded camera: passes the frame on, then hands it to the recorder.
class RecorderCapture final : public ImageEffect {
public:
    // Null once the recorder has let go; the effect then still passes the image on but captures
    // nothing.
    ScreenRecorder::Impl* recorder = nullptr;

    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;
    void OnDestroy() override;
};

}  // namespace recorder_detail

using recorder_detail::RecorderCapture;

struct ScreenRecorder::Impl {
    // One image filling `repeat` consecutive video slots from firstIndex on, so a slow frame is
    // read back once and encoded several times.
    struct Frame {
        std::vector<uint8_t> rgba;
        int64_t firstIndex = 0;
        int repeat = 1;
    };

    // Main thread
    bool recording = false;
    bool paused = false;
    bool firstFrame = true;
    double videoSeconds = 0.0;
    // The first video slot not yet queued; slots below it are never revisited, so frame indices
    // only rise.
    int64_t nextIndex = 0;
    RecorderConfiguration config;
    CompletionHandler onComplete;
    Ref<RecorderCapture> capture;
    fs::path path;
    ScreenRecorder::Cost cost;

    // Shared with the worker
    std::mutex mutex;
    // Serves both directions, a frame queued or closing for the worker and room in the queue for
    // the main thread, hence notify_all.
    std::condition_variable changed;
    std::deque<Frame> queue;
    // Pixel buffers the worker has finished with, handed back so that steady recording need not
    // allocate one per frame.
    std::vector<std::vector<uint8_t>> spare;
    bool closing = false;
    std::string error;   // the first failure
    int64_t stored = 0;

    // Needs no lock: the main thread opens it before the worker starts and closes it after the
    // join.
    VideoEncoder encoder;   // the worker's while it runs
    std::thread worker;

    void Work() {
        for (;;) {
            Frame frame;
            {
                std::unique_lock lock(mutex);
                // Closing alone does not end the loop: the worker leaves only when the queue is
                // also empty, so frames queued before Stop are still handled.
                changed.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty()) return;
                frame = std::move(queue.front());
                queue.pop_front();
            }
            std::string failure;
            bool ok = true;
            {
                std::lock_guard lock(mutex);
                // After a failure the worker keeps taking frames without encoding them; if it quit
                // instead, a main thread waiting for room would never wake.
                ok = error.empty();
            }
            int done = 0;
            for (int i = 0; ok && i < frame.repeat; ++i, ++done)
                ok = encoder.AddFrame(frame.rgba.data(), frame.firstIndex + i, failure);
            std::lock_guard lock(mutex);
            stored += done;
            if (!ok && error.empty()) error = failure;
            spare.push_back(std::move(frame.rgba));
            changed.notify_all();
        }
    }

    void Capture(RenderTexture& source) {
        if (!recording || paused) return;
        if (firstFrame) {
            firstFrame = false;
        } else if (Engine* engine = Engine::Current()) {
            // The first frame after Start or Resume adds no time, since its delta covers a stretch
            // outside the video. A frameTimeScale of 2 makes one second of play fill two seconds
            // of video.
            videoSeconds += double(engine->GetClock().UnscaledDeltaTime()) * config.frameTimeScale;
        }
        // Every slot whose time has come (a hair of slack for float steps such as 4 x 1/60 s).
        const int64_t due = int64_t(std::floor(videoSeconds * config.frameRate + 1e-6)) + 1 - nextIndex;
        // At 30 fps, the first frame gives 0 + 1 - 0 = 1 and fills slot 0. A frame 1/60 s later
        // gives 0 + 1 - 1 = 0 and is skipped; one 1/15 s after the first gives 2 + 1 - 1 = 2 and
        // fills slots 1 and 2.
        if (due <= 0) return;

        const auto started = std::chrono::steady_clock::now();
        const int w = config.width, h = config.height;
        std::vector<uint8_t> rgba;
        {
            std::unique_lock lock(mutex);
            if (queue.size() >= kMaxQueued) {
                ++cost.waits;
                // Waiting releases the mutex, which the worker needs to take frames. Frames are
                // delayed here, not dropped.
                changed.wait(lock, [this] { return queue.size() < kMaxQueued; });
                cost.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
            if (!spare.empty()) {
                rgba = std::move(spare.back());
                spare.pop_back();
            }
        }
        rgba.resize(size_t(w) * size_t(h) * 4);
        if (source.Width() == w && source.Height() == h) {
            // The frame is the video's size already: read it as it is.
            GlDevice::ReadPixelsRGBA(source.ReadFramebuffer(), 0, 0, w, h, rgba.data());
        } else {
            std::shared_ptr<RenderTexture> scaled = RenderTexture::GetTemporary(w, h, 0);
            Renderer::Blit(&source, scaled.get());
            GlDevice::ReadPixelsRGBA(scaled->ReadFramebuffer(), 0, 0, w, h, rgba.data());
            RenderTexture::ReleaseTemporary(scaled);
        }
        {
            std::lock_guard lock(mutex);
            queue.push_back(Frame{std::move(rgba), nextIndex, int(due)});
        }
        changed.notify_all();
        nextIndex += due;
        ++cost.captures;
        // Counted from before the wait, so captureSeconds includes waitSeconds.
        cost.captureSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    // Ends the worker and the file; true when every frame went in.
    bool Finish(std::string& failure) {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        changed.notify_all();
        // The join comes before Close because the worker may still be adding frames to the
        // encoder.
        if (worker.joinable()) worker.join();
        std::string closeError;
        const bool closed = encoder.Close(closeError);
        std::lock_guard lock(mutex);
        // An encoding error outranks a closing error, as it came first; a file that closed
        // properly but holds no frame also counts as a failure.
        if (!error.empty()) failure = error;
        else if (!closed) failure = closeError;
        else if (stored == 0) failure = "no frame was rendered";
        return failure.empty();
    }
};

namespace recorder_detail {

void RecorderCapture::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    Renderer::Blit(&source, destination);
    if (recorder != nullptr) recorder->Capture(source);
}

void RecorderCapture::OnDestroy() {
    // The camera went away mid-recording: the frames so far make the video.
    if (recorder != nullptr) {
        // Clearing the reference keeps Stop from touching the destroyed effect. The recording
        // stays open, without new frames, until Stop is called.
        recorder->capture = Ref<RecorderCapture>();
        recorder = nullptr;
    }
}

}  // namespace recorder_detail

ScreenRecorder::ScreenRecorder() : mImpl(std::make_unique<Impl>()) {}

// Destroying a recorder mid-recording finishes the file and calls the completion handler, and the
// worker is joined before Impl goes away.
ScreenRecorder::~ScreenRecorder() { Stop(); }

void ScreenRecorder::SetVideosFolder(fs::path folder) { Folder() = std::move(folder); }
const fs::path& ScreenRecorder::VideosFolder() { return Folder(); }

// Uses local time to the second; with a four-digit year the name has 29 characters, well inside
// the buffer.
std::string ScreenRecorder::FileNameFor(int64_t unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "recording_%Y%m%d_%H%M%S.mp4", &local);
    return name;
}

bool ScreenRecorder::Start(Camera& camera, const RecorderConfiguration& configuration, CompletionHandler onComplete,
                           bool paused) {
    // Runs before the checks, so a refused Start has still ended the previous recording.
    Stop();
    Impl& m = *mImpl;
    RecorderConfiguration c = configuration;
    // Clears the lowest bit to make both sides even: 1081 becomes 1080.
    c.width &= ~1;
    c.height &= ~1;
    auto refuse = [](const std::string& why) {
        Log::Warning(kLabel, "cannot start recording: " + why);
        return false;
    };
    if (!GpuResource::HasContext()) return refuse("no GL context to read frames from");
    // Written as a negated comparison so that a NaN time scale is refused as well.
    if (c.frameRate <= 0 || !(c.frameTimeScale > 0.0f)) return refuse("the frame rate and time scale must be positive");
    if (Folder().empty()) return refuse("no videos folder is set");
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    if (ec) return refuse("cannot make " + Folder().string() + ": " + ec.message());

    // A second recording within the same second gets a counter rather than overwrite the first.
    const std::string name = FileNameFor(int64_t(std::time(nullptr)));
    fs::path path = Folder() / name;
    // The last four characters are ".mp4", so the counter lands before the extension: "_2.mp4",
    // then "_3.mp4".
    for (int n = 2; fs::exists(path, ec); ++n)
        path = Folder() / (name.substr(0, name.size() - 4) + "_" + std::to_string(n) + ".mp4");

    VideoEncoderSettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.frameRate = c.frameRate;
    settings.bitRate = c.bitRate;
    settings.keyFrameInterval = c.keyFrameInterval;
    std::string error;
    if (!m.encoder.Open(path, settings, error)) {
        // The path was chosen as unused, so this removes at most what the failed Open left behind.
        fs::remove(path, ec);
        return refuse(error);
    }

    m.config = c;
    m.onComplete = std::move(onComplete);
    m.path = path;
    m.recording = true;
    ++sRecording;
    m.paused = paused;
    m.firstFrame = true;
    m.videoSeconds = 0.0;
    m.nextIndex = 0;
    m.cost = {};
    {
        std::lock_guard lock(m.mutex);
        m.queue.clear();
        m.closing = false;
        m.error.clear();
        m.stored = 0;
    }
    RecorderCapture* capture = camera.GetNode().AddComponent<RecorderCapture>();
    capture->recorder = mImpl.get();
    m.capture = Ref<RecorderCapture>(capture);
    // Started last, once the encoder is open and the shared state is reset.
    m.worker = std::thread([&m] { m.Work(); });
    Log::Info(kLabel, "recording " + std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                          std::to_string(c.frameRate) + " fps with " + m.encoder.CodecName() + " to " + path.string());
    return true;
}

// Only stops new captures; the worker goes on encoding what is already queued.
void ScreenRecorder::Pause() {
    if (mImpl->recording) mImpl->paused = true;
}

void ScreenRecorder::Resume() {
    Impl& m = *mImpl;
    if (!m.recording || !m.paused) return;
    m.paused = false;
    // The paused stretch is not in the video: the next frame follows the last one.
    m.firstFrame = true;
}

void ScreenRecorder::Stop() {
    Impl& m = *mImpl;
    if (!m.recording) return;
    m.recording = false;
    --sRecording;
    if (RecorderCapture* capture = m.capture.Get()) {
        // Detached before Destroy so that OnDestroy finds no recorder to call back into.
        capture->recorder = nullptr;
        Destroy(capture);
    }
    m.capture = Ref<RecorderCapture>();
    std::string failure;
    const bool ok = m.Finish(failure);
    // Moved out before the call, so a Start made inside the handler can install its own without
    // losing it.
    CompletionHandler handler = std::move(m.onComplete);
    m.onComplete = nullptr;
    if (ok) {
        Log::Info(kLabel, "recorded " + std::to_string(m.stored) + " frames to " + m.path.string());
    } else {
        Log::Warning(kLabel, "recording " + m.path.string() + " failed: " + failure);
        std::error_code ec;
        fs::remove(m.path, ec);
    }
    // An empty string tells the handler that the recording failed and its file was removed.
    if (handler) handler(ok ? m.path.string() : std::string());
}

bool ScreenRecorder::IsRecording() const { return mImpl->recording; }
bool ScreenRecorder::IsAnyRecording() { return sRecording.load() > 0; }
bool ScreenRecorder::IsPaused() const { return mImpl->recording && mImpl->paused; }
// Keeps the last recording's path after Stop, even if that recording failed, until another Start
// succeeds.
const fs::path& ScreenRecorder::OutputPath() const { return mImpl->path; }

ScreenRecorder::Cost ScreenRecorder::MainThreadCost() const { return mImpl->cost; }

int64_t ScreenRecorder::FramesStored() const {
    std::lock_guard lock(mImpl->mutex);
    return mImpl->stored;
}

}  // namespace kubrin
