#pragma once
// LoadingDialog: the waiting spinner shown around version checks, model
// downloads and rewarded videos. It opens without animation on the scene's
// root manager; the callback runs once when it closes (is popped), however
// it closes; a screen opened over it is no close.
//
//   LoadingDialog* d = LoadingDialog::Show([] { /* closed */ }, false);   // null: refused
//   d->Dismiss();
#include <functional>

#include "ui/Dialog.h"

namespace kubrin {

class LoadingDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/Loading/LoadingDialog";
    static constexpr float SPIN_SECONDS = 0.9f;   // one turn of the spinner

    std::function<void()> mDismissAction;

    // On LayerManager::sInstance; banEscape keeps the back key from closing it.
    static LoadingDialog* Show(std::function<void()> dismissAction, bool banEscape);
    void Dismiss() override;   // without animation, when clicks are allowed

    void OnShow() override;
    void OnExitAnimationStart() override;
    void OnHide() override;

    static void Describe(ComponentType<LoadingDialog>& type);

private:
    std::shared_ptr<class RotateAnimation> mSpin;
    bool mClosing = false;   // popped: the next hide is its close, not a cover
};

}  // namespace kubrin
