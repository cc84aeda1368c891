#include "ui/shell/NetworkErrorDialog.h"

#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "ui/LayerFields.h"

namespace kubrin {

NetworkErrorDialog* NetworkErrorDialog::Show(std::function<void()> retry, std::function<void()> cancel) {
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr) return nullptr;
    auto* dialog = AddDialog<NetworkErrorDialog>(*manager, TEMPLATE, true);
    if (dialog == nullptr) return nullptr;
    dialog->mActionRetry = std::move(retry);
    dialog->mActionCancel = std::move(cancel);
    AppUtils::Upload101(StatCode::VOXEL_NONENETWORK, "", "", "0");
    return dialog;
}

void NetworkErrorDialog::OnClick(Node* clicked) {
    if (!CanClick() || clicked == nullptr) return;
    if (clicked->Name() == "button_retry") {
        isCancel = false;
        Dismiss();
    } else if (clicked->Name() == "button_cancel") {
        Dismiss();
    }
}

void NetworkErrorDialog::OnExitAnimationStart() {
    Dialog::OnExitAnimationStart();
    mClosed = true;
}

void NetworkErrorDialog::OnDestroy() {
    // Only a dialog that closed answers: one torn down with the scene at exit
    // starts no retry (or anything else) while everything is going away.
    if (!mClosed) return;
    if (auto action = isCancel ? std::move(mActionCancel) : std::move(mActionRetry)) action();
}

void NetworkErrorDialog::Describe(ComponentType<NetworkErrorDialog>& type) { DescribeDialogFields(type); }

}  // namespace kubrin
