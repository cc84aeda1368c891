/*
 * Turns the app's ad requests into timed loads, shows and answers. A load waits in mLoads until
 * Update finds it due, then becomes an entry in mLoaded or sets mVideoReady, and showing the ad
 * uses that up. A full-screen card and a video exclude each other, while the banner runs beside
 * either. Outside Instant mode time has effect only through Update, so it must be called
 * regularly. Answers are sent synchronously, so the sink may call back into the service before the
 * sending method returns; state is therefore changed before the message goes out.
 */
#include "host/HouseAdService.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/runtime/Log.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "HouseAds";

// The host channel's ad codes.
constexpr int32_t kLoad = 4300, kShow = 4301, kHide = 4302, kCheckVideo = 4303, kShowVideo = 4304;
constexpr int32_t kLoaded = 4305, kShown = 4306, kClosed = 4307;
constexpr int32_t kVideoReady = 4308, kVideoStarted = 4309, kVideoFinished = 4310, kVideoError = 4311,
                  kVideoCancelled = 4312, kBannerClosedByAd = 4313;
}  // namespace

std::optional<HouseAdMode> ParseHouseAdMode(std::string_view text) {
    if (text == "house") return HouseAdMode::House;
    if (text == "instant") return HouseAdMode::Instant;
    if (text == "off") return HouseAdMode::Off;
    return std::nullopt;
}

HouseAdService::HouseAdService(HouseAdMode mode, Clock clock, AppSink sink)
    : mMode(mode), mClock(std::move(clock)), mSink(std::move(sink)) {}

// In House mode the start-game load is due at once but is announced only by the next Update; in
// Instant mode both answers are sent from inside this call.
void HouseAdService::Begin() {
    if (mMode == HouseAdMode::Off) return;
    // A phone's service fetches these while the app starts; nobody asks for them.
    StartLoad(START_GAME_FULL_SCREEN, mMode == HouseAdMode::Instant ? 0 : START_GAME_LOAD_MS);
    StartLoad(VIDEO, LoadTime(VIDEO));
}

void HouseAdService::SetView(HouseAdView* view) { mView = view; }

void HouseAdService::Send(int32_t what, int32_t arg1, int32_t arg2, const std::string& extra) {
    if (mSink) mSink(what, arg1, arg2, extra);
}

int64_t HouseAdService::LoadTime(int32_t module) const {
    if (mMode == HouseAdMode::Instant) return 0;
    if (module == VIDEO) return VIDEO_LOAD_MS;
    if (module == TOP_BANNER) return BANNER_LOAD_MS;
    if (module == START_GAME_FULL_SCREEN) return START_GAME_LOAD_MS;
    return FULL_SCREEN_LOAD_MS;
}

bool HouseAdService::IsLoaded(int32_t module) const {
    return std::find(mLoaded.begin(), mLoaded.end(), module) != mLoaded.end();
}

void HouseAdService::StartLoad(int32_t module, int64_t delayMs) {
    if (mMode == HouseAdMode::Off) return;
    const bool loading = std::any_of(mLoads.begin(), mLoads.end(), [&](const Load& l) { return l.module == module; });
    // A request for a module already loading is dropped and does not hasten it: while a banner's
    // 30-second refresh is pending, a load request for the banner still waits for that refresh.
    if (loading) return;
    mLoads.push_back({module, Now() + std::max<int64_t>(0, delayMs)});
    // Instant answers need no frame boundary: a load asked for is a load done.
    if (mMode == HouseAdMode::Instant) Update();
}

void HouseAdService::Loaded(int32_t module) {
    // The video is tracked by its own flag and never enters mLoaded, so IsLoaded does not report
    // it.
    if (module == VIDEO) {
        mVideoReady = true;
        Send(kVideoReady, 0);
        return;
    }
    if (!IsLoaded(module)) mLoaded.push_back(module);
    Send(kLoaded, module);
}

HouseAdContent HouseAdService::ContentFor(int32_t module) {
    // One serial runs across all modules: a banner given 0 is followed by a card given 1. It does
    // not advance while no content source is set.
    return mContent ? mContent(module, mSerial++) : HouseAdContent{};
}

