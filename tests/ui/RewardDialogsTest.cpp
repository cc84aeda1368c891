// The reward dialogs (confirm a gain, offer to double it) and the shop's
// daily coin videos on the shipped main scene, with the host's videos played
// by hand and a manual calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoinsFixture.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LayerDef.h"
#include "ui/shell/CoinFlyView.h"
#include "ui/shell/CoinsMenu.h"
#include "ui/shell/RewardDialogs.h"
#include "ui/shell/ShopMain.h"

namespace kubrin::test {
namespace {

// A missing node and a node without a Text both give "(none)", so a wrong path shows up as a
// readable mismatch instead of a crash.
std::string TextOf(Node* node) {
    Text* text = node ? node->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : "(none)";
}

// Which reward rows a dialog shows, and their values: "coin x300, hint x2".
template <class D>
std::string Rows(D& dialog) {
    // The coin row is read before the hint row whatever order the dialog was given its kinds in,
    // so expected strings list coins first. A null or inactive row adds nothing, which is why a
    // dialog showing neither row yields an empty string.
    std::string rows;
    for (auto [row, name] : {std::pair{dialog.m_RewardCoin.Get(), "coin"}, std::pair{dialog.m_RewardHint.Get(), "hint"}}) {
        if (row == nullptr || !row->ActiveSelf()) continue;
        if (!rows.empty()) rows += ", ";
        rows += std::string(name) + " " + TextOf(row->FindDescendant("reward_value"));
    }
    return rows;
}

using RewardDialogTest = CoinsTest;

// Runs the same inputs through both dialogs, one after the other. Each has to be claimed and
// settled before the next opens, and the layer in front at the end of a pass shows that neither
// was left behind.
TEST_F(RewardDialogTest, RowsShowTheKindsGivenWithTheirValuesPrefixed) {
    struct Case {
        std::vector<int32_t> kinds;
        std::vector<std::string> values;
        std::string rows;
    };
    // The third case joins two rows: "50" becomes "coin x50", then the separator and "hint x1"
    // follow. The last one gives kinds that have no row here, so the dialog still opens but its
    // rows read as an empty string.
    const Case cases[] = {
        {{REWARD_TYPE::COINS}, {"300"}, "coin x300"},
        {{REWARD_TYPE::HINT}, {"2"}, "hint x2"},
        {{REWARD_TYPE::COINS, REWARD_TYPE::HINT}, {"50", "1"}, "coin x50, hint x1"},
        {{REWARD_TYPE::MODEL, REWARD_TYPE::UNRECOGNIZED}, {"2001.fox", "7"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        GetRewardDialog* reward = GetRewardDialog::Show(c.kinds, c.values, nullptr);
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(Rows(*reward), c.rows);
        Settle();
        Click("button_claim");
        Settle();
        // The callbacks are null here, so claiming must also work for a caller that wants no
        // notice.
        GetDoubleRewardDialog* twice = GetDoubleRewardDialog::Show(c.kinds, c.values, 2, nullptr, nullptr);
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(Rows(*twice), c.rows);
        Settle();
        Click("get_double_reward_dialog_button_claim");
        Settle();
        EXPECT_EQ(Front(), "Recommend");
    }
}

// One value has to belong to each kind. Too few values and too many are both refused: the call
// returns null and leaves the layer in front as it was, so callers must be ready for a null
// dialog.
TEST_F(RewardDialogTest, ArraysOfDifferentLengthsShowNoDialog) {
    using Kinds = std::vector<int32_t>;
    using Values = std::vector<std::string>;
    EXPECT_EQ(GetRewardDialog::Show(Kinds{REWARD_TYPE::COINS, REWARD_TYPE::HINT}, Values{"1"}, nullptr), nullptr);
    EXPECT_EQ(GetDoubleRewardDialog::Show(Kinds{REWARD_TYPE::COINS}, Values{"1", "2"}, 1, nullptr, nullptr), nullptr);
    Settle();
    EXPECT_EQ(Front(), "Recommend");
    const auto& lines = log.Lines();
    // The expected two is one warning from each refused call; both dialogs log the same text.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(GetRewardDialog::LENGTH_WARNING) != std::string::npos; }),
              2);
    // A refused dialog must not be reported as shown, so the length check has to come before the
    // statistics call.
    EXPECT_TRUE(host.Named("Upload101Statistics").empty());
}

TEST_F(RewardDialogTest, AGainWithDialogIsConfirmedOnceAndItsClaimClosesIt) {
    const int32_t before = Player().Coins();
    Player().AddCoins(300, true, "Daily task done");
    // The cast gives null when some other layer is in front, and the assertion below then stops
    // the test before the pointer is used.
    auto* dialog = dynamic_cast<GetRewardDialog*>(main->GetCurrentLayer());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Rows(*dialog), "coin x300");
    EXPECT_EQ(TextOf(dialog->m_TitleText.Get()), "Daily task done");
    // The balance has already grown while the dialog is still open. The dialog confirms a gain
    // that was made before it, so its claim must not add the coins again.
    EXPECT_EQ(Player().Coins(), before + 300);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), GameSound::Reward), sounds.end());
    Settle();
    EXPECT_EQ(Player().Coins(), before + 300) << "showing the dialog grants nothing more";
    Click("button_claim");
    Settle();

    int closed = 0;
    GetRewardDialog::Show(REWARD_TYPE::COINS, "5", [&closed] { ++closed; });
    Settle();
    // The back key leaves it: the close action is the caller's next step.
    main->OnBackKey();
    Settle();
    ASSERT_EQ(Front(), "GetRewardDialog");
    // The layer and its claim node are looked up once, before the first tap, so both taps go to
    // the same dialog even though the first has already begun to close it.
    auto* second = main->GetCurrentLayer();
    Node* claim = second->GetNode().FindDescendant("button_claim");
    // OnClick is called directly, with no frame between the two calls, so the dialog itself has to
    // remember that it was claimed. Without that the close action would run twice and closed would
    // be 2.
    second->OnClick(claim);
    second->OnClick(claim);   // a second tap in the same frame
    Settle();
    EXPECT_EQ(closed, 1);
    EXPECT_NE(Front(), "GetRewardDialog");
}

