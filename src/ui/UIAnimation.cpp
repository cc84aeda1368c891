/*
 * Runs UI animations from a manager script in the scene, which lists the running ones and steps
 * them every frame. Starting one adds it to the list, resets it and takes a step of zero seconds;
 * a later step that finishes, a stop or a lost target removes it. Tweens turn elapsed time or a
 * damped spring into a progress value that subclasses map onto position, scale, rotation or alpha.
 * Key-frame files go through the same list and are offered to SceneUtil as hooks.
 */
#include "ui/UIAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "ui/AnimatorEvents.h"
#include "ui/Interpolator.h"
#include "ui/KeyFrameAnimation.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace {

// t may lie outside 0 to 1, which lets a spring overshoot: from 1 to 1.2, t = 1.1 gives 1.22.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// [SECTION] UIAnimation

bool UIAnimation::Animate(float) { return true; }

void UIAnimation::NotifyStart() {
    if (auto* listener = uiAnimationListener.Get()) listener->OnAnimationStart(*this);
    if (startListener) startListener(*this);
}

void UIAnimation::NotifyStep() {
    if (auto* listener = uiAnimationListener.Get()) listener->OnAnimation(*this);
    if (animationListener) animationListener(*this);
}

void UIAnimation::NotifyEnd() {
    if (auto* listener = uiAnimationListener.Get()) listener->OnAnimationEnd(*this);
    if (endListener) endListener(*this);
}

// [SECTION] Alpha target

UIAlphaTarget UIAlphaTarget::Find(Node& node) {
    UIAlphaTarget target;
    // Only a node without children is faded through its own colour; otherwise a canvas group is
    // used, since one graphic's colour would leave the children unchanged.
    if (node.ChildCount() == 0) {
        Graphic* graphic = node.GetComponent<Image>();
        if (!graphic) graphic = node.GetComponent<RawImage>();
        target.graphic = graphic;
    }
    target.canvasGroup = node.GetComponent<CanvasGroup>();
    if (!target.graphic && !target.canvasGroup) target.canvasGroup = node.AddComponent<CanvasGroup>();
    return target;
}

float UIAlphaTarget::Read() const {
    float alpha = 1.0f;
    if (auto* g = graphic.Get()) alpha = g->GetColor().a;
    if (auto* group = canvasGroup.Get()) alpha = group->alpha;
    return alpha;
}

void UIAlphaTarget::Apply(float alpha) const {
    if (auto* g = graphic.Get()) {
        Color c = g->GetColor();
        c.a = alpha;
        g->SetColor(c);
    } else if (auto* group = canvasGroup.Get()) {
        group->alpha = alpha;
    }
}

// [SECTION] Manager

namespace {

// A key-frame animation dropped before its end leaves its nodes no longer
// animating: a button whose press was stopped, or whose manager went with
// its scene, takes taps again.
void ReleaseNodes(UIAnimation& animation) {
    auto* keyFrames = dynamic_cast<KeyFrameAnimation*>(&animation);
    if (keyFrames == nullptr) return;
    if (auto* state = keyFrames->initState.Get()) state->animating = false;
    for (const auto& child : keyFrames->children)
        if (child) ReleaseNodes(*child);
}

}  // namespace

void UIAnimationManager::Describe(ComponentType<UIAnimationManager>&) {}

UIAnimationManager& UIAnimationManager::Get(Scene& scene) {
    Node* main = scene.Find(std::string("/") + MAIN, true);
    if (!main) main = scene.CreateNode(MAIN);
    auto* manager = main->GetComponent<UIAnimationManager>();
    if (!manager) manager = main->AddComponent<UIAnimationManager>();
    return *manager;
}

void UIAnimationManager::StartAnimation(Scene& scene, const std::shared_ptr<UIAnimation>& animation) {
    if (!animation) return;
    auto& manager = Get(scene);
    manager.mAnimations.push_back(animation);
    // Clears a Stop() left from an earlier run; otherwise the next Step would drop the restarted
    // animation.
    animation->stopped = false;
    animation->Reset();
    animation->Animate(0.0f);
}

void UIAnimationManager::Update() { Step(Time().DeltaTime()); }

void UIAnimationManager::Step(float dt) {
    if (mAnimations.empty()) return;
    // Animations started by a listener during the step are appended behind
    // `count` and take their first regular step next frame.
    const size_t count = mAnimations.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy: a listener may start another animation and grow the list.
        std::shared_ptr<UIAnimation> animation = mAnimations[i];
        if (!animation) continue;
        // No end notice is sent from here, so a stopped or orphaned tween neither calls its end
        // listeners nor starts its nextAnimation.
        if (!animation->IsTargetEnabled() || animation->stopped) {
            ReleaseNodes(*animation);
            mAnimations[i].reset();
        } else if (animation->Animate(dt)) {
            mAnimations[i].reset();
        }
    }
    // Slots are only emptied during the loop, so indexes stay valid while listeners append; the
    // empty ones go here and the rest keep their order.
    std::erase(mAnimations, nullptr);
}

