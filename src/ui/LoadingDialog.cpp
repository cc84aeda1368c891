/*
 * Opens a spinner dialog and reports its closing through a callback. The exit start marks the
 * dialog as closing, and the hide that follows runs the callback; a hide without that mark only
 * stops the spinner, and the next show starts it again.
 */
#include "ui/LoadingDialog.h"

#include "ui/LayerFields.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"

namespace kubrin {

LoadingDialog* LoadingDialog::Show(std::function<void()> dismissAction, bool banEscape) {
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr) return nullptr;
    auto* dialog = AddDialog<LoadingDialog>(*manager, TEMPLATE, false);
    // When the dialog is refused, the callback is dropped without being called.
    if (dialog == nullptr) return nullptr;
    dialog->canEscape = !banEscape;
    dialog->mDismissAction = std::move(dismissAction);
    return dialog;
}

void LoadingDialog::Dismiss() {
    if (!CanClick()) return;
    if (LayerManager* manager = Manager()) manager->PopLayer(false);
}

void LoadingDialog::OnShow() {
    Dialog::OnShow();
    Node* spinner = SceneUtil::FindChild(&GetNode(), "spinner");
    // A spin already running is kept, so a repeated show does not start a second one.
    if (spinner == nullptr || mSpin) return;
    mSpin = std::make_shared<RotateAnimation>(0.0f, -360.0f);
    mSpin->durationSeconds = SPIN_SECONDS;
    mSpin->interpolator = "linear";
    mSpin->repeatCount = -1;
    mSpin->Start(*spinner);
}

void LoadingDialog::OnExitAnimationStart() {
    Dialog::OnExitAnimationStart();
    mClosing = true;
}

void LoadingDialog::OnHide() {
    Dialog::OnHide();
    if (mSpin) mSpin->Stop();
    mSpin.reset();
    // Merely covered by another screen: the callback stays stored for the real close.
    if (!mClosing) return;
    // Once: a dialog shown again is a new one with its own callback.
    if (auto action = std::exchange(mDismissAction, nullptr)) action();
}

void LoadingDialog::Describe(ComponentType<LoadingDialog>& type) { DescribeDialogFields(type); }

}  // namespace kubrin
