/*
 * Puts up the game screen's two dialogs and turns clicks on their nodes, told apart by node name,
 * into the callbacks given to Show. Show returns null when the dialog could not be added, and the
 * callbacks are then dropped unrun. The two differ in order: the hint dialog stays up until its
 * video has finished, runs its action and then goes, while the action dialog goes first and runs
 * its action afterwards.
 */
#include "game/GameDialogs.h"

#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "ui/LayerFields.h"
#include "ui/shell/AdManager.h"

// GCC 12 follows the weak handles the callbacks below capture through
// std::function's copies and reports a release of the shared link as a use
// after free; the link's count keeps it alive, so the warning is off here.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

namespace kubrin {

HintDialog* HintDialog::Show(LayerManager& gameMain, std::function<void()> action) {
    HintDialog* dialog = AddDialog<HintDialog>(gameMain, TEMPLATE, true);
    if (dialog != nullptr) dialog->onWatchVideoBtnClick = std::move(action);
    return dialog;
}

void HintDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick()) return;
    const std::string& name = clicked->Name();
    if (name == "close") {
        Dismiss();
    } else if (name == "button_watchvideo") {
        // The dialog can be gone by the time the video ends; the handle then gives null and the
        // notice is ignored.
        const Ref<HintDialog> self(this);
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::GAME_HINT, [self] {
            if (HintDialog* dialog = self.Get()) dialog->OnVideoFinished();
        });
    }
}

void HintDialog::OnVideoFinished() {
    // Once: a second finish notice finds nothing to run.
    std::function<void()> action;
    // Emptied before the action runs, so even a finish notice raised from within the action cannot
    // run it again.
    action.swap(onWatchVideoBtnClick);
    if (action) action();
    Dismiss();
}

void HintDialog::Describe(ComponentType<HintDialog>& type) { DescribeDialogFields(type); }

GameActionDialog* GameActionDialog::Show(LayerManager& gameMain, int32_t id, const std::string& entrance, bool hasAnim,
                                         std::function<void()> action1, std::function<void()> action2) {
    GameActionDialog* dialog = AddDialog<GameActionDialog>(gameMain, TEMPLATE, true);
    if (dialog == nullptr) return nullptr;
    dialog->mId = id;
    dialog->mEntrance = entrance;
    dialog->mAction1 = std::move(action1);
    dialog->mAction2 = std::move(action2);
    if (Node* group = dialog->m_AnimationGroup.Get()) group->SetActive(hasAnim);
    if (Node* group = dialog->m_ContinueGroup.Get()) group->SetActive(!hasAnim);
    return dialog;
}

void GameActionDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick()) return;
    // Copied, not referenced, because the string belongs to a node that the dismissal below can
    // take away.
    const std::string name = clicked->Name();
    // The actions outlive the dialog, which the dismissal forgets.
    const std::function<void()> action1 = mAction1, action2 = mAction2;
    const std::string entrance = mEntrance;
    const int32_t id = mId;
    Dismiss();
    // The dialog is already dismissed here, so a click on a node with another name just closes it.
    if (name == "Animation" || name == "Continue") {
        AppUtils::Upload101(StatCode::VOXEL_CONTINUE, "", entrance, int64_t(id));
        if (action1) action1();
        else Log::Warning("GameActionDialog", "GameActionDialog: Action1 is null when invoked");
    } else if (name == "Replay") {
        AppUtils::Upload101(StatCode::VOXEL_REPLAY, "", entrance, int64_t(id));
        if (action2) action2();
        else Log::Warning("GameActionDialog", "GameActionDialog: Action2 is null when invoked");
    }
}

void GameActionDialog::Describe(ComponentType<GameActionDialog>& type) {
    DescribeDialogFields(type);
    type.Field("m_AnimationGroup", &GameActionDialog::m_AnimationGroup)
        .Field("m_ContinueGroup", &GameActionDialog::m_ContinueGroup);
}

// The strings are the registry's keys for these types and do not follow a renamed class.
void RegisterGameDialogs() {
    ComponentRegistry::Register<HintDialog>("HintDialog");
    ComponentRegistry::Register<GameActionDialog>("GameActionDialog");
}

}  // namespace kubrin