void HouseAdService::Pause(bool paused) {
    if (mPause) mPause(paused);
}

// [SECTION] The app's requests

bool HouseAdService::Handle(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) {
    (void)arg2;
    switch (what) {
        case kLoad:
            if (IsLoaded(arg1))
                Send(kLoaded, arg1);   // already there: say so again, as a phone's service does
            else
                StartLoad(arg1, LoadTime(arg1));
            return true;
        case kShow:
            // The copy gives atoi the terminating null a string_view may lack. Empty or
            // non-numeric text reads as entrance 0, which only the log uses.
            Show(arg1, std::atoi(std::string(extra).c_str()));
            return true;
        case kHide:
            // A hide by the app sends no answer, unlike the player's close, and leaves a pending
            // refresh load running.
            if (arg1 == TOP_BANNER && mBannerShown) {
                mBannerShown = false;
                if (mView) mView->HideBanner();
            }
            return true;
        case kCheckVideo:
            if (mVideoReady)
                Send(kVideoReady, 0);
            else
                StartLoad(VIDEO, LoadTime(VIDEO));
            return true;
        case kShowVideo:
            ShowVideo(arg1);
            return true;
        default:
            // False means only that the code is unknown; a show that was refused still counts as
            // handled.
            return false;
    }
}

void HouseAdService::Show(int32_t module, int32_t entrance) {
    if (!IsLoaded(module)) {
        Log::Info(kLabel, "no ad " + std::to_string(module) + " loaded to show");
        return;
    }
    if (module == TOP_BANNER) {
        // Used up before the successor is requested, so that the next load is announced as a fresh
        // one.
        std::erase(mLoaded, module);
        const HouseAdContent content = ContentFor(module);
        const int32_t height = mView ? mView->ShowBanner(content) : 0;
        mBannerShown = true;
        Log::Info(kLabel, "banner shown, " + std::to_string(height) + " px high");
        Send(kShown, module, height);
        // The refresh only loads and announces the next banner; putting it up takes another show
        // request.
        StartLoad(TOP_BANNER, mMode == HouseAdMode::Instant ? 0 : BANNER_REFRESH_MS);
        return;
    }
    // Tested before the ad is taken from mLoaded, so a refused ad stays loaded for a later try.
    // The app gets no message about the refusal.
    if (mFullScreenModule != 0 || mVideoPlaying) {
        Log::Info(kLabel, "ad " + std::to_string(module) + " not shown: another full-screen ad is up");
        return;
    }
    std::erase(mLoaded, module);
    Log::Info(kLabel, "full-screen ad " + std::to_string(module) + " (entrance " + std::to_string(entrance) + ")");
    // Shown and closed follow each other directly, with no view, no pause and no full-screen
    // state, and the next ad is loaded again at once unless this was the start-game ad.
    if (mMode == HouseAdMode::Instant) {
        Send(kShown, module);
        Send(kClosed, module);
        if (module != START_GAME_FULL_SCREEN) StartLoad(module, 0);
        return;
    }
    mFullScreenModule = module;
    // The close button's delay counts from here; until Update ends it, CloseFullScreen ignores
    // calls.
    mFullScreenSince = Now();
    mFullScreenCloseShown = false;
    if (mView) {
        mView->ShowFullScreen(ContentFor(module));
        mView->SetFullScreenCloseShown(false);
    }
    Pause(true);
    Send(kShown, module);
}

void HouseAdService::ShowVideo(int32_t entrance) {
    // Refusing because another ad is up leaves mVideoReady set, so the same video can be asked for
    // again.
    if (!mVideoReady || mVideoPlaying || mFullScreenModule != 0) {
        Send(kVideoError, 0);
        return;
    }
    // Nothing here or in EndVideo loads a successor; the app's next video check does that.
    mVideoReady = false;
    if (mMode == HouseAdMode::Instant) {
        Send(kVideoStarted, 0);
        Send(kVideoFinished, 0);
        return;
    }
    mVideoPlaying = true;
    mVideoSince = Now();
    Log::Info(kLabel, "video started (entrance " + std::to_string(entrance) + ")");
    // No real count is -1, so the first Update is certain to send the view a number.
    mShownSeconds = -1;
    if (mView) mView->ShowVideo(ContentFor(VIDEO), entrance);
    Pause(true);
    Send(kVideoStarted, 0);
    Update();   // the count-down's first number
}

