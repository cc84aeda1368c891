/*
 * Sells one locked model for coins or for a rewarded video. Show builds the dialog, SetData hands
 * the item to the preview and has UpdateUnlockType choose a button, and OnClick acts on the tapped
 * node's name. A coin purchase only notes its result in mShouldInvokeOnHide and isUnlockSuccess;
 * the action hears it in OnDestroy, once OnExitAnimationStart has marked the dialog as closed. The
 * unlock video skips that path and calls the action from its own callback.
 */
#include "catalog/UnlockDialog.h"

#include <limits>
#include <utility>

#include "catalog/ThumbDisplayer.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "ui/LayerFields.h"
#include "ui/SceneUtil.h"
#include "ui/shell/AdManager.h"

namespace kubrin {
namespace {

// A decimal int32 with optional sign and surrounding spaces; anything else is 0.
int32_t ParsePrice(const std::string& text) {
    int64_t value = 0;
    // The range is tested on the 64-bit value, so "3000000000" gives 0 and not a wrapped negative
    // price.
    if (!GameData::ParseLong(text, value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(value);
}

}  // namespace

UnlockDialog* UnlockDialog::Show(std::shared_ptr<ResItem> item, std::function<void(bool)> action) {
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr || item == nullptr) return nullptr;
    auto* dialog = AddDialog<UnlockDialog>(*manager, TEMPLATE, true);
    if (dialog == nullptr) return nullptr;
    dialog->SetData(std::move(item));
    dialog->unlockAction = std::move(action);
    return dialog;
}

void UnlockDialog::SetData(std::shared_ptr<ResItem> item) {
    mData = std::move(item);
    if (ThumbDisplayer* preview = m_Preview.Get()) preview->SetData(mData);
    UpdateUnlockType();
}

void UnlockDialog::UpdateUnlockType() {
    if (mData == nullptr) return;
    if (mData->unlockType == ResItem::UNLOCK_BY_VIDEO) {
        if (Node* video = m_VideoUnlcokObj.Get()) video->SetActive(true);
        return;
    }
    if (mData->unlockType != ResItem::UNLOCK_BY_COINS) return;
    mPriceInt = ParsePrice(mData->price);
    DataController& dc = DataController::Instance();
    // With a price of 300 and 250 coins the not-enough button shows while videos are on offer;
    // once VideoUnlockModelEnable is false the pay button shows all the same, and ConsumeCoins
    // decides.
    const bool pay = (mPriceInt > 0 && dc.Coins() >= mPriceInt) || !dc.VideoUnlockModelEnable();
    Node* shown = pay ? m_CoinUnlockObj.Get() : m_CoinNotEnoughObj.Get();
    Node* hidden = pay ? m_CoinNotEnoughObj.Get() : m_CoinUnlockObj.Get();
    // The video callback runs this method again on an open dialog, so the button shown before has
    // to go.
    if (hidden != nullptr) hidden->SetActive(false);
    if (shown != nullptr) {
        shown->SetActive(true);
        SceneUtil::SetText(SceneUtil::FindChild(shown, "Text"), mData->price);
    }
}

void UnlockDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick() || mData == nullptr) return;
    // Dismiss pops the top layer: a loading dialog above this one is not ours to close.
    if (Manager()->GetCurrentLayer() != this) return;
    const std::string& name = clicked->Name();
    DataController& dc = DataController::Instance();
    if (name == "close") {
        Dismiss();
    } else if (name == "BtnUnlock") {
        Dismiss();
        // An already unlocked model returns before the flag is set: nothing is paid and the action
        // stays silent. The flag also keeps a second tap from paying again.
        if (mShouldInvokeOnHide || dc.isModelUnlocked(mData->id)) return;
        mShouldInvokeOnHide = true;
        isUnlockSuccess = dc.ConsumeCoins(mPriceInt);
        if (isUnlockSuccess) dc.UnlockModel(mData->id, StatCode::VOXEL_MODEL_GET_ENTRANCE_BUY);
    } else if (name == "BtnUnlockNotEnough") {
        // The dialog may be destroyed while the video runs; the coins are still added, and only
        // the button update is skipped.
        Ref<UnlockDialog> self(this);
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::UNLOCK_MODEL_COIN_NOENOUGH, [self] {
            DataController::Instance().AddCoins(NOT_ENOUGH_VIDEO_COINS, true, {});
            if (UnlockDialog* dialog = self.Get()) dialog->UpdateUnlockType();
        });
    } else if (name == "BtnVideoUnlock") {
        Dismiss();
        // The dialog is gone by the video's end: the action holds what it needs.
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::UNLOCK_MODEL, [item = mData, action = unlockAction] {
            DataController::Instance().UnlockModelByVideo(item->id);
            if (action) action(true);
        });
    }
}

void UnlockDialog::OnExitAnimationStart() {
    Dialog::OnExitAnimationStart();
    mClosed = true;
}

void UnlockDialog::OnDestroy() {
    // Torn down with the scene at exit, it reports nothing.
    if (!mClosed || !mShouldInvokeOnHide) return;
    // The member is emptied before the call, so the action cannot run from here twice.
    if (auto action = std::exchange(unlockAction, {})) action(isUnlockSuccess);
}

void UnlockDialog::Describe(ComponentType<UnlockDialog>& type) {
    DescribeDialogFields(type);
    type.Field("m_Preview", &UnlockDialog::m_Preview)
        .Field("m_CoinUnlockObj", &UnlockDialog::m_CoinUnlockObj)
        .Field("m_VideoUnlcokObj", &UnlockDialog::m_VideoUnlcokObj)
        .Field("m_CoinNotEnoughObj", &UnlockDialog::m_CoinNotEnoughObj);
}

}  // namespace kubrin
