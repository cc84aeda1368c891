// The desktop's house-ad service on a manual clock: the messages each kind
// of ad answers with, the player's closes, and the instant and off modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "host/HouseAdService.h"

namespace kubrin {
namespace {

using Lines = std::vector<std::string>;

// Writes what the player would see into the same list as the messages.
class RecordingView final : public HouseAdView {
public:
    // The view keeps a reference, so the list passed in has to outlive it; the fixture's own lines
    // serves for that.
    explicit RecordingView(Lines& lines) : mLines(lines) {}
    // The comma operator records the line first and then returns 75 as the banner's height, which
    // comes back as the last number of "4306 7882 75".
    int32_t ShowBanner(const HouseAdContent& c) override { return Note("banner " + c.title), 75; }
    void HideBanner() override { Note("banner gone"); }
    void ShowFullScreen(const HouseAdContent& c) override { Note("card " + c.title); }
    void SetFullScreenCloseShown(bool shown) override { Note(shown ? "card close" : "card no close"); }
    void HideFullScreen() override { Note("card gone"); }
    void ShowVideo(const HouseAdContent& c, int32_t entrance) override {
        Note("video " + c.title + " " + std::to_string(entrance));
    }
    void SetVideoSecondsLeft(int32_t seconds) override { Note("left " + std::to_string(seconds)); }
    void HideVideo() override { Note("video gone"); }

private:
    void Note(const std::string& line) { mLines.push_back(line); }
    Lines& mLines;
};

// Commands go in through Send, time passes through Advance, and the player's closes are called on
// the service itself and read back with Take.
class HouseAdServiceTest : public ::testing::Test {
protected:
    // Builds a fresh service and drops the one before it. The view, content source and pause hook
    // are set before Begin, because instant mode already sends messages by the time Make returns.
    HouseAdService& Make(HouseAdMode mode) {
        service = std::make_unique<HouseAdService>(
            mode, [this] { return nowMs; },
            [this](int32_t what, int32_t arg1, int32_t arg2, const std::string& extra) {
                // The extra text is added with its space just when there is some, so a plain
                // message reads "4305 7883 0" with nothing trailing.
                lines.push_back(std::to_string(what) + " " + std::to_string(arg1) + " " + std::to_string(arg2) +
                                (extra.empty() ? "" : " " + extra));
            });
        service->SetView(&view);
        // Titles alternate with the serial, even for Fox and odd for Owl, which lets a test tell
        // an ad from its successor.
        service->SetContentSource([](int32_t, int32_t serial) {
            return HouseAdContent{{}, serial % 2 ? "Owl" : "Fox"};
        });
        service->SetPauseHook([this](bool paused) { lines.push_back(paused ? "pause" : "resume"); });
        service->Begin();
        return *service;
    }
    // Moves the clock and runs the frame boundary; what it produced.
    Lines Advance(int64_t ms) {
        // Clearing first means the result holds what this step produced; anything not taken before
        // is lost.
        lines.clear();
        nowMs += ms;
        service->Update();
        return Take();
    }
    Lines Send(int32_t what, int32_t arg1 = 0, int32_t arg2 = 0, const std::string& extra = {}) {
        lines.clear();
        // Handle must accept the code even where the answer is silence, so codes the service
        // refuses are tried on Handle directly.
        EXPECT_TRUE(service->Handle(what, arg1, arg2, extra));
        return Take();
    }
    Lines Take() { return std::exchange(lines, {}); }

