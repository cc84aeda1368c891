/*
 * Keeps a stack of open layers, bottom to top, and runs one transition at a time. PushLayer and
 * PopLayer raise mLayerAnimating, rearrange the stack and nodes, then start an animation whose end
 * listener calls OnEnterAnimationEnd or OnExitAnimationEnd, or call that end step directly. The
 * end step hides covered or closed layers, lowers the flag and calls ContinueAfterTransition,
 * which goes on with dialogs waiting to close or, if there are none, with queued pushes. Layers
 * are found by name in m_Layers, so a layer must be listed there before it can be pushed.
 */
#include "ui/LayerManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/io/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/KeyFrameAnimation.h"
#include "ui/LayerFields.h"
#include "ui/LayerMain.h"
#include "ui/ResourceDef.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "LayerManager";
// Growing by 100 container units takes this long; shrinking is immediate.
constexpr float kBannerSecondsPer100 = 0.35f;
constexpr const char* kBannerInterpolator = "ease-in-out 2";
}  // namespace

LayerManager* LayerManager::sInstance = nullptr;

void LayerManager::Describe(ComponentType<LayerManager>& type) { DescribeLayerManagerFields(type); }

void LayerManager::Awake() {
    sInstance = this;
    Singletons::Track(sInstance);
}

void LayerManager::OnDestroy() {
    if (mBannerLayoutAnimation) mBannerLayoutAnimation->Stop();
    // Cleared only if it still points here, so a manager that woke later keeps its registration.
    if (sInstance == this) sInstance = nullptr;
}

// [SECTION] Opening and closing