void UIAnimationManager::OnDestroy() {
    for (const auto& animation : mAnimations)
        if (animation) ReleaseNodes(*animation);
    mAnimations.clear();
}

// [SECTION] Tweens

void TweenAnimation::Start(Node& node) { StartCommon(&node, node.GetScene()); }

void TweenAnimation::Start(Scene& scene) { StartCommon(nullptr, scene); }

void TweenAnimation::StartCommon(Node* node, Scene& scene) {
    mStartedWithNode = node != nullptr;
    mScene = &scene;
    go = node;
    if (node) name = node->Name();
    // The driver is chosen once, at the first start: a positive duration uses the interpolator,
    // anything else a spring. Giving a spring tween a duration later does not make it a timed one.
    if (!inited) {
        inited = true;
        if (durationSeconds > 0.0f) {
            _interpolator = InterpolatorFactory::Get(interpolator);
        } else if (!_damping) {
            _damping = std::make_unique<Damping>(0.0f, Damping::AnimationFriction);
            _damping->Tolerance = 1.0f;
        }
    }
    // Each start may aim at another node: the listener and the targets are
    // taken afresh, only the driver stays.
    {
        if (node) {
            uiAnimationListener = node->GetComponent<UIAnimationListener>();
            if (auto* listener = uiAnimationListener.Get()) listener->OnAnimationStart(*this);
            if (!node->ActiveSelf()) node->SetActive(true);
        }
        if (startListener) startListener(*this);
        // OnInit runs after the start listeners, so values they change still count, and before
        // Reset, because it sets the travel that Reset hands to the spring.
        OnInit(node, Damped());
        Reset();
    }
    // shared_from_this needs the tween to be owned by a shared_ptr already; one on the stack would
    // throw here.
    UIAnimationManager::StartAnimation(scene, shared_from_this());
}

void TweenAnimation::Sequence(const std::vector<std::shared_ptr<TweenAnimation>>& tweens) {
    // The bound i + 1 < size also holds for an empty list, where size - 1 would wrap around.
    // Linking starts nothing: the caller starts the first tween.
    for (size_t i = 0; i + 1 < tweens.size(); ++i)
        if (tweens[i]) tweens[i]->nextAnimation = tweens[i + 1];
}

void TweenAnimation::SetDampingSpeed(float overshoot, float speedScale) {
    if (_damping) _damping->SetFriction(overshoot, speedScale * Damping::AnimationFriction);
}

void TweenAnimation::SetDampingValueDelta(float d1, float d2) {
    // The longer travel counts, so moves of 300 and -400 give 400. The floor of 0.5 keeps Animate
    // from dividing by zero when start and end are equal.
    _dampingDelta = std::max({std::fabs(d1), std::fabs(d2), 0.5f});
}

void TweenAnimation::RestartDamping(bool towardsZero) {
    if (!_damping) return;
    if (towardsZero) _damping->Reset(_dampingDelta, 0.0f, 0.0f);
    else _damping->Reset(0.0f, 0.0f, _dampingDelta);
}

void TweenAnimation::Reset() {
    // A delay of 0.5 starts the clock at -0.5, and Animate touches nothing until it reaches 0, so
    // the target keeps its current pose meanwhile.
    time = -startDelaySeconds;
    curRepeatCount = 0;
    reverse = false;
    RestartDamping(false);
}

// A tween started on a scene has no node by design, so a null target ends only a tween that once
// had one.
bool TweenAnimation::IsTargetEnabled() const { return !mStartedWithNode || go.Get() != nullptr; }