    Log::Capture log;
    // The clock callback reads this on each call. It is not set back by a second Make, so in the
    // looping tests the later service begins at a time above zero.
    int64_t nowMs = 0;
    Lines lines;
    RecordingView view{lines};
    // Declared last and so destroyed first, while the clock, the list and the view it refers to
    // still exist.
    std::unique_ptr<HouseAdService> service;
};

TEST_F(HouseAdServiceTest, TheStartGameAdAndAVideoLoadByThemselves) {
    HouseAdService& ads = Make(HouseAdMode::House);
    EXPECT_EQ(Advance(0), (Lines{"4305 7883 0"})) << "by the first frame";
    // One millisecond short of the load time brings nothing; the next one reaches it exactly and
    // the video is ready.
    EXPECT_EQ(Advance(HouseAdService::VIDEO_LOAD_MS - 1), Lines{});
    EXPECT_EQ(Advance(1), (Lines{"4308 0 0"}));
    EXPECT_TRUE(ads.IsVideoReady());
    EXPECT_EQ(Send(4303), (Lines{"4308 0 0"})) << "asked again: still ready";
}

TEST_F(HouseAdServiceTest, AFullScreenAdLoadsShowsPausesTheGameAndClosesAfterItsButtonAppears) {
    HouseAdService& ads = Make(HouseAdMode::House);
    Advance(HouseAdService::VIDEO_LOAD_MS);   // what loads by itself is in
    EXPECT_EQ(Send(4301, 7889, 7889, "5"), Lines{}) << "nothing loaded: nothing shown";
    EXPECT_EQ(Send(4300, 7889), Lines{});
    EXPECT_EQ(Send(4300, 7889), Lines{}) << "one load at a time";
    // The repeated request neither restarts the load nor adds a second answer: a single message
    // comes, counted from the first request.
    EXPECT_EQ(Advance(HouseAdService::FULL_SCREEN_LOAD_MS), (Lines{"4305 7889 0"}));
    EXPECT_EQ(Send(4300, 7889), (Lines{"4305 7889 0"})) << "already loaded";
    // The card is up without its close button and the game paused before the app hears that the ad
    // is shown.
    EXPECT_EQ(Send(4301, 7889, 7889, "5"), (Lines{"card Fox", "card no close", "pause", "4306 7889 0"}));
    ads.CloseFullScreen();
    EXPECT_EQ(Take(), Lines{}) << "no close button yet";
    EXPECT_EQ(Advance(HouseAdService::CLOSE_DELAY_MS - 1), Lines{});
    EXPECT_EQ(Advance(1), (Lines{"card close"}));
    ads.CloseFullScreen();
    // Closing undoes this in order: card away, game resumed, then the message. The ad is used up
    // by then, and its successor loads without being asked for.
    EXPECT_EQ(Take(), (Lines{"card gone", "resume", "4307 7889 0"}));
    EXPECT_FALSE(ads.IsLoaded(7889));
    EXPECT_EQ(Advance(HouseAdService::FULL_SCREEN_LOAD_MS), (Lines{"4305 7889 0"})) << "the next one";
}

TEST_F(HouseAdServiceTest, TheBannerShowsWithItsHeightAndItsCloseButtonIsTheAdsOwnClose) {
    HouseAdService& ads = Make(HouseAdMode::House);
    Advance(HouseAdService::VIDEO_LOAD_MS);
    Send(4300, 7882);
    EXPECT_EQ(Advance(HouseAdService::BANNER_LOAD_MS), (Lines{"4305 7882 0"}));
    EXPECT_EQ(Send(4301, 7882, 7882), (Lines{"banner Fox", "4306 7882 75"}));
    EXPECT_TRUE(ads.IsBannerShown());
    // The successor loads while the first banner stays on screen; the title changes to Owl when
    // the app asks to show again.
    EXPECT_EQ(Advance(HouseAdService::BANNER_REFRESH_MS), (Lines{"4305 7882 0"})) << "its successor";
    EXPECT_EQ(Send(4301, 7882, 7882), (Lines{"banner Owl", "4306 7882 75"}));
    EXPECT_EQ(Send(4302, 7882), (Lines{"banner gone"})) << "hidden by the app: it knows";
    Advance(HouseAdService::BANNER_REFRESH_MS);
    Send(4301, 7882, 7882);
    ads.CloseBanner();
    // Unlike the hide through 4302, a close by the player sends a message of its own.
    EXPECT_EQ(Take(), (Lines{"banner gone", "4313 7882 0"}));
}

TEST_F(HouseAdServiceTest, AVideoCountsDownToItsFinishOrIsCancelledWhenClosedEarly) {
    // Each pass makes a new service, so the first video is Fox both times.
    for (const bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched to the end");
        HouseAdService& ads = Make(HouseAdMode::House);
        Advance(HouseAdService::VIDEO_LOAD_MS);
        EXPECT_EQ(Send(4304, 1), (Lines{"video Fox 1", "pause", "4309 0 0", "left 15"}));
        EXPECT_FALSE(ads.IsVideoReady());
        EXPECT_EQ(Send(4303), Lines{}) << "the next one loads";
        EXPECT_EQ(Advance(1000), (Lines{"left 14"}));
        EXPECT_EQ(ads.VideoSecondsLeft(), 14);
        if (closeEarly) {
            ads.CloseVideo();
            EXPECT_EQ(Take(), (Lines{"video gone", "resume", "4312 0 0"}));
        } else {
            // With the second already passed this stands at VIDEO_MS - 1. One millisecond remains
            // and is still shown as 1, so the seconds are rounded up.
            EXPECT_EQ(Advance(HouseAdService::VIDEO_MS - 1001).back(), "left 1");
            // The next video finished loading meanwhile.
            EXPECT_EQ(Advance(1), (Lines{"video gone", "resume", "4310 0 0"}));
        }
        EXPECT_FALSE(ads.IsVideoPlaying());
    }
}

TEST_F(HouseAdServiceTest, AVideoAskedForBeforeOneIsReadyIsAnError) {
    Make(HouseAdMode::House);
    EXPECT_EQ(Send(4304, 2), (Lines{"4311 0 0"}));
}

TEST_F(HouseAdServiceTest, InstantAnswersAtOnceAndOffNeverHasAnAd) {
    struct Case {
        HouseAdMode mode;
        Lines atStart, load, show, video;
    };
    // Instant mode answers a show with shown, closed and loaded again in one go, without touching
    // the view or the pause hook. Off mode stays silent except for a video, which gets the error.
    const Case cases[] = {
        {HouseAdMode::Instant, {"4305 7883 0", "4308 0 0"}, {"4305 7886 0"}, {"4306 7886 0", "4307 7886 0", "4305 7886 0"},
         {"4309 0 0", "4310 0 0"}},
        {HouseAdMode::Off, {}, {}, {}, {"4311 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == HouseAdMode::Off ? "off" : "instant");
        // Make does not clear the list, so it has to be empty beforehand for atStart to hold this
        // mode's messages alone.
        lines.clear();
        Make(c.mode);
        EXPECT_EQ(Take(), c.atStart);
        EXPECT_EQ(Send(4300, 7886), c.load);
        EXPECT_EQ(Send(4301, 7886, 7886, "3"), c.show);
        EXPECT_EQ(Send(4304, 1), c.video);
        EXPECT_EQ(Advance(60'000), Lines{}) << "nothing later either";
        EXPECT_EQ(Send(4303), c.mode == HouseAdMode::Off ? Lines{} : Lines{"4308 0 0"});
    }
}

TEST_F(HouseAdServiceTest, OnlyAdCodesAreTheServices) {
    Make(HouseAdMode::House);
    EXPECT_FALSE(service->Handle(4110, 0, 0, ""));
    EXPECT_FALSE(service->Handle(4404, 0, 0, ""));
    EXPECT_EQ(ParseHouseAdMode("instant"), HouseAdMode::Instant);
    // The mode names are matched by case, so a capital letter makes the name unknown.
    EXPECT_EQ(ParseHouseAdMode("House"), std::nullopt);
}

}  // namespace
}  // namespace kubrin
