#pragma once
// The UI animation engine: key-frame animations and tweens on UI nodes, all
// stepped once per frame by the UIAnimationManager on the node "Main".
//
//   auto tween = std::make_shared<ScaleAnimation>(1, 1, 1.2f, 1.2f);
//   tween->durationSeconds = 0.2f;
//   tween->Start(*button);                 // first step at once, then each frame
//
// Animations are shared objects: the manager keeps the running ones alive,
// callers may keep them to restart or stop them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Damping.h"
#include "engine/math/Vector.h"
#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

class CanvasGroup;
class ComponentRegistry;
class Graphic;
class Interpolator;
class KeyFrameAnimation;
struct TextResource;
class Scene;
class UIAnimation;
template <class T> class ComponentType;

// A scene script that sits on a target node to hear about its animations.
class UIAnimationListener : public Script {
public:
    virtual void OnAnimationStart(UIAnimation&) {}
    virtual void OnAnimation(UIAnimation&) {}
    virtual void OnAnimationEnd(UIAnimation&) {}
};

class UIAnimation : public std::enable_shared_from_this<UIAnimation> {
public:
    using Callback = std::function<void(UIAnimation&)>;
    static constexpr int DEFAULT_FPS = 24;

    virtual ~UIAnimation() = default;

    Callback startListener;
    Callback endListener;
    Callback animationListener;
    bool isClickAnimation = false;
    bool stopped = false;
    std::string name;
    Ref<Node> go;
    Ref<UIAnimationListener> uiAnimationListener;

    virtual bool Animate(float dt);   // true when finished
    virtual bool IsTargetEnabled() const { return go.Get() != nullptr; }
    virtual void Reset() {}

    void Stop() { stopped = true; }   // dropped at the manager's next step

protected:
    void NotifyStart();
    void NotifyStep();
    void NotifyEnd();
};

// The graphic or canvas group whose alpha an animation drives.
struct UIAlphaTarget {
    Ref<Graphic> graphic;
    Ref<CanvasGroup> canvasGroup;

    static UIAlphaTarget Find(Node& node);   // adds a canvas group when there is neither
    float Read() const;                       // 1 without either
    void Apply(float alpha) const;
};

class UIAnimationManager : public Script {
public:
    static constexpr const char* MAIN = "Main";

    std::vector<std::shared_ptr<UIAnimation>> mAnimations;

    // Adds the animation to the manager of `scene` (made on "/Main" when
    // missing), resets it and takes its first step at once.
    static void StartAnimation(Scene& scene, const std::shared_ptr<UIAnimation>& animation);
    static UIAnimationManager& Get(Scene& scene);
    // Key-frame animations: "Animation/" + name, or a text resource. Throw
    // as KeyFrameAnimation::Load does.
    static std::shared_ptr<KeyFrameAnimation> StartAnimation(std::string_view resourceName, Node& root);
    static std::shared_ptr<KeyFrameAnimation> StartAnimation(const TextResource& resource, Node& root);
    static bool IsAnimating(const Node& node);
    static bool IsAnimatingClick(const Node& node);

    void Step(float dt);

    static void Describe(ComponentType<UIAnimationManager>& type);

protected:
    void Update() override;
    void OnDestroy() override;
};

class TweenAnimation : public UIAnimation {
public:
    static constexpr float DURATION_DEFAULT = 0.35f;

    std::string interpolator;
    float durationSeconds = 0.0f;   // 0: driven by the damped spring
    float startDelaySeconds = 0.0f;
    int repeatCount = 0;            // negative: forever
    bool reverseRepeat = false;
    std::shared_ptr<TweenAnimation> nextAnimation;
    float time = 0.0f;
    int curRepeatCount = 0;
    bool inited = false;
    bool reverse = false;

    void Start(Node& node);
    void Start(Scene& scene);   // no target node: runs until it ends or is stopped
    static void Sequence(const std::vector<std::shared_ptr<TweenAnimation>>& tweens);

    void SetDampingSpeed(float overshoot, float speedScale);
    void SetDampingValueDelta(float d1, float d2);

    bool Animate(float dt) override;
    bool IsTargetEnabled() const override;
    void Reset() override;

    virtual void OnInit(Node*, bool) {}
    virtual void DoAnimation(float) {}

    bool Damped() const { return _damping != nullptr; }

protected:
    Scene* mScene = nullptr;

private:
    void StartCommon(Node* node, Scene& scene);
    void RestartDamping(bool towardsZero);

    bool mStartedWithNode = false;
    const Interpolator* _interpolator = nullptr;
    std::unique_ptr<Damping> _damping;
    float _dampingDelta = 500.0f;
};

class TranslateAnimation : public TweenAnimation {
public:
    TranslateAnimation(float startX, float startY, float endX, float endY)
        : startX(startX), startY(startY), endX(endX), endY(endY) {}
    float startX, startY, endX, endY;
    void OnInit(Node* node, bool damping) override;
    void DoAnimation(float t) override;
};

class ScaleAnimation : public TweenAnimation {
public:
    ScaleAnimation(float startX, float startY, float endX, float endY)
        : startX(startX), startY(startY), endX(endX), endY(endY) {}
    float startX, startY, endX, endY;
    void OnInit(Node* node, bool damping) override;
    void DoAnimation(float t) override;
};

class RotateAnimation : public TweenAnimation {
public:
    RotateAnimation(float startAngle, float endAngle) : startAngle(startAngle), endAngle(endAngle) {}
    float startAngle, endAngle;
    void SetAxis(const Vector3& axis) { mAxis = axis; }
    void OnInit(Node* node, bool damping) override;
    void DoAnimation(float t) override;

private:
    Vector3 mAxis{0.0f, 0.0f, 1.0f};
};

class AlphaAnimation : public TweenAnimation {
public:
    AlphaAnimation(float startAlpha, float endAlpha) : startAlpha(startAlpha), endAlpha(endAlpha) {}
    float startAlpha, endAlpha;
    void OnInit(Node* node, bool damping) override;
    void DoAnimation(float t) override;

private:
    UIAlphaTarget mTarget;
};

// Registers the scene scripts templates name ("UIAnimationManager", "AnimatorEventHolder",
// "HideOnAnimatorEnd") and has wired buttons and scene switches play their key-frame files.
void RegisterUIAnimationComponents();

}  // namespace kubrin
