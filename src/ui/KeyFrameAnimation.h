#pragma once
// Key-frame animations read from JSON text resources under "Animation/":
// translation, rotation, uniform and two-axis scale and alpha key frames for
// a node and for named nodes below it. Times are in frames.
//
//   UIAnimationManager::StartAnimation("button_click", *button);
//
// Every animated node keeps a UIAnimationInitState: its state when first
// animated, the base that key-frame offsets and factors apply to.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UIAnimation.h"

namespace kubrin {

// The text of an animation file and the path it came from.
struct TextResource {
    std::string text;
    std::string path;
};

class UIAnimationInitState : public Behaviour {
public:
    float x0 = 0.0f, y0 = 0.0f;
    float sx0 = 1.0f, sy0 = 1.0f;
    float r0 = 0.0f;
    float a0 = 1.0f;
    bool offsetRotate = false;
    float rotateCenter[2] = {0.0f, 0.0f};
    bool offsetScale = false;
    float scaleCenter[2] = {0.0f, 0.0f};
    bool animating = false;
    bool isClickAnimation = false;
    bool dirty = false;
    // The translation last applied on top of (x0, y0), and the anchored position it left: a resize that keeps
    // the node where the animation put it (its anchored position unchanged) keeps the base, while a layout
    // that placed it afresh gives the new base.
    float dx = 0.0f, dy = 0.0f;
    bool placed = false;
    Vector2 placedAnchored{0.0f, 0.0f};

    // NaN centre fractions mean "the pivot"; layoutDirty re-reads the position only.
    void Init(float rotate_px, float rotate_py, float scale_px, float scale_py, bool layoutDirty);
    // Sets dirty when the node's rectangle changed size since it was last read.
    void CheckRectSize();

private:
    float mRectSize[2] = {0.0f, 0.0f};
};

class UIAnimationFrame {
public:
    std::string type;
    int component = 2;
    std::vector<float> frames;
    float wrapFrame = 0.0f;
    float lastFrame = 0.0f;
    const Interpolator* interpolator = nullptr;

    static float sResult[3];

    void Init(std::string type, int component, std::vector<float> frames, const Interpolator* interpolator);
    // The values (time excluded) at `time`, in sResult.
    const float* Interpolate(float time) const;
};

class KeyFrameAnimation : public UIAnimation {
public:
    static constexpr char TIME_SPLITOR = '-';
    static constexpr float NotGiven = std::numeric_limits<float>::quiet_NaN();

    std::optional<TextResource> nextAnimation;
    Ref<Node> tr;
    UIAlphaTarget alphaTarget;   // graphic and canvasGroup
    Ref<UIAnimationInitState> initState;
    std::string animationName;
    float frameTime = 0.0f;
    float fps = 0.0f;
    float startDelay = 0.0f;
    int endTime = 0;
    bool restore_on_end = false;
    float scale_px = NotGiven, scale_py = NotGiven, rotate_px = NotGiven, rotate_py = NotGiven;
    std::vector<float> translate_frames, rotate_frames, scale_frames, scale_xy_frames, alpha_frames;
    std::vector<std::shared_ptr<KeyFrameAnimation>> children;
    std::string resPath;
    std::optional<UIAnimationFrame> translateFrame, rotateFrame, scaleFrame, scaleXYFrame, alphaFrame;
    std::string targetPath;   // "name": relative to the parent's target
    std::string translateInterpolator, rotateInterpolator, scaleInterpolator, scaleXYInterpolator,
        alphaInterpolator;

    // Parse and prepare on `root` without starting. Throws ResourceNotFound
    // for a missing file and std::runtime_error for a malformed one.
    void Load(std::string_view resourceName, Node& root);
    void Load(const TextResource& resource, Node& root);
    const std::string& GetResPath() const { return resPath; }

    bool Animate(float dt) override;
    void Reset() override;

    // The text value conversion of the file format: "" → 0, "1-12" → 1 s 12
    // frames at 24 frames a second, "50%" → 0.5, else the decimal number (0
    // when it is none).
    static float ParseValue(std::string_view text);

private:
    friend struct KeyFrameLoader;
    void Prepare(float parentFps, Node* parentTarget, int timeLimit);
    Scene* mScene = nullptr;
};

}  // namespace kubrin