LayerMain* LayerManager::PushLayer(const std::string& name, bool animate, const Message* msg) {
    // Returns the layer when it is opened or already current, and null when the push was queued.
    // Pushing the current layer changes nothing in the stack and only delivers the message.
    LayerMain* current = mCurrentLayer.Get();
    if (current && current->Name() == name) {
        if (msg) DispatchMessage(name, *msg);
        return current;
    }
    // A push during a transition waits in three parallel vectors that must grow and shrink
    // together. A name already waiting is dropped along with its message and animate flag. The
    // message is copied, since the caller's pointer need not outlive this call.
    if (mLayerAnimating) {
        if (std::find(mDeferredAddingLayerNames.begin(), mDeferredAddingLayerNames.end(), name) !=
            mDeferredAddingLayerNames.end())
            return nullptr;
        mDeferredAddingLayerNames.push_back(name);
        mDeferredAddingLayerAnimates.push_back(animate);
        mDeferredAddingLayerMessages.push_back(msg ? std::optional<Message>(*msg) : std::nullopt);
        return nullptr;
    }
    // Looked up before anything changes: a name nobody has opens nothing and
    // leaves no transition running, so later pushes and pops still work.
    LayerMain* layer = GetLayer(name);
    if (layer == nullptr) throw std::logic_error("Can not find layer " + name);
    // Raised before any hook runs, so a push of another layer made from OnShow is queued and a pop
    // is refused instead of disturbing this one.
    mLayerAnimating = true;

    // A layer already in the stack moves to the top.
    for (size_t i = 0; i + 1 < mLayerStack.size(); ++i) {
        LayerMain* entry = mLayerStack[i].Get();
        if (entry && entry->Name() == name) {
            mLayerStack.erase(mLayerStack.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    // The new layer draws one step above the layer it covers. An opaque layer falls back to 0 once
    // it has entered, so a dialog over it gets SORTING_ORDER_DELTA and a second dialog twice that.
    const int32_t base = current ? current->sortingOrder : 0;
    mCurrentLayer = layer;
    mLayerStack.emplace_back(layer);
    Node& node = layer->GetNode();
    node.SetAsLastSibling();
    node.SetActive(true);
    SetLayerSortingOrder(*layer, base + SORTING_ORDER_DELTA);
    layer->OnShow();
    // Needs mCurrentLayer to be set already, since only the current layer is adjusted. A layer
    // that was hidden when the banner changed catches up here.
    SetBannerHeightInLocal(mBannerHeight);

    const std::string animation = EnterAnimationOf(*layer);
    // StartTransition stands last so that it runs only if the other conditions hold. The first
    // layer on the stack appears without an animation, having nothing to cover.
    const bool animated = animate && !animation.empty() && mLayerStack.size() > 1 &&
                          StartTransition(*layer, animation, true);
    // Without an animation the end step runs inside this call, so the layer has fully entered
    // before its message is delivered.
    if (!animated) OnEnterAnimationEnd();
    if (msg) DispatchMessage(name, *msg);
    return layer;
}

LayerMain* LayerManager::TryPushLayer(const std::string& name, bool animate, const Message* msg) {
    // Turns the unknown-name error into a warning and null. Null is also the answer for a queued
    // push, so it does not prove that the name is unknown.
    try {
        return PushLayer(name, animate, msg);
    } catch (const std::logic_error& e) {
        Log::Warning(kLabel, e.what());
        return nullptr;
    }
}

LayerMain* LayerManager::PopLayer(bool animEnable) {
    // Refused, not queued, while a transition runs.
    if (mLayerAnimating || mLayerStack.empty()) return nullptr;
    LayerMain* popped = mLayerStack.back().Get();
    if (popped == nullptr) {
        // A layer destroyed behind the manager's back: forget it.
        mLayerStack.pop_back();
        return nullptr;
    }
    mLayerAnimating = true;
    if (mLayerStack.size() > 1) {
        LayerMain* below = mLayerStack[mLayerStack.size() - 2].Get();
        // The layer below becomes current at once, but the leaving layer stays on top of the stack
        // until OnExitAnimationEnd removes it. mLayerAnimating keeps other pushes and pops away
        // from the stack in between.
        mCurrentLayer = below;
        if (below) {
            if (popped->IsOpaque()) below->OnShow();
            else below->OnTranslucentShow();
            SetBannerHeightInLocal(mBannerHeight);
            // Raised first so that, once the leaving layer is raised too, this one lies directly
            // behind it and shows as it goes.
            below->GetNode().SetAsLastSibling();
            below->GetNode().SetActive(true);
        }
    } else {
        mCurrentLayer = nullptr;
    }
    popped->GetNode().SetAsLastSibling();   // in front while it leaves

    const std::string animation = ExitAnimationOf(*popped);
    // OnExitAnimationStart is called on both paths, and on the unanimated one it must come before
    // the end step, which may destroy the layer.
    if (animEnable && !animation.empty() && StartTransition(*popped, animation, false)) {
        popped->OnExitAnimationStart();
    } else {
        popped->OnExitAnimationStart();
        OnExitAnimationEnd();
    }
    return popped;
}

LayerMain* LayerManager::PopToLayer(const std::string& name) {
    if (mLayerAnimating) return nullptr;
    LayerMain* current = mCurrentLayer.Get();
    if (current && current->Name() == name) return current;
    // Checked first so a failed push leaves no range to drop behind it.
    if (GetLayer(name) == nullptr) throw std::logic_error("Can not find layer " + name);
    // With the name not in the stack, the range covers just the present top, so the new layer
    // replaces it: A, B, C with X becomes A, B, X.
    size_t stop = mLayerStack.empty() ? 0 : mLayerStack.size() - 1;
    for (size_t i = 0; i + 1 < mLayerStack.size(); ++i) {
        LayerMain* entry = mLayerStack[i].Get();
        if (entry && entry->Name() == name) {
            mLayerStack.erase(mLayerStack.begin() + std::ptrdiff_t(i));
            stop = i;
            break;
        }
    }
    // The range is only noted here and erased once the new layer has entered, so the old ones stay
    // visible behind the animation. For A, B, C going to A, the stack becomes B, C with range 0 to
    // 2, the push makes it B, C, A, and the erase leaves A.
    mLayerToRemoveBegin = int32_t(stop);
    mLayerToRemoveEnd = int32_t(mLayerStack.size());
    return PushLayer(name, true);
}

LayerMain* LayerManager::AddLayer(const NodeTemplate& layerTemplate, bool anim) {
    Node* node = layerTemplate.Instantiate(GetScene(), m_Container.Get());
    if (node == nullptr) return nullptr;
    // Comes before the duplicate test because the node's name is the key that both the test and
    // PushLayer use.
    SceneUtil::RemovePostfixCloneOfName(node);
    LayerMain* layer = node->GetComponent<LayerMain>();
    if (layer == nullptr || IsLayerAttached(node->Name())) {
        if (layer == nullptr) Log::Error(kLabel, "Template " + layerTemplate.Name() + " holds no layer");
        else Log::Warning(kLabel, "This Layer " + node->Name() + " is already added!");
        node->SetActive(false);
        Destroy(node);
        return nullptr;
    }
    SceneUtil::ResetTransformOnAttachToCanvas(node, true);
    node->SetActive(false);
    // Listed before the push, which looks the layer up here. If a transition is running the push
    // is queued, yet the layer is still returned, inactive until its turn comes.
    m_Layers.emplace_back(layer);
    PushLayer(node->Name(), anim, nullptr);
    return layer;
}

void LayerManager::DissmissDialogs() {
    // Closes the unbroken run of dialogs at the top of the stack and stops at the first entry that
    // is not one. For Home, D1, D2 it queues D2 then D1 and pops D2; that pop's end step finds D1
    // both current and first in the queue, and pops it in turn. During a transition the pop is
    // refused, but the queue remains for that transition's end.
    if (mLayerStack.empty() || !mLayerStack.back() || !mLayerStack.back()->IsDialog()) return;
    for (size_t i = mLayerStack.size(); i-- > 0;) {
        LayerMain* entry = mLayerStack[i].Get();
        if (entry == nullptr || !entry->IsDialog()) break;
        if (std::find(mDisappearingLayers.begin(), mDisappearingLayers.end(), mLayerStack[i]) !=
            mDisappearingLayers.end())
            continue;
        mDisappearingLayers.push_back(mLayerStack[i]);
        mDisappearingLayersAnimates.push_back(false);
    }
    PopLayer(false);
}

// [SECTION] Transition ends

void LayerManager::OnEnterAnimationEnd() {
    LayerMain* current = mCurrentLayer.Get();
    if (current) {
        // An opaque layer hides everything under it, and the ActiveSelf test keeps OnHide from
        // being called again on layers already hidden. Under a translucent layer the nodes stay
        // active and only the one directly below is told.
        if (current->IsOpaque()) {
            for (size_t i = 0; i + 1 < mLayerStack.size(); ++i) {
                LayerMain* below = mLayerStack[i].Get();
                if (below && below->GetNode().ActiveSelf()) {
                    below->OnHide();
                    below->GetNode().SetActive(false);
                }
            }
            // Nothing beneath is visible any more, so the order returns to 0 and does not climb
            // with every push.
            SetLayerSortingOrder(*current, 0);
        } else if (mLayerStack.size() > 1) {
            if (LayerMain* below = mLayerStack[mLayerStack.size() - 2].Get()) below->OnTranslucentHide();
        }
        current->OnEnterAnimationEnd();
    }
    // Erased after the loop above, which has to find these layers in the stack to hide them. The
    // bounds are clamped in case the stack has become shorter since PopToLayer set them.
    if (mLayerToRemoveBegin < mLayerToRemoveEnd) {
        const size_t begin = std::min(size_t(mLayerToRemoveBegin), mLayerStack.size());
        const size_t end = std::min(size_t(mLayerToRemoveEnd), mLayerStack.size());
        mLayerStack.erase(mLayerStack.begin() + std::ptrdiff_t(begin), mLayerStack.begin() + std::ptrdiff_t(end));
        mLayerToRemoveBegin = mLayerToRemoveEnd = 0;
    }
    // Must be lowered first, or the follow-up pop would be refused and the follow-up push queued
    // again.
    mLayerAnimating = false;
    ContinueAfterTransition();
}

void LayerManager::OnExitAnimationEnd() {
    if (mLayerStack.empty()) {
        mLayerAnimating = false;
        return;
    }
    // The Ref is kept after the entry leaves the stack, because the steps below still need to
    // identify the layer.
    Ref<LayerMain> topRef = mLayerStack.back();
    mLayerStack.pop_back();
    if (LayerMain* top = topRef.Get()) {
        top->OnHide();
        top->GetNode().SetActive(false);
    }
    const auto waiting = std::find(mDisappearingLayers.begin(), mDisappearingLayers.end(), topRef);
    if (waiting != mDisappearingLayers.end()) {
        // The index comes from waiting, so this vector is erased first; erasing from
        // mDisappearingLayers invalidates the iterator.
        mDisappearingLayersAnimates.erase(mDisappearingLayersAnimates.begin() +
                                          (waiting - mDisappearingLayers.begin()));
        mDisappearingLayers.erase(waiting);
    }
    // Read from the Ref again because OnHide may have run code that destroyed the layer. It leaves
    // m_Layers before its node is destroyed, so it can no longer be found by name.
    if (LayerMain* top = topRef.Get(); top && top->m_DestroyOnClose) {
        std::erase(m_Layers, topRef);
        Destroy(&top->GetNode());
    }
    mLayerAnimating = false;
    ContinueAfterTransition();
}

void LayerManager::ContinueAfterTransition() {
    // Dismissals go before queued pushes, so a new layer is not opened on top of dialogs that are
    // about to close.
    if (mDisappearingLayers.empty()) {
        OnDeferredAddLayer();
        return;
    }
    LayerMain* current = mCurrentLayer.Get();
    LayerMain* first = mDisappearingLayers.front().Get();
    if (current && first && current->Name() == first->Name()) PopLayer(mDisappearingLayersAnimates.front());
}

void LayerManager::OnDeferredAddLayer() {
    while (!mDeferredAddingLayerNames.empty()) {
        // The entry is copied and removed before the push, because an unanimated push ends within
        // the call and comes back into this method, where it must find the next entry at the
        // front.
        const std::string name = mDeferredAddingLayerNames.front();
        const bool animate = mDeferredAddingLayerAnimates.front();
        const std::optional<Message> msg = mDeferredAddingLayerMessages.front();
        mDeferredAddingLayerNames.erase(mDeferredAddingLayerNames.begin());
        mDeferredAddingLayerAnimates.erase(mDeferredAddingLayerAnimates.begin());
        mDeferredAddingLayerMessages.erase(mDeferredAddingLayerMessages.begin());
        // This runs from an animation's end, inside the frame step: a bad name
        // is reported here, and the next queued push takes its turn, since no
        // transition will end to start it.
        try {
            PushLayer(name, animate, msg ? &*msg : nullptr);
            return;
        } catch (const std::exception& e) {
            Log::Error(kLabel, e.what());
        }
    }
}

std::string LayerManager::EnterAnimationOf(LayerMain& layer) {
    // The layer's own name wins, then the default for its kind. The result may be empty, which
    // callers take as no animation.
    if (!layer.m_EnterAnimation.empty()) return layer.m_EnterAnimation;
    return layer.IsDialog() ? m_DialogDefaultEnterAnimation : m_LayerDefaultEnterAnimation;
}

std::string LayerManager::ExitAnimationOf(LayerMain& layer) {
    if (!layer.m_ExitAnimation.empty()) return layer.m_ExitAnimation;
    return layer.IsDialog() ? m_DialogDefaultExitAnimation : m_LayerDefaultExitAnimation;
}

bool LayerManager::StartTransition(LayerMain& layer, const std::string& animation, bool enter) {
    // A file that cannot be read leaves the layer unanimated; the caller ends
    // the transition at once, so the manager never waits for an end that
    // would not come.
    try {
        auto keyFrames = std::make_shared<KeyFrameAnimation>();
        keyFrames->Load(animation, layer.GetNode());
        // The idle animation is read now and chained to follow the enter animation. If its file
        // cannot be loaded, the exception makes the whole transition fail, so the layer enters
        // unanimated.
        if (enter && !layer.m_NormalAnimation.empty()) {
            const std::string path = std::string(ResourceDef::ANIM_DIR) + layer.m_NormalAnimation;
            keyFrames->nextAnimation = TextResource{Resources::LoadText(path), path};
        }
        // The listener can outlive the manager, so it holds a Ref and does nothing once the
        // manager is gone.
        Ref<LayerManager> self(this);
        keyFrames->endListener = [self, enter](UIAnimation&) {
            if (LayerManager* manager = self.Get()) enter ? manager->OnEnterAnimationEnd() : manager->OnExitAnimationEnd();
        };
        UIAnimationManager::StartAnimation(GetScene(), keyFrames);
        return true;
    } catch (const std::exception& e) {
        Log::Error(kLabel, "animation " + animation + " on " + layer.Name() + ": " + e.what());
        return false;
    }
}

// [SECTION] Queries

LayerMain* LayerManager::GetLayer(std::string_view name) const {
    // Destroyed layers leave null references, which are passed over; the first match wins.
    for (const Ref<LayerMain>& layer : m_Layers)
        if (LayerMain* l = layer.Get(); l && l->Name() == name) return l;
    return nullptr;
}

bool LayerManager::IsCurrentLayer(std::string_view name) const {
    LayerMain* current = mCurrentLayer.Get();
    return current != nullptr && current->Name() == name;
}

bool LayerManager::CanClick(const LayerMain* layer) const {
    // Clicks are ignored during transitions. Otherwise the current layer takes them, and so does
    // the layer directly below a translucent top: with A, B and a dialog, B may be clicked but A
    // may not.
    if (mLayerAnimating || layer == nullptr) return false;
    if (layer == mCurrentLayer.Get()) return true;
    if (mLayerStack.size() < 2) return false;
    LayerMain* top = mLayerStack.back().Get();
    return top && !top->IsOpaque() && mLayerStack[mLayerStack.size() - 2].Get() == layer;
}

// [SECTION] Messages, pause and the back key

void LayerManager::DispatchMessage(std::string_view name, const Message& msg) {
    const std::vector<Ref<LayerMain>> layers = m_Layers;   // a handler may add layers
    // Delivery stops at the first layer of that name whose HandleMessage returns true.
    for (const Ref<LayerMain>& ref : layers)
        if (LayerMain* layer = ref.Get(); layer && layer->Name() == name && layer->HandleMessage(msg)) return;
}

void LayerManager::OnAppPause() {
    // Set before the hooks run, so a layer asking IsAppPausing inside OnAppPause gets true;
    // OnAppResume likewise clears it first.
    mIsAppPausing = true;
    const std::vector<Ref<LayerMain>> layers = m_Layers;
    for (const Ref<LayerMain>& ref : layers)
        if (LayerMain* layer = ref.Get()) layer->OnAppPause();
}

void LayerManager::OnAppResume(float pauseSeconds) {
    mIsAppPausing = false;
    const std::vector<Ref<LayerMain>> layers = m_Layers;
    for (const Ref<LayerMain>& ref : layers)
        if (LayerMain* layer = ref.Get()) layer->OnAppResume(pauseSeconds);
}

void LayerManager::OnBackKey() {
    LayerMain* current = mCurrentLayer.Get();
    // CanClick also makes the key do nothing while a transition runs.
    if (current && current->canEscape && CanClick(current)) current->OnBackPressed();
}

// [SECTION] Layout

void LayerManager::InitLayers() {
    // Deactivates the nodes without calling OnHide, as these layers have not been shown; PushLayer
    // activates them when needed.
    for (const Ref<LayerMain>& ref : m_Layers)
        if (LayerMain* layer = ref.Get()) layer->GetNode().SetActive(false);
}

void LayerManager::SetLayerSortingOrder(LayerMain& layer, int32_t order) {
    Node& node = layer.GetNode();
    Canvas* canvas = node.GetComponent<Canvas>();
    if (canvas == nullptr) canvas = node.AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    // Kept on the layer as well, because the next PushLayer reads it as the base for the layer
    // above.
    layer.sortingOrder = order;
    UIDepth::ApplySortingOrderInViewTree(&node, order);
}

int32_t LayerManager::BottomOffsetOf(LayerMain& layer) const {
    const RectTransform* rect = RectTransform::Of(layer.GetNode());
    // The fraction is cut off towards zero, and a node without a RectTransform counts as 0.
    return rect ? int32_t(rect->OffsetMin().y) : 0;
}

void LayerManager::SetBannerHeightInLocal(int32_t height) {
    const int32_t previous = mBannerHeight;
    // Stored before the early returns, so the height is remembered even if the current layer
    // ignores it, and later layers receive it when they are shown.
    mBannerHeight = height;
    LayerMain* current = mCurrentLayer.Get();
    if (current == nullptr || !current->m_BannerLayoutEnable) return;
    // True means the layer has made room by moving itself, so its rectangle is not resized.
    if (current->OnBannerChange(height)) return;
    RectTransform& rect = RectTransform::Add(current->GetNode());
    const float y = rect.OffsetMin().y;
    if (y == float(height)) return;
    // Pushes and pops pass the stored height, so they do not start a tween; only a real change of
    // height gets here.
    if (height != previous) {
        // A fresh tween each time: a running one is stopped, never restarted
        // in place (that would step it twice a frame).
        if (mBannerLayoutAnimation) mBannerLayoutAnimation->Stop();
        mBannerLayoutAnimation = std::make_shared<BannerLayoutAnimation>();
        BannerLayoutAnimation& tween = *mBannerLayoutAnimation;
        tween.interpolator = kBannerInterpolator;
        tween.mStart = y;
        tween.mEnd = float(height);
        tween.mLayer = current;
        tween.tr = &current->GetNode();
        // Growing from 0 to 150 units takes 150 / 100 * 0.35 = 0.525 seconds. Shrinking from 150
        // to 0 gives a negative distance, clamped to 0, and so takes the single step below.
        tween.durationSeconds = std::max(0.0f, float(height) - y) / 100.0f * kBannerSecondsPer100;
        // A duration of 0 would hand the tween to the damped spring; a
        // shrinking layer is meant to move in a single step.
        if (tween.durationSeconds > 0.0f) tween.Start(current->GetNode());
        else tween.DoAnimation(1.0f);
        return;
    }
    rect.SetOffsetMax({0.0f, -float(height)});
    current->OnBannerChange(height);
}

void LayerManager::BannerLayoutAnimation::DoAnimation(float t) {
    Node* node = tr.Get();
    LayerMain* layer = mLayer.Get();
    // The layer may be destroyed while the tween is still running.
    if (node == nullptr || layer == nullptr) return;
    // Linear between the two offsets: from 0 to 150, t = 0.5 gives 75. The layer is told this
    // intermediate height in whole units, not the final one.
    const float value = mStart + (mEnd - mStart) * t;
    RectTransform::Add(*node).SetOffsetMin({0.0f, value});
    layer->OnBannerChange(int32_t(value));
}

void LayerManager::LogStack(const std::string& info) const {
    std::string line = info + " | layers=";
    // Listed from bottom to top, leaving out destroyed layers.
    for (const Ref<LayerMain>& ref : mLayerStack)
        if (LayerMain* layer = ref.Get()) line += layer->Name() + ", ";
    Log::Info(kLabel, line);
}

}  // namespace kubrin
