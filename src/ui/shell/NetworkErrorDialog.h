#pragma once
// NetworkErrorDialog: the shared retry prompt of every online feature.
// "button_retry" closes it as a retry, "button_cancel" and every other way of
// closing it (the back key) as a cancel; the chosen action runs when the
// dialog is gone.
//
//   NetworkErrorDialog::Show([] { Fetch(); }, [] { GiveUp(); });
#include <functional>

#include "ui/Dialog.h"

namespace kubrin {

class NetworkErrorDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/NetworkError/NetworkErrorDialog";

    std::function<void()> mActionRetry, mActionCancel;   // either may be empty
    bool isCancel = true;

    // On LayerManager::sInstance; null when there is none or it refused the
    // dialog (one is already open).
    static NetworkErrorDialog* Show(std::function<void()> retry, std::function<void()> cancel);

    void OnClick(Node* clicked) override;
    void OnExitAnimationStart() override;

    static void Describe(ComponentType<NetworkErrorDialog>& type);

protected:
    void OnDestroy() override;

private:
    bool mClosed = false;   // popped by the manager: the dialog really closed
};

}  // namespace kubrin