// [SECTION] Time

int32_t HouseAdService::VideoSecondsLeft() const {
    if (!mVideoPlaying) return 0;
    const int64_t left = std::max<int64_t>(0, VIDEO_MS - (Now() - mVideoSince));
    // Rounds up: 14001 ms left reads 15 and 14000 ms reads 14, so 0 appears only once the time is
    // used up.
    return int32_t((left + 999) / 1000);
}

void HouseAdService::Update() {
    const int64_t now = Now();
    if (!mLoads.empty()) {
        // Due loads are moved out of mLoads before any is announced, because the sink may request
        // another load and so change that list in the middle of the walk.
        std::vector<Load> due;
        std::erase_if(mLoads, [&](const Load& l) {
            if (l.dueMs > now) return false;
            due.push_back(l);
            return true;
        });
        // After a long frame several loads can be due together; they are announced by due time,
        // and equal times keep the order of the requests.
        std::stable_sort(due.begin(), due.end(), [](const Load& a, const Load& b) { return a.dueMs < b.dueMs; });
        for (const Load& l : due) Loaded(l.module);
    }
    if (mFullScreenModule != 0 && !mFullScreenCloseShown && now - mFullScreenSince >= CLOSE_DELAY_MS) {
        mFullScreenCloseShown = true;
        if (mView) mView->SetFullScreenCloseShown(true);
    }
    if (mVideoPlaying) {
        if (now - mVideoSince >= VIDEO_MS) {
            EndVideo(true);
        } else {
            // The text is sent only when the whole second changes, while the progress below goes
            // out on each call: 6000 ms of 15000 gives 0.4.
            if (const int32_t seconds = VideoSecondsLeft(); seconds != mShownSeconds) {
                mShownSeconds = seconds;
                if (mView) mView->SetVideoSecondsLeft(seconds);
            }
            if (mView) mView->StepVideo(float(now - mVideoSince) / float(VIDEO_MS));
        }
    }
}

// [SECTION] The player's closes

void HouseAdService::CloseBanner() {
    // A repeated click, or one after the app hid the banner, sends nothing.
    if (!mBannerShown) return;
    mBannerShown = false;
    if (mView) mView->HideBanner();
    Log::Info(kLabel, "banner closed by its close button");
    Send(kBannerClosedByAd, TOP_BANNER);
}

void HouseAdService::CloseFullScreen() {
    if (mFullScreenModule == 0 || !mFullScreenCloseShown) return;
    // Cleared before the closed message, so an app that answers it with another show is not
    // refused; the copy still names the module for the log, the message and the next load.
    const int32_t module = std::exchange(mFullScreenModule, 0);
    mFullScreenCloseShown = false;
    if (mView) mView->HideFullScreen();
    Pause(false);
    Log::Info(kLabel, "full-screen ad " + std::to_string(module) + " closed");
    Send(kClosed, module);
    // The next one is fetched for the app's next moment; the start-game ad has only one.
    if (module != START_GAME_FULL_SCREEN) StartLoad(module, LoadTime(module));
}

void HouseAdService::CloseVideo() {
    if (mVideoPlaying) EndVideo(false);
}

// Shared ending for a full run and an early close; only the final message tells them apart. The
// playing flag is cleared and the game resumed first, so the app can show a full-screen ad in
// reply.
void HouseAdService::EndVideo(bool finished) {
    mVideoPlaying = false;
    mShownSeconds = -1;
    if (mView) mView->HideVideo();
    Pause(false);
    Log::Info(kLabel, finished ? "video finished" : "video closed early: cancelled");
    Send(finished ? kVideoFinished : kVideoCancelled, 0);
}

}  // namespace kubrin
