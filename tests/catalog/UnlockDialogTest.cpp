// The unlock dialog on the shipped main scene: which button a locked model
// offers for the player's coins and the day's video allowance, and the three
// ways to unlock (coins, a video for coins when short, a video unlock), with
// the host's videos played by hand.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ResItem.h"
#include "catalog/ThumbDisplayer.h"
#include "catalog/UnlockDialog.h"
#include "engine/ui/Text.h"
#include "ui/CoinsFixture.h"

namespace kubrin::test {
namespace {

class UnlockDialogTest : public CoinsTest {
protected:
    void SetUp() override {
        // Registered ahead of the base set-up, so that the catalog's scripts are already known to
        // whatever that set-up creates.
        RegisterCatalogScripts();
        CoinsTest::SetUp();
    }
    // The price is text, as in the catalog item, which lets a test pass values that are no number,
    // such as "free", or have spaces around them.
    static std::shared_ptr<ResItem> Item(int32_t unlockType, std::string price, std::string id = "2001.fox") {
        auto item = std::make_shared<ResItem>();
        item->id = std::move(id);
        item->mSourceType = ThumbBean::TYPE_SOURCE_LOCAL;
        item->unlockType = unlockType;
        item->price = std::move(price);
        return item;
    }
    // The dialog's answer is appended to results, so a test can tell no answer (empty) from a
    // refusal (false) and would notice a second report.
    UnlockDialog* Open(std::shared_ptr<ResItem> item) {
        auto* dialog = UnlockDialog::Show(std::move(item), [this](bool unlocked) { results.push_back(unlocked); });
        Settle();
        return dialog;
    }
    // The group shown and the price on it: "pay 500", "not enough 500", "video".
    static std::string Offer(UnlockDialog& d) {
        std::string shown;
        for (auto [node, name] : {std::pair{d.m_CoinUnlockObj.Get(), "pay"}, std::pair{d.m_CoinNotEnoughObj.Get(), "not enough"},
                                  std::pair{d.m_VideoUnlcokObj.Get(), "video"}}) {
            if (node == nullptr || !node->ActiveSelf()) continue;
            if (!shown.empty()) shown += " + ";
            shown += name;
            if (Node* price = node->FindDescendant("Text"))
                if (Text* text = price->GetComponent<Text>()) shown += " " + text->GetText();
        }
        return shown;
    }
    // Spends the allowance on models with distinct ids, 3001.used onwards, none of which is the
    // 2001.fox under test, so that one stays locked.
    void UseUpVideoUnlocks() {
        for (int i = 0; i < VideoToUnlockModel::UNLOCK_LIMIT; ++i)
            Player().UnlockModelByVideo(std::to_string(3001 + i) + ".used");
        ASSERT_FALSE(Player().VideoUnlockModelEnable());
    }
    std::vector<bool> results;
};

TEST_F(UnlockDialogTest, ACoinModelOffersPaymentWhenAffordableOrWhenNoVideoMayHelp) {
    struct Case {
        int32_t coins;
        std::string price;
        bool videosLeft;
        std::string offer;
    };
    // Enough coins means payment; one coin short means the video offer, but only while videos are
    // left, since otherwise payment is the one button remaining. "free" and "0" count as not
    // affordable even with 1000 coins. " 300 " is read as 300 yet shown untouched, hence the two
    // spaces after "pay".
    const Case cases[] = {
        {500, "500", true, "pay 500"},
        {499, "500", true, "not enough 500"},
        {499, "500", false, "pay 500"},
        {1000, "free", true, "not enough free"},
        {1000, "free", false, "pay free"},
        {1000, "0", true, "not enough 0"},
        {1000, " 300 ", true, "pay  300 "},
    };
    // The cases with videos left first, then the others once the allowance is used up.
    const auto check = [&](bool videosLeft) {
        for (const Case& c : cases) {
            if (c.videosLeft != videosLeft) continue;
            SCOPED_TRACE(std::to_string(c.coins) + " coins, price \"" + c.price + "\"" + (videosLeft ? "" : ", no video left"));
            Player().SetCoins(c.coins);
            UnlockDialog* dialog = Open(Item(ResItem::UNLOCK_BY_COINS, c.price));
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(Offer(*dialog), c.offer);
            Click("close");
            Settle();
        }
    };
    check(true);
    UseUpVideoUnlocks();
    check(false);
    EXPECT_TRUE(results.empty()) << "closing reports nothing";
}

TEST_F(UnlockDialogTest, PayingEnoughCoinsUnlocksAndReportsTrueOnceTheDialogHasClosed) {
    Player().SetCoins(500);
    ASSERT_NE(Open(Item(ResItem::UNLOCK_BY_COINS, "500")), nullptr);
    Click("BtnUnlock");
    EXPECT_TRUE(results.empty()) << "reported when the dialog is gone";
    Settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Player().Coins(), 0);
    EXPECT_TRUE(Player().isModelUnlocked("2001.fox"));
    // The statistic carries 1 for an unlock by coins, against 3 for one by video in the last test,
    // and names the model by the part of its id before the dot.
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_model_get, , 1, 2001, true)"));
    EXPECT_EQ(Front(), "Recommend");
}

