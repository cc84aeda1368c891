/*
 * Opens the reward dialogs, fills in their coin and hint rows and runs the caller's action once
 * the player claims or has watched the video. Show creates the dialog through the LayerManager,
 * stores the actions, turns on the rows and plays the sound; OnClick later takes an action out,
 * dismisses the dialog and runs it, in that order. In the double dialog mSettled is shared by the
 * claim button and the video callback, so just one of the two outcomes takes effect. The rows only
 * display amounts. Registration also gives DataController a way to open the plain dialog.
 */
#include "ui/shell/RewardDialogs.h"

#include <string_view>
#include <utility>

#include "core/GameSound.h"
#include "engine/runtime/Log.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "net/UacConstants.h"
#include "player/DataController.h"
#include "ui/LayerFields.h"
#include "ui/SceneUtil.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/CoinFlyView.h"
#include "ui/shell/CoinsMenu.h"
#include "ui/shell/ShopMain.h"

namespace kubrin {
namespace {

constexpr const char* kLabel = "GetRewardDialog";

// A node without a RectTransform is left alone.
void Relayout(Node* node) {
    if (RectTransform* rect = RectTransform::Of(node)) LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

// The row of the kind made visible with "x" + value; other kinds show nothing.
void ShowRewardRow(Node* coinRow, Node* hintRow, Node* content, int32_t kind, const std::string& value) {
    Node* row = kind == REWARD_TYPE::COINS ? coinRow : kind == REWARD_TYPE::HINT ? hintRow : nullptr;
    if (row == nullptr) return;
    row->SetActive(true);
    SceneUtil::SetText(SceneUtil::FindChild(row, "reward_value"), "x" + value);
    // The row has just appeared and its text has changed, so the content around it is laid out
    // again.
    Relayout(content);
}

// The claimed coins fly from the dialog's coin row to the balance.
void FlyClaimedCoins(Node* coinRow) {
    // The row must still be active when this runs, which is why the click handlers call it before
    // Dismiss. A coin row that is not showing sends no coins.
    if (coinRow != nullptr && coinRow->ActiveInHierarchy())
        CoinFlyView::Play(coinRow->GetScene(), SceneUtil::FindChild(coinRow, "icon"));
}

// A dialog may only close itself while it is the front layer: Dismiss pops
// whatever is on top, and the loading dialog of a video can sit above it.
bool IsFront(LayerMain& layer) {
    LayerManager* manager = layer.Manager();
    return manager != nullptr && manager->GetCurrentLayer() == &layer && layer.CanClick();
}

}  // namespace

// [SECTION] GetRewardDialog

GetRewardDialog* GetRewardDialog::Show(int32_t kind, const std::string& value, std::function<void()> closeAction) {
    return Show(std::vector<int32_t>{kind}, std::vector<std::string>{value}, std::move(closeAction));
}

// Pairs kinds and values by index. Amounts of the same kind are not added up: coins "10" followed
// by coins "20" leave "x20" in the row. On a null result, be it from unequal lengths, no manager
// or a refused dialog, closeAction is dropped without being run.
GetRewardDialog* GetRewardDialog::Show(const std::vector<int32_t>& kinds, const std::vector<std::string>& values,
                                       std::function<void()> closeAction) {
    if (kinds.size() != values.size()) {
        Log::Warning(kLabel, LENGTH_WARNING);
        return nullptr;
    }
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr) return nullptr;
    auto* dialog = AddDialog<GetRewardDialog>(*manager, TEMPLATE, true);
    if (dialog == nullptr) return nullptr;
    dialog->m_OnDialogClose = std::move(closeAction);
    for (size_t i = 0; i < kinds.size(); ++i) dialog->SetReward(kinds[i], values[i]);
    GameSound::Play(GameSound::Reward);
    return dialog;
}

void GetRewardDialog::SetReward(int32_t kind, const std::string& value) {
    ShowRewardRow(m_RewardCoin.Get(), m_RewardHint.Get(), m_Content.Get(), kind, value);
}

void GetRewardDialog::SetTitle(const std::string& text) { SceneUtil::SetText(m_TitleText.Get(), text); }

// Takes the tap only while the dialog is in front, since Dismiss would otherwise remove another
// layer.
void GetRewardDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || clicked->Name() != "button_claim" || !IsFront(*this)) return;
    // Taken before the dismissal, so a second tap during the exit finds nothing to run.
    auto close = std::exchange(m_OnDialogClose, {});
    FlyClaimedCoins(m_RewardCoin.Get());
    Dismiss();
    // Runs after Dismiss because it may open a dialog of its own; in the reverse order Dismiss
    // would pop that new one instead. The local copy keeps the action usable whatever happens to
    // the dialog.
    if (close) close();
}

void GetRewardDialog::Describe(ComponentType<GetRewardDialog>& type) {
    DescribeDialogFields(type);
    type.Field("m_Content", &GetRewardDialog::m_Content)
        .Field("m_RewardCoin", &GetRewardDialog::m_RewardCoin)
        .Field("m_RewardHint", &GetRewardDialog::m_RewardHint)
        .Field("m_TitleText", &GetRewardDialog::m_TitleText);
}

// [SECTION] GetDoubleRewardDialog

GetDoubleRewardDialog* GetDoubleRewardDialog::Show(int32_t kind, const std::string& value, int32_t entrance,
                                                   std::function<void()> videoFinishAction,
                                                   std::function<void()> closeAction) {
    GetDoubleRewardDialog* dialog = Open(entrance, std::move(videoFinishAction), std::move(closeAction));
    if (dialog != nullptr) dialog->SetReward(kind, value);
    return dialog;
}