bool TweenAnimation::Animate(float dt) {
    time += dt;
    if (time < 0.0f) return false;
    float p;
    bool finished;
    if (_damping) {
        p = _damping->Next(dt) / _dampingDelta;
        finished = _damping->Finished();
    } else {
        p = durationSeconds > 0.0f ? std::clamp(time / durationSeconds, 0.0f, 1.0f) : 1.0f;
        // Flipping before the interpolator makes the way back retrace the same curve: a quarter of
        // the way into it, p is 0.75.
        if (reverse) p = 1.0f - p;
        if (_interpolator) p = _interpolator->Interpolate(p);
        finished = durationSeconds <= time;
    }
    DoAnimation(p);
    NotifyStep();
    if (!finished) return false;
    // repeatCount is the total number of runs: 3 repeats at counts 0 and 1 and ends at 2, while 0
    // and 1 both mean a single run. The clock restarts at 0, so the start delay applies to the
    // first run only.
    if (repeatCount < 0 || curRepeatCount + 1 < repeatCount) {
        ++curRepeatCount;
        time = 0.0f;
        if (reverseRepeat) reverse = !reverse;
        RestartDamping(reverse);
        return false;
    }
    NotifyEnd();
    // The end notice goes out first, so a listener can still change nextAnimation. If the node is
    // gone the chain ends here.
    if (nextAnimation && mScene) {
        if (Node* node = go.Get()) nextAnimation->Start(*node);
        else if (!mStartedWithNode) nextAnimation->Start(*mScene);
    }
    return true;
}

void TranslateAnimation::OnInit(Node*, bool damping) {
    if (damping) SetDampingValueDelta(endX - startX, endY - startY);
}

void TranslateAnimation::DoAnimation(float t) {
    Node* node = go.Get();
    if (!node) return;
    Vector3 p = node->LocalPosition();
    node->SetLocalPosition({Lerp(startX, endX, t), Lerp(startY, endY, t), p.z});
}

void ScaleAnimation::OnInit(Node*, bool damping) {
    if (damping) SetDampingValueDelta(endX - startX, endY - startY);
}

void ScaleAnimation::DoAnimation(float t) {
    Node* node = go.Get();
    if (!node) return;
    Vector3 s = node->LocalScale();
    node->SetLocalScale({Lerp(startX, endX, t), Lerp(startY, endY, t), s.z});
}

void RotateAnimation::OnInit(Node*, bool damping) {
    if (damping) SetDampingValueDelta(endAngle - startAngle, 0.0f);
}

void RotateAnimation::DoAnimation(float t) {
    Node* node = go.Get();
    if (!node) return;
    node->SetLocalRotation(Quaternion::AngleAxis(Lerp(startAngle, endAngle, t), mAxis));
}

void AlphaAnimation::OnInit(Node* node, bool damping) {
    if (node) mTarget = UIAlphaTarget::Find(*node);
    // Alpha is scaled so that a fade from 0 to 1 gives the spring 255 units to travel; unscaled,
    // the whole fade would be no larger than the tolerance of 1 set in StartCommon.
    if (damping) SetDampingValueDelta((endAlpha - startAlpha) * 255.0f, 0.0f);
}

void AlphaAnimation::DoAnimation(float t) {
    if (!go.Get()) return;
    // A spring can overshoot, so alpha is held within 0 to 1, unlike the values of the other
    // tweens.
    mTarget.Apply(std::clamp(Lerp(startAlpha, endAlpha, t), 0.0f, 1.0f));
}

namespace {

// The key-frame file `animation` on the node, `ended` at its end; false
// (logged) when the file cannot be read, so the caller acts without it.
bool PlayKeyFrames(Node& node, const std::string& animation, std::function<void()> ended, bool click) {
    auto keyFrames = std::make_shared<KeyFrameAnimation>();
    try {
        // Loading comes first: when it throws, nothing has been started and `ended` is not called.
        keyFrames->Load(animation, node);
    } catch (const std::exception& e) {
        Log::Warning("UIAnimation", e.what());
        return false;
    }
    keyFrames->isClickAnimation = click;
    // An empty callback is left out, since calling an empty std::function would throw.
    if (ended) keyFrames->endListener = [ended = std::move(ended)](UIAnimation&) { ended(); };
    UIAnimationManager::StartAnimation(node.GetScene(), keyFrames);
    return true;
}

}  // namespace

void RegisterUIAnimationComponents() {
    ComponentRegistry::Register<UIAnimationManager>("UIAnimationManager");
    ComponentRegistry::Register<AnimatorEventHolder>("AnimatorEventHolder");
    ComponentRegistry::Register<HideOnAnimatorEnd>("HideOnAnimatorEnd");
    // Wired buttons and the scene switcher play their files through the manager.
    SceneUtil::SetAnimations({
        [](Node& node) { return UIAnimationManager::IsAnimatingClick(node); },
        [](Node& node, const std::string& animation, std::function<void()> ended) {
            return PlayKeyFrames(node, animation, std::move(ended), true);
        },
        [](Node& node, const std::string& animation, std::function<void()> ended) {
            // Differs from the hook above only in the click mark.
            return PlayKeyFrames(node, animation, std::move(ended), false);
        },
    });
}

}  // namespace kubrin
