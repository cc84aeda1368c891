#pragma once
// The dialogs that confirm a gain (GetRewardDialog) and offer to double it
// for a rewarded video (GetDoubleRewardDialog). Both are one-shot layers
// made from their templates; the rows of kinds they do not show stay hidden.
//
//   GetRewardDialog::Show(REWARD_TYPE::COINS, "300", [] { NextStep(); });
//   GetDoubleRewardDialog::Show(REWARD_TYPE::COINS, "50", DOUBLE_REWARD_ENTRANCE::DAILY_LOGIN,
//                               [] { GrantSecondHalf(); }, [] { NextStep(); });
//
// A double-reward dialog settles once: either its claim button runs the close
// action, or a finished video runs the video action; whichever comes first
// drops the other, so a gain is never granted twice.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/Dialog.h"

namespace kubrin {

struct REWARD_TYPE {
    static constexpr int32_t UNRECOGNIZED = -1;
    static constexpr int32_t COINS = 0;
    static constexpr int32_t MODEL = 1;
    static constexpr int32_t HINT = 2;
};

struct DOUBLE_REWARD_ENTRANCE {
    static constexpr int32_t LUCKY_GOLD_CHEST = 1;
    static constexpr int32_t DAILY_LOGIN = 2;
};

class GetRewardDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/GetReward/GetRewardDialog";
    static constexpr const char* LENGTH_WARNING = "GetRewardDialog: Show, type与value的数组长度不一致";

    Ref<Node> m_Content, m_RewardCoin, m_RewardHint, m_TitleText;
    std::function<void()> m_OnDialogClose;

    // On LayerManager::sInstance; null when there is none, it refused the
    // dialog, or the arrays differ in length (logged).
    static GetRewardDialog* Show(int32_t kind, const std::string& value, std::function<void()> closeAction);
    static GetRewardDialog* Show(const std::vector<int32_t>& kinds, const std::vector<std::string>& values,
                                 std::function<void()> closeAction);
    // Braced lists would pick the single form and read two texts as an iterator
    // pair: say std::vector for several rewards.
    static GetRewardDialog* Show(int32_t, std::initializer_list<const char*>, std::function<void()>) = delete;
    void SetReward(int32_t kind, const std::string& value);
    void SetTitle(const std::string& text);

    void OnClick(Node* clicked) override;
    static void Describe(ComponentType<GetRewardDialog>& type);
};

class GetDoubleRewardDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/GetReward/GetDoubleRewardDialog";

    Ref<Node> m_Content, m_RewardCoin, m_RewardHint, m_ButtonRow;
    std::function<void()> onVideoFinish, onDialogClose;
    int32_t m_DoubleRewardEntrance = 0;

    static GetDoubleRewardDialog* Show(int32_t kind, const std::string& value, int32_t entrance,
                                       std::function<void()> videoFinishAction, std::function<void()> closeAction);
    static GetDoubleRewardDialog* Show(const std::vector<int32_t>& kinds, const std::vector<std::string>& values,
                                       int32_t entrance, std::function<void()> videoFinishAction,
                                       std::function<void()> closeAction);
    static GetDoubleRewardDialog* Show(int32_t, std::initializer_list<const char*>, int32_t, std::function<void()>,
                                       std::function<void()>) = delete;
    void SetReward(int32_t kind, const std::string& value);
    bool Settled() const { return mSettled; }

    void OnShow() override;
    void OnClick(Node* clicked) override;
    static void Describe(ComponentType<GetDoubleRewardDialog>& type);

private:
    static GetDoubleRewardDialog* Open(int32_t entrance, std::function<void()> videoFinishAction,
                                       std::function<void()> closeAction);
    void OnVideoWatched();
    bool mSettled = false;   // the claim or the video has had its way
};

// Registers both dialogs, "CoinsMenu" and "ShopMain" for templates and
// scenes, and lets DataController::AddCoins open the reward dialog.
void RegisterRewardScripts();

}  // namespace kubrin