// Claimed coins fly from the dialog's coin row to the balance over every
// layer, and each landing pulses the balance's icon, which ends as it was.
TEST_F(RewardDialogTest, ClaimedCoinsFlyToTheBalanceAndPulseIt) {
    Node* icon = scene.Find("/Main/Canvas/TitleBar/Column/coin_add/icon");
    ASSERT_NE(icon, nullptr);
    // The target is static and would outlive this test's scene, so it is set back to null at the
    // end.
    CoinFlyView::SetBalanceTarget(icon);
    // Looks the view up afresh on each call and counts a missing root or component as no coins in
    // flight, so it can be asked before the first flight has created anything.
    auto flights = [this] {
        Node* root = scene.Find("/CoinFly", true);
        CoinFlyView* view = root ? root->GetComponent<CoinFlyView>() : nullptr;
        return view ? view->Flying() : 0;
    };
    // No frame settles after the click, so the callers can count the coins before they have had
    // time to land.
    auto claim = [&](int32_t kind) {
        GetRewardDialog::Show(kind, "200", nullptr);
        Settle();
        Click("button_claim");
    };

    claim(REWARD_TYPE::HINT);
    EXPECT_EQ(flights(), 0) << "hints are no coins";
    Settle();
    // Hiding the parent leaves the icon's own active flag alone, so the flight has to ask whether
    // the icon is visible in its hierarchy, not just whether it is active itself.
    icon->Parent()->SetActive(false);   // no balance on screen
    claim(REWARD_TYPE::COINS);
    EXPECT_EQ(flights(), 0);
    Settle();
    icon->Parent()->SetActive(true);

    claim(REWARD_TYPE::COINS);
    ASSERT_EQ(flights(), CoinFlyView::COUNT);
    // The resting scale is copied before the first landing, as the later checks need the value
    // from before any pulse.
    const Vector3 scale = icon->LocalScale();
    float largest = 0.0f;
    // 90 frames of 1/60 s make 1.5 s. The loop ends early once nothing flies, and the frame limit
    // keeps a coin that never lands from hanging the test.
    for (int i = 0; i < 90 && flights() > 0; ++i) {
        Frame(1.0f / 60.0f);
        largest = std::max(largest, icon->LocalScale().x);
    }
    EXPECT_EQ(flights(), 0) << "every coin lands within the second and a half";
    EXPECT_GT(largest, scale.x * 1.1f) << "a landing pulses the icon";
    // Another 20 frames, a third of a second, let the pulse of the last landing run out. The
    // comparison after it is exact, so the pulse must put the original scale back and not merely
    // come near it.
    for (int i = 0; i < 20; ++i) Frame(1.0f / 60.0f);
    EXPECT_EQ(icon->LocalScale().x, scale.x);
    EXPECT_EQ(scene.Find("/CoinFly/Coin", true), nullptr) << "the coins are gone";
    CoinFlyView::SetBalanceTarget(nullptr);
}

