#pragma once
// The game screen's two dialogs.
//
//   HintDialog::Show(gameMain, [] { ... });        // the free hints are used up: a video gives one
//   GameActionDialog::Show(gameMain, 1001, "2", hasAnim, reopenAsIs, reopenFromStart);
//
// HintDialog: "close" dismisses; "button_watchvideo" plays a rewarded video
// and, once it was watched, runs the action once and dismisses.
// GameActionDialog (a completed model's tile): "Animation" or "Continue" runs
// action 1, "Replay" action 2, each after dismissing the dialog.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "ui/Dialog.h"

namespace kubrin {

class LayerManager;
template <class T>
class ComponentType;

class HintDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/Hint/HintDialog";

    std::function<void()> onWatchVideoBtnClick;

    static HintDialog* Show(LayerManager& gameMain, std::function<void()> action);
    void OnClick(Node* clicked) override;
    void OnVideoFinished();

    static void Describe(ComponentType<HintDialog>& type);
};

class GameActionDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/GameAction/ActionDialog";

    Ref<Node> m_AnimationGroup;   // shown for a model with a finished-model animation
    Ref<Node> m_ContinueGroup;    // shown otherwise

    std::function<void()> mAction1, mAction2;
    std::string mEntrance;
    int32_t mId = 0;

    static GameActionDialog* Show(LayerManager& gameMain, int32_t id, const std::string& entrance, bool hasAnim,
                                  std::function<void()> action1, std::function<void()> action2);
    void OnClick(Node* clicked) override;

    static void Describe(ComponentType<GameActionDialog>& type);
};

void RegisterGameDialogs();

}  // namespace kubrin