GetDoubleRewardDialog* GetDoubleRewardDialog::Show(const std::vector<int32_t>& kinds,
                                                   const std::vector<std::string>& values, int32_t entrance,
                                                   std::function<void()> videoFinishAction,
                                                   std::function<void()> closeAction) {
    // Checked before Open, so a mismatch shows no dialog and plays no sound.
    if (kinds.size() != values.size()) {
        Log::Warning(kLabel, GetRewardDialog::LENGTH_WARNING);
        return nullptr;
    }
    GetDoubleRewardDialog* dialog = Open(entrance, std::move(videoFinishAction), std::move(closeAction));
    if (dialog == nullptr) return nullptr;
    for (size_t i = 0; i < kinds.size(); ++i) dialog->SetReward(kinds[i], values[i]);
    // Sent after the null check, so a dialog that was refused is not reported as shown.
    AppUtils::Upload101(StatCode::VOXEL_DOUBLE_SHOW, "", std::to_string(entrance), "0");
    return dialog;
}

// Common part of both Show forms. The dialog comes back without any reward set, and the caller
// adds the rows through SetReward. The entrance is kept for the report made when the double button
// is tapped.
GetDoubleRewardDialog* GetDoubleRewardDialog::Open(int32_t entrance, std::function<void()> videoFinishAction,
                                                   std::function<void()> closeAction) {
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr) return nullptr;
    auto* dialog = AddDialog<GetDoubleRewardDialog>(*manager, TEMPLATE, true);
    if (dialog == nullptr) return nullptr;
    dialog->onVideoFinish = std::move(videoFinishAction);
    dialog->onDialogClose = std::move(closeAction);
    dialog->m_DoubleRewardEntrance = entrance;
    GameSound::Play(GameSound::Reward);
    return dialog;
}

void GetDoubleRewardDialog::SetReward(int32_t kind, const std::string& value) {
    ShowRewardRow(m_RewardCoin.Get(), m_RewardHint.Get(), m_Content.Get(), kind, value);
}

// The base class goes first, then the button row is laid out anew.
void GetDoubleRewardDialog::OnShow() {
    Dialog::OnShow();
    Relayout(m_ButtonRow.Get());
}

// Claiming settles the dialog, but tapping the double button does not: only the video callback
// does, so the player can still claim if that callback does not come.
void GetDoubleRewardDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || !IsFront(*this)) return;
    const std::string& name = clicked->Name();
    if (name == "get_double_reward_dialog_button_claim") {
        std::function<void()> close;
        // Skipped when the video has already settled the dialog while another layer was in front.
        // The claim button then merely closes it: no coins fly and no action runs a second time.
        if (!mSettled) {
            mSettled = true;
            close = std::exchange(onDialogClose, {});
            // The claim has won, so the video action is dropped along with whatever it captured.
            onVideoFinish = {};
            FlyClaimedCoins(m_RewardCoin.Get());
        }
        Dismiss();
        if (close) close();
    } else if (name == "button_doublereward" && !mSettled) {
        const std::string entrance = std::to_string(m_DoubleRewardEntrance);
        AppUtils::Upload101(StatCode::VOXEL_DOUBLE_CLICK, "", entrance, "0");
        AppUtils::UACTrackEvent(UacConstants::VOXEL_DOUBLE_REWARD);
        // The dialog may be gone by the time the video ends, so the callback holds a Ref and tests
        // it instead of keeping a raw pointer.
        Ref<GetDoubleRewardDialog> self(this);
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::DOUBLE_REWARD, [self] {
            if (GetDoubleRewardDialog* dialog = self.Get()) dialog->OnVideoWatched();
        });
    }
}

// The first outcome wins: after a claim, or on a repeated callback, nothing more happens.
void GetDoubleRewardDialog::OnVideoWatched() {
    if (mSettled) return;
    mSettled = true;
    auto action = std::exchange(onVideoFinish, {});
    onDialogClose = {};   // the callers' video action carries it on to its own reward dialog
    // With another layer in front the dialog stays open, already settled, until its claim button
    // closes it. The action runs in either case, and after the dismissal, so that a dialog it
    // opens is not the one popped.
    if (IsFront(*this)) Dismiss();
    if (action) action();
}

// Open overwrites m_DoubleRewardEntrance with the caller's value after the dialog is created.
void GetDoubleRewardDialog::Describe(ComponentType<GetDoubleRewardDialog>& type) {
    DescribeDialogFields(type);
    type.Field("m_Content", &GetDoubleRewardDialog::m_Content)
        .Field("m_RewardCoin", &GetDoubleRewardDialog::m_RewardCoin)
        .Field("m_RewardHint", &GetDoubleRewardDialog::m_RewardHint)
        .Field("m_ButtonRow", &GetDoubleRewardDialog::m_ButtonRow)
        .Field("m_DoubleRewardEntrance", &GetDoubleRewardDialog::m_DoubleRewardEntrance);
}

void RegisterRewardScripts() {
    ComponentRegistry::Register<GetRewardDialog>("GetRewardDialog");
    ComponentRegistry::Register<GetDoubleRewardDialog>("GetDoubleRewardDialog");
    ComponentRegistry::Register<CoinsMenu>("CoinsMenu");
    ComponentRegistry::Register<ShopMain>("ShopMain");
    RegisterCoinFlyView();
    // DataController opens the dialog through this function. The value is shown as coins, so 50
    // reads "x50"; the null action means a claim just closes the dialog, and an empty title leaves
    // the dialog's own title in place.
    DataController::RewardDialogOpener() = [](int32_t value, std::string_view title) {
        GetRewardDialog* dialog = GetRewardDialog::Show(REWARD_TYPE::COINS, std::to_string(value), nullptr);
        if (dialog != nullptr && !title.empty()) dialog->SetTitle(std::string(title));
    };
}

}  // namespace kubrin