// Offers to double 50 coins and counts which of the dialog's two callbacks runs. A watched video
// raises doubled and a claim raises closed; the tests check that one outcome excludes the other.
class DoubleRewardTest : public CoinsTest {
protected:
    GetDoubleRewardDialog* ShowDouble() {
        auto* dialog = GetDoubleRewardDialog::Show(std::vector<int32_t>{REWARD_TYPE::COINS}, {"50"},
                                                   DOUBLE_REWARD_ENTRANCE::DAILY_LOGIN, [this] { ++doubled; },
                                                   [this] { ++closed; });
        Settle();
        return dialog;
    }
    int doubled = 0, closed = 0;
};

// The video action replaces the close action: a caller that needs a next step after a watched
// video has to take it in the first callback, as the second is not called.
TEST_F(DoubleRewardTest, AWatchedVideoRunsTheVideoActionOnceAndClosesWithoutTheCloseAction) {
    ASSERT_NE(ShowDouble(), nullptr);
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_double_show, , 2, 0, true)"));
    Click("button_doublereward");
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_double_click, , 2, 0, true)"));
    EXPECT_TRUE(host.Has("TrackEvent(voxel_double_reward, -)"));
    EXPECT_EQ(AdManager::videoEntrance, REWARD_VIDEO_ENTRANCE::DOUBLE_REWARD);
    PlayVideo(true);
    // The finished message is also sent by hand after the video has played, and doubled must still
    // be 1 afterwards.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED);
    Settle();
    EXPECT_EQ(doubled, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Front(), "Recommend");
}

// An unfinished video settles nothing. The offer stays open, and the plain claim that follows runs
// the close action alone.
TEST_F(DoubleRewardTest, AVideoClosedEarlyLeavesTheDialogOpenForItsClaim) {
    ASSERT_NE(ShowDouble(), nullptr);
    Click("button_doublereward");
    PlayVideo(false);
    EXPECT_EQ(doubled, 0);
    ASSERT_EQ(Front(), "GetDoubleRewardDialog");
    Click("get_double_reward_dialog_button_claim");
    Settle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(Front(), "Recommend");
}

// Follows an offer whose video never becomes ready. The wait is given up, the claim closes the
// dialog, and from then on the pending video request must no longer reach the callbacks.
TEST_F(DoubleRewardTest, AClaimWhileTheVideoIsAwaitedSettlesItAndTheLateVideoGrantsNothing) {
    GetDoubleRewardDialog* dialog = ShowDouble();
    ASSERT_NE(dialog, nullptr);
    Click("button_doublereward");   // no video ready: the loading dialog waits above
    Settle();
    ASSERT_EQ(Front(), "LoadingDialog");
    // A tap reaching the dialog under the spinner is not its claim: it would
    // close the spinner rather than itself.
    dialog->OnClick(dialog->GetNode().FindDescendant("get_double_reward_dialog_button_claim"));
    Settle();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Front(), "LoadingDialog");
    main->OnBackKey();   // gives up waiting
    Settle();
    ASSERT_EQ(Front(), "GetDoubleRewardDialog");
    Click("get_double_reward_dialog_button_claim");
    Settle();
    EXPECT_EQ(closed, 1);
    // A video that finishes now owes the closed dialog nothing.
    PlayVideo(true);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(closed, 1);
}

class ShopTest : public CoinsTest {
protected:
    // Gives null if something other than the shop ends up in front. Each call pushes a new layer,
    // so a pointer from before a PopLayer must be replaced by the one returned here.
    ShopMain* OpenShop() {
        main->PushLayer(LayerDef::LAYER_SHOP);
        Settle();
        return dynamic_cast<ShopMain*>(main->GetCurrentLayer());
    }
    // Joins the counter text with a word for each visible button. The two buttons are read
    // separately, so showing both or neither gives a string that matches no expectation.
    std::string State(ShopMain& shop) {
        return TextOf(shop.m_WatchVideoCount.Get()) + (shop.m_WatchVideoButton->ActiveSelf() ? " watch" : "") +
               (shop.m_ComeBackButton->ActiveSelf() ? " come back" : "");
    }
    // Does nothing but settle when no reward dialog is in front.
    void CloseRewardDialog() {
        if (Front() == "GetRewardDialog") Click("button_claim");
        Settle();
    }
};