TEST_F(UnlockDialogTest, PayingWhatCannotBePaidReportsFalseAndTakesNothing) {
    // With videos left, 499 coins would bring up the "not enough" group and BtnUnlock would not be
    // on offer. Using up the allowance makes the dialog offer a payment that then has to be
    // refused.
    UseUpVideoUnlocks();
    for (const std::string price : {"500", "abc"}) {
        SCOPED_TRACE(price);
        results.clear();
        Player().SetCoins(499);
        ASSERT_NE(Open(Item(ResItem::UNLOCK_BY_COINS, price)), nullptr);
        Click("BtnUnlock");
        Settle();
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(Player().Coins(), 499);
        EXPECT_FALSE(Player().isModelUnlocked("2001.fox"));
    }
}

TEST_F(UnlockDialogTest, ShortOfCoinsAWatchedVideoAdds200AndTheDialogOffersPayment) {
    Player().SetCoins(499);
    UnlockDialog* dialog = Open(Item(ResItem::UNLOCK_BY_COINS, "500"));
    ASSERT_NE(dialog, nullptr);
    Click("BtnUnlockNotEnough");
    EXPECT_EQ(AdManager::videoEntrance, REWARD_VIDEO_ENTRANCE::UNLOCK_MODEL_COIN_NOENOUGH);
    PlayVideo(false);
    EXPECT_EQ(Player().Coins(), 499) << "a video closed early pays nothing";
    EXPECT_EQ(Offer(*dialog), "not enough 500");

    Click("BtnUnlockNotEnough");
    PlayVideo(true);
    // 499 + 200 = 699 now covers the price of 500, so the offer turns into payment once the reward
    // is claimed, and paying leaves 699 - 500 = 199.
    EXPECT_EQ(Player().Coins(), 699);
    ASSERT_EQ(Front(), "GetRewardDialog") << "the gain is confirmed over the unlock dialog";
    Click("button_claim");
    Settle();
    ASSERT_EQ(Front(), "UnlockDialog");
    EXPECT_EQ(Offer(*dialog), "pay 500");
    EXPECT_TRUE(results.empty());
    Click("BtnUnlock");
    Settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Player().Coins(), 199);
}

TEST_F(UnlockDialogTest, AVideoModelUnlocksOnlyWhenItsVideoIsWatchedToTheEnd) {
    UnlockDialog* dialog = Open(Item(ResItem::UNLOCK_BY_VIDEO, "0"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Offer(*dialog), "video");
    // The tap closes the dialog before the video plays, so dialog must not be used from here on
    // and the second attempt opens a new one.
    Click("BtnVideoUnlock");
    EXPECT_EQ(AdManager::videoEntrance, REWARD_VIDEO_ENTRANCE::UNLOCK_MODEL);
    PlayVideo(false);
    // An abandoned video reports nothing at all, whereas a refused payment reports false.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(Player().isModelUnlocked("2001.fox"));
    EXPECT_EQ(Front(), "Recommend") << "the dialog went with the tap";

    ASSERT_NE(Open(Item(ResItem::UNLOCK_BY_VIDEO, "0")), nullptr);
    Click("BtnVideoUnlock");
    PlayVideo(true);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(Player().isModelUnlocked("2001.fox"));
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_model_get, , 3, 2001, true)"));
    EXPECT_EQ(Player().UnlockedModelsID().size(), 1u);
}

}  // namespace
}  // namespace kubrin::test
