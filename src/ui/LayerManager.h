#pragma once
// LayerManager: the stack of open screens and dialogs under one container.
//
//   manager->PushLayer("Discover");                  shown above the current layer, animated
//   manager->PushLayer("VoxelGame", false, &msg);    without animation; msg to its HandleMessage
//   manager->PopLayer();                             the top layer leaves
//   manager->PopToLayer("Recommend");                back to a layer, dropping those above
//   manager->AddLayer(*dialogTemplate, true);        a layer made from a template, then pushed
//
// One transition (an enter or exit animation) runs at a time. Pushes that
// arrive meanwhile are queued once per name and run when it ends; pops and
// pops-to-layer are refused (null). Clicks are refused during a transition
// and on layers covered by an opaque one (CanClick).
//
// Drawing order: a pushed layer draws SORTING_ORDER_DELTA above the current
// one; when an opaque layer's enter ends, everything below it is hidden and it
// returns to order 0, while dialogs keep 100, 200, ... above the screen under
// them.
//
// Banner room: SetBannerHeightInLocal makes the current layer give the top
// banner its height, by shrinking (a short tween) or, when the layer says so,
// by moving (LayerMain::m_OffsetYOnBanner).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Script.h"
#include "ui/Message.h"
#include "ui/UIAnimation.h"

namespace kubrin {

class LayerMain;
class NodeTemplate;
template <class T>
class ComponentType;

class LayerManager : public Script {
public:
    static constexpr int32_t SORTING_ORDER_DELTA = 100;

    // The tween that moves the current layer's lower edge to the banner height.
    class BannerLayoutAnimation : public TweenAnimation {
    public:
        float mStart = 0.0f, mEnd = 0.0f;
        Ref<LayerMain> mLayer;
        Ref<Node> tr;
        void DoAnimation(float t) override;
    };

    // [SECTION] Set in the scene
    Ref<Node> m_Container;                        // parent of every layer
    std::string m_LayerDefaultEnterAnimation;     // opaque layers without their own
    std::string m_LayerDefaultExitAnimation;
    std::string m_DialogDefaultEnterAnimation;    // dialogs without their own
    std::string m_DialogDefaultExitAnimation;
    std::vector<Ref<LayerMain>> m_Layers;         // every known layer; added ones are appended

    // [SECTION] Run-time state
    std::vector<Ref<LayerMain>> mLayerStack;      // open layers, bottom first
    std::vector<std::string> mDeferredAddingLayerNames;        // pushes waiting for a transition,
    std::vector<bool> mDeferredAddingLayerAnimates;            // first in, first out
    std::vector<std::optional<Message>> mDeferredAddingLayerMessages;
    std::vector<Ref<LayerMain>> mDisappearingLayers;           // dialogs to pop one after another
    std::vector<bool> mDisappearingLayersAnimates;
    Ref<LayerMain> mCurrentLayer;
    bool mLayerAnimating = false;
    int32_t mLayerToRemoveBegin = 0, mLayerToRemoveEnd = 0;    // stack range dropped at the next enter end
    bool mIsAppPausing = false;
    int32_t mBannerHeight = 0;                                 // container units; 0: no banner
    std::shared_ptr<BannerLayoutAnimation> mBannerLayoutAnimation;

    static LayerManager* sInstance;   // the manager of the running scene

    // [SECTION] Opening and closing
    // Throws std::logic_error "Can not find layer <name>" for a name no
    // known layer has; nothing is opened and later requests work as before.
    LayerMain* PushLayer(const std::string& name, bool animate = true, const Message* msg = nullptr);
    LayerMain* PushLayer(const std::string& name, const Message& msg) { return PushLayer(name, true, &msg); }
    // For screens that offer a layer the scene may not have yet (a screen
    // still to come): the unknown name is a warning, not a throw.
    LayerMain* TryPushLayer(const std::string& name, bool animate = true, const Message* msg = nullptr);
    LayerMain* PopLayer(bool animEnable = true);
    LayerMain* PopToLayer(const std::string& name);
    // Null (with a warning) when a known layer already has the template's name.
    LayerMain* AddLayer(const NodeTemplate& layerTemplate, bool anim);
    void DissmissDialogs();   // every dialog above the topmost opaque layer, without animation

    // [SECTION] Queries
    LayerMain* GetLayer(std::string_view name) const;
    bool IsLayerAttached(std::string_view name) const { return GetLayer(name) != nullptr; }
    LayerMain* GetCurrentLayer() const { return mCurrentLayer.Get(); }
    bool IsCurrentLayer(std::string_view name) const;
    bool CanClick(const LayerMain* layer) const;
    bool IsAppPausing() const { return mIsAppPausing; }

    // [SECTION] Messages, pause and the back key
    void DispatchMessage(std::string_view name, const Message& msg);
    void OnAppPause();
    void OnAppResume(float pauseSeconds);
    // The back key was released: the current layer's OnBackPressed, when it
    // allows escape and may be clicked.
    void OnBackKey();

    // [SECTION] Layout
    void InitLayers();   // deactivates every known layer
    void SetBannerHeightInLocal(int32_t height);
    void SetLayerSortingOrder(LayerMain& layer, int32_t order);
    void LogStack(const std::string& info) const;

    // [SECTION] Transition ends (the animations' end listeners)
    void OnEnterAnimationEnd();
    void OnExitAnimationEnd();
    void OnDeferredAddLayer();

    static void Describe(ComponentType<LayerManager>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string EnterAnimationOf(LayerMain& layer);
    std::string ExitAnimationOf(LayerMain& layer);
    bool StartTransition(LayerMain& layer, const std::string& animation, bool enter);
    void ContinueAfterTransition();
    int32_t BottomOffsetOf(LayerMain& layer) const;
};

}  // namespace kubrin