TEST_F(ShopTest, TheDailyVideosStopAtTheTargetAndRestartOnTheNextCalendarDay) {
    ShopMain* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // The limit is read from the scene and the expected texts are built from it, so changing the
    // limit there does not break the test.
    const int32_t target = shop->m_WatchVideoCountTarget;
    ASSERT_GT(target, 0) << "the scene sets the daily limit";
    EXPECT_EQ(State(*shop), "0/" + std::to_string(target) + " watch");

    const int32_t start = Player().Coins();
    Click("button_watchvideo");
    PlayVideo(false);
    EXPECT_EQ(Player().Coins(), start) << "a video closed early pays nothing";
    EXPECT_EQ(State(*shop), "0/" + std::to_string(target) + " watch");

    for (int32_t i = 1; i <= target; ++i) {
        Click("button_watchvideo");
        PlayVideo(true);
        ASSERT_EQ(Front(), "GetRewardDialog");
        CloseRewardDialog();
        // Each full video pays 200, measured from the balance at the start: after the third one it
        // is start + 600. A payment made twice or skipped fails in the very round where it
        // happens.
        EXPECT_EQ(Player().Coins(), start + 200 * i);
    }
    const std::string full = std::to_string(target) + "/" + std::to_string(target);
    EXPECT_EQ(State(*shop), full + " come back");
    // Forgets the messages of the earlier videos, so a SendMessage found below can come only from
    // the tap that follows.
    host.Clear();
    shop->OnClick(shop->m_WatchVideoButton.Get());   // the hidden button, should a tap still reach it
    EXPECT_TRUE(host.Named("SendMessage").empty()) << "no video asked for beyond the limit";
    EXPECT_FALSE(main->IsCurrentLayer("LoadingDialog"));

    // Late the same evening nothing changes; after midnight the next showing restarts the count.
    SetLocalNow(Local(2027, 1, 4, 23, 59));
    main->PopLayer();
    Settle();
    shop = OpenShop();
    EXPECT_EQ(State(*shop), full + " come back");
    // Just two minutes after 23:59, yet a new calendar day. The count depends on the date and not
    // on 24 hours having passed since the last video.
    SetLocalNow(Local(2027, 1, 5, 0, 1));
    EXPECT_EQ(State(*shop), full + " come back") << "the count restarts at a showing, not by itself";
    main->PopLayer();
    Settle();
    shop = OpenShop();
    EXPECT_EQ(State(*shop), "0/" + std::to_string(target) + " watch");
    // The stored count is back at zero as well, so the reset is not just a change to the label.
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_SHOP_WATCH_VIDEO_COUNT), 0);

    // A clock set back to yesterday keeps today's count.
    Click("button_watchvideo");
    PlayVideo(true);
    CloseRewardDialog();
    SetLocalNow(Local(2027, 1, 4, 12, 0));
    // The date goes from the 5th back to the 4th and the count stays 1. A restart therefore needs
    // a later day, not merely a different one; otherwise moving the clock back and forth would
    // give the videos out again.
    EXPECT_EQ(shop->WatchedToday(), 1);
}

// Builds a small counter bar by hand. The fields are filled in before the first frame because the
// component starts on that frame and needs its label and button by then.
TEST_F(CoinsTest, TheCoinCounterFollowsTheBalanceUntilDestroyedAndItsButtonOpensTheShop) {
    Node* bar = main->GetNode().CreateChild("CoinBar");
    Node* label = bar->CreateChild("coins");
    label->AddComponent<Text>();
    Node* more = bar->CreateChild("coin_add");
    more->AddComponent<Button>();
    auto* menu = bar->AddComponent<CoinsMenu>();
    menu->m_CoinsText = label;
    menu->m_Button = more;
    Player().SetCoins(1500);
    Frame(0.05f);   // started: it shows and follows the balance
    EXPECT_EQ(TextOf(label), "1500");
    // Drops sounds from the setup, so the exact list checked below holds just the one for the 200
    // coins.
    sounds.clear();
    Player().AddCoins(200);
    EXPECT_EQ(TextOf(label), "1700");
    EXPECT_EQ(sounds, std::vector<GameSound::Id>{GameSound::CoinGain});
    Frame(0.05f);
    Player().ConsumeCoins(700);
    EXPECT_EQ(TextOf(label), "1000");
    EXPECT_EQ(sounds.size(), 1u) << "a payment is no gain";

    more->GetComponent<Button>()->onClick.Invoke();
    Settle();
    EXPECT_EQ(Front(), "Shop");
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_shop_show, , 1, 0, true)"));

    Destroy(bar);
    // A frame passes so that the destruction has taken place before the balance changes.
    Frame(0.05f);
    Player().AddCoins(5);   // a destroyed counter is no longer told
    // 1500 + 200 - 700 + 5. The gain still counts, and telling the remaining listeners must not
    // touch the destroyed label.
    EXPECT_EQ(Player().Coins(), 1005);
}

}  // namespace
}  // namespace kubrin::test
