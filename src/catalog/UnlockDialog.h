#pragma once
// UnlockDialog: unlocks a locked model for its coin price or for a rewarded
// video. A coin model shows its pay button when the player can afford it (or
// when no video may help any more today), else the not-enough button, whose
// video adds 200 coins and looks again with the dialog still open.
//
//   UnlockDialog::Show(item, [](bool unlocked) { if (unlocked) OpenModel(); });
//
// The unlock action runs once: after the pay button, with the payment's
// result, when the dialog has closed; after a watched unlock video, with true.
// Closing the dialog otherwise, or a video not watched to its end, runs
// nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "catalog/ResItem.h"
#include "ui/Dialog.h"

namespace kubrin {

class ThumbDisplayer;
template <class T>
class ComponentType;

class UnlockDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/Consume/UnlockDialog";
    static constexpr int32_t NOT_ENOUGH_VIDEO_COINS = 200;

    Ref<ThumbDisplayer> m_Preview;
    Ref<Node> m_CoinUnlockObj, m_VideoUnlcokObj, m_CoinNotEnoughObj;

    std::shared_ptr<ResItem> mData;
    std::function<void(bool)> unlockAction;
    bool mShouldInvokeOnHide = false;
    bool isUnlockSuccess = false;
    int32_t mPriceInt = -1;

    // On LayerManager::sInstance; null when there is none, the item is null
    // or the dialog was refused (one is open).
    static UnlockDialog* Show(std::shared_ptr<ResItem> item, std::function<void(bool)> unlockAction);

    const std::shared_ptr<ResItem>& Data() const { return mData; }
    void SetData(std::shared_ptr<ResItem> item);   // the thumbnail, then UpdateUnlockType
    void UpdateUnlockType();

    void OnClick(Node* clicked) override;
    void OnExitAnimationStart() override;
    static void Describe(ComponentType<UnlockDialog>& type);

protected:
    void OnDestroy() override;

private:
    bool mClosed = false;   // popped by the manager: it really closed
};

}  // namespace kubrin
