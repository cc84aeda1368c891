#pragma once
// HouseAdService: the desktop's ad service. It answers the ad codes of the
// host channel as a phone's ad service would, with our own ads: a top banner
// promoting a catalog model, full-screen cards, and 15-second rewarded house
// videos with a count-down. What an ad shows (its picture and text, a video's
// live picture) comes from the app through the content source; the service only decides when,
// and reports what happens.
//
//   to the service   4300 load (arg1 module), 4301 show (arg1 module, extra the
//                    entrance), 4302 hide (arg1 banner), 4303 check the video,
//                    4304 show the video (arg1 entrance)
//   to the app       4305 loaded (arg1 module), 4306 shown (arg1 module, arg2 the
//                    banner's height in screen pixels), 4307 closed (arg1 module),
//                    4308 video ready, 4309 started, 4310 finished, 4311 error,
//                    4312 cancelled, 4313 banner closed by its close button
//
// Modes: House loads in a realistic, fixed time on the service's clock (the
// engine's, which moves with the frames in headless runs); Instant answers
// every load at once and plays every video to its finish at once; Off never
// has an ad ready (a video asked for is an error at once).
//
// The start-game ad and a first video load by themselves once the app has
// opened (Begin), the start-game ad by the game's first frame, as a phone's
// service fetches them while the app starts. A full-screen ad or a
// video pauses the game beneath it (the app's pause and resume messages) and
// answers when the player closes it; the view supplies the close buttons.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

class Texture;

enum class HouseAdMode { House, Instant, Off };

// A live picture a video shows in place of its still one: the app renders it
// (a turning replay of the model) and frees all it made when destroyed.
class HouseAdStage {
public:
    virtual ~HouseAdStage() = default;
    virtual std::shared_ptr<Texture> Picture() const = 0;
    // Each frame boundary while the video plays: 0 at the start, 1 at the end.
    virtual void Step(float done) = 0;
};


// "house", "instant", "off"; nullopt for anything else.
std::optional<HouseAdMode> ParseHouseAdMode(std::string_view text);

// One ad's art: a catalog model's picture and its texts.
struct HouseAdContent {
    std::filesystem::path picture;   // PNG or JPEG file; empty: none
    std::string title;               // the model's name ("Fox")
    std::string countdown = "Reward in {0} s";   // a video's count-down, {0} the seconds left
    // A video's live picture, made at this size in pixels when the video
    // shows; unset, or making none, leaves the still picture.
    std::function<std::unique_ptr<HouseAdStage>(int width, int height)> stage = {};
};

// What the player sees of the ads. The service calls it; its close buttons
// call the service back (CloseBanner, CloseFullScreen, CloseVideo).
class HouseAdView {
public:
    virtual ~HouseAdView() = default;
    // Shows the strip and returns its height in screen pixels.
    virtual int32_t ShowBanner(const HouseAdContent& content) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowFullScreen(const HouseAdContent& content) = 0;
    virtual void SetFullScreenCloseShown(bool shown) = 0;
    virtual void HideFullScreen() = 0;
    virtual void ShowVideo(const HouseAdContent& content, int32_t entrance) = 0;
    virtual void SetVideoSecondsLeft(int32_t seconds) = 0;   // the count-down, whole seconds rounded up
    virtual void StepVideo(float done) {}                     // each frame boundary: 0 at the start, 1 at the end
    virtual void HideVideo() = 0;
};

class HouseAdService {
public:
    // Ad modules the service knows by number.
    static constexpr int32_t TOP_BANNER = 7882;
    static constexpr int32_t START_GAME_FULL_SCREEN = 7883;
    static constexpr int32_t REWARDED_VIDEO = -1;   // the content source's module for a video

    // House mode times, ms.
    static constexpr int64_t START_GAME_LOAD_MS = 0;      // fetched while the app starts
    static constexpr int64_t BANNER_LOAD_MS = 1000;
    static constexpr int64_t FULL_SCREEN_LOAD_MS = 1500;
    static constexpr int64_t VIDEO_LOAD_MS = 3000;
    static constexpr int64_t BANNER_REFRESH_MS = 30000;   // a shown banner loads its successor after this
    static constexpr int64_t CLOSE_DELAY_MS = 3000;       // a full-screen card's close button appears
    static constexpr int64_t VIDEO_MS = 15000;

    // Where the service's answers go: a message for the app's ad manager.
    using AppSink = std::function<void(int32_t what, int32_t arg1, int32_t arg2, const std::string& extra)>;
    using Clock = std::function<int64_t()>;                       // ms, never decreasing
    using ContentSource = std::function<HouseAdContent(int32_t module, int32_t serial)>;
    using PauseHook = std::function<void(bool paused)>;

    HouseAdService(HouseAdMode mode, Clock clock, AppSink sink);
    // The app that answers ads has opened: the loads nobody asks for start.
    void Begin();

    HouseAdMode Mode() const { return mMode; }
    void SetClock(Clock clock) { mClock = std::move(clock); }
    void SetView(HouseAdView* view);                 // not owned; nullptr: nothing is drawn
    void SetContentSource(ContentSource source) { mContent = std::move(source); }
    void SetPauseHook(PauseHook hook) { mPause = std::move(hook); }

    // A message the app sent to the host; false when it is no ad code.
    bool Handle(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra);
    // Loads that are due, the close button's delay, the video's count-down.
    // Called at each frame boundary.
    void Update();

    // The player's close buttons.
    void CloseBanner();
    void CloseFullScreen();   // only once its close button shows
    void CloseVideo();        // before the end: a cancel

    // [SECTION] State, for tests and the view
    bool IsLoaded(int32_t module) const;
    bool IsVideoReady() const { return mVideoReady; }
    bool IsBannerShown() const { return mBannerShown; }
    int32_t FullScreenShown() const { return mFullScreenModule; }   // 0: none
    bool IsFullScreenCloseShown() const { return mFullScreenCloseShown; }
    bool IsVideoPlaying() const { return mVideoPlaying; }
    int32_t VideoSecondsLeft() const;

private:
    struct Load {
        int32_t module;   // VIDEO for the rewarded video
        int64_t dueMs;
    };
    static constexpr int32_t VIDEO = REWARDED_VIDEO;

    int64_t Now() const { return mClock ? mClock() : 0; }
    void Send(int32_t what, int32_t arg1, int32_t arg2 = 0, const std::string& extra = {});
    void StartLoad(int32_t module, int64_t delayMs);   // once per module at a time
    int64_t LoadTime(int32_t module) const;
    void Loaded(int32_t module);
    void Show(int32_t module, int32_t entrance);
    void ShowVideo(int32_t entrance);
    void EndVideo(bool finished);
    void Pause(bool paused);
    HouseAdContent ContentFor(int32_t module);

    HouseAdMode mMode;
    Clock mClock;
    AppSink mSink;
    HouseAdView* mView = nullptr;
    ContentSource mContent;
    PauseHook mPause;

    std::vector<Load> mLoads;          // in progress
    std::vector<int32_t> mLoaded;      // modules ready to show
    bool mVideoReady = false;
    bool mBannerShown = false;
    int32_t mFullScreenModule = 0;
    int64_t mFullScreenSince = 0;
    bool mFullScreenCloseShown = false;
    bool mVideoPlaying = false;
    int64_t mVideoSince = 0;
    int32_t mShownSeconds = -1;        // the count-down the view shows
    int32_t mSerial = 0;               // each ad shown picks the next content
};

}  // namespace kubrin
