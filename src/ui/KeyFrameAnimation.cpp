/*
 * Loads keyframe animations from JSON, binds them to scene nodes and steps them. Load parses the
 * text into raw frame arrays, and Prepare turns these into channels, finds the target nodes and
 * captures each target's rest pose in a UIAnimationInitState component. Animate then computes
 * position, rotation, scale and alpha from that rest pose plus the sampled channels, so errors do
 * not build up from step to step. The rest pose belongs to the node and is shared by the
 * animations that target it. Children form a tree that takes its end time from the root.
 */
#include "ui/KeyFrameAnimation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "engine/math/Quaternion.h"
#include "engine/runtime/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/Interpolator.h"

namespace kubrin {

using nlohmann::json;

namespace {

constexpr std::string_view ANIM_DIR = "Animation/";

// Text that is not wholly a finite number reads as 0.
float ParseNumber(std::string_view text) {
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0.0f;
    return value;
}

// Counter-clockwise: (1, 0) turned by 90 degrees becomes (0, 1). The factor converts degrees to
// radians.
Vector2 Rotate(Vector2 p, float degrees) {
    if (degrees == 0.0f) return p;
    float r = degrees * 0.017453292f;
    float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// A CanvasGroup overrides the colour of an Image or RawImage; with none of them the node counts as
// fully opaque.
float ReadAlpha(const Node& node) {
    float alpha = 1.0f;
    const Graphic* graphic = node.GetComponent<Image>();
    if (!graphic) graphic = node.GetComponent<RawImage>();
    if (graphic) alpha = graphic->GetColor().a;
    if (auto* group = node.GetComponent<CanvasGroup>()) alpha = group->alpha;
    return alpha;
}

// Brings numbers and strings to one form so that ParseValue handles both. Other kinds become empty
// text, which reads as 0.
std::string Text(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

}  // namespace

float KeyFrameAnimation::ParseValue(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return 0.0f;
    // The search starts at index 1 so that a leading sign is not taken for the separator. The part
    // before it is multiplied by DEFAULT_FPS and the part after it is added as frames. A
    // percentage such as "50%" becomes 0.5.
    if (auto dash = text.find(TIME_SPLITOR, 1); dash != std::string_view::npos)
        return ParseNumber(text.substr(0, dash)) * DEFAULT_FPS + ParseNumber(text.substr(dash + 1));
    if (text.back() == '%') return ParseNumber(text.substr(0, text.size() - 1)) * 0.01f;
    return ParseNumber(text);
}

// [SECTION] Initial state

void UIAnimationInitState::Init(float rotate_px, float rotate_py, float scale_px, float scale_py, bool layoutDirty) {
    // With layoutDirty false the full pose is captured; with true only the position and rectangle
    // size are refreshed.
    Node& node = GetNode();
    x0 = node.LocalPosition().x;
    y0 = node.LocalPosition().y;
    if (auto* rect = RectTransform::Of(node)) {
        mRectSize[0] = rect->Size().x;
        mRectSize[1] = rect->Size().y;
        const Vector2 anchored = rect->AnchoredPosition();
        // If the node is still where the last step put it, its position includes the animation's
        // own offset, which must come off: at 120 with dx = 20 the base is 100. If the layout has
        // moved it since, the position read is already the new base.
        if (layoutDirty && placed && std::fabs(anchored.x - placedAnchored.x) < 1e-3f &&
            std::fabs(anchored.y - placedAnchored.y) < 1e-3f) {
            x0 -= dx;
            y0 -= dy;
        }
    }
    if (!layoutDirty) placed = false;
    // Scale, rotation and alpha may hold animated values at this point, so their earlier bases are
    // kept.
    if (layoutDirty) return;
    sx0 = node.LocalScale().x;
    sy0 = node.LocalScale().y;
    r0 = node.LocalEulerAngles().z;
    a0 = ReadAlpha(node);
    Vector2 pivot{0.5f, 0.5f}, size{0.0f, 0.0f};
    if (auto* rect = RectTransform::Of(node)) {
        pivot = rect->Pivot();
        size = rect->Size();
    }
    // Converts a fraction of the rectangle into a distance from the pivot: fraction 1 with pivot
    // 0.5 and width 200 gives 100. NaN means the centre was not given and leaves that axis as it
    // was; one given axis is enough to switch the correction on.
    auto centre = [&](float fraction, float pivotAt, float extent, float& out, bool& flag) {
        if (std::isnan(fraction)) return;
        out = (fraction - pivotAt) * extent;
        flag = true;
    };
    centre(rotate_px, pivot.x, size.x, rotateCenter[0], offsetRotate);
    centre(rotate_py, pivot.y, size.y, rotateCenter[1], offsetRotate);
    centre(scale_px, pivot.x, size.x, scaleCenter[0], offsetScale);
    centre(scale_py, pivot.y, size.y, scaleCenter[1], offsetScale);
}

void UIAnimationInitState::CheckRectSize() {
    // Polled rather than subscribed: nothing to unhook when either side goes away.
    if (auto* rect = RectTransform::Of(GetNode()))
        if (rect->Size().x != mRectSize[0] || rect->Size().y != mRectSize[1]) dirty = true;
}

// [SECTION] Channels

float UIAnimationFrame::sResult[3] = {0.0f, 0.0f, 0.0f};

void UIAnimationFrame::Init(std::string type_, int component_, std::vector<float> frames_,
                            const Interpolator* interpolator_) {
    // The array is flat: each key is a time followed by component - 1 values. The component count
    // must not be 0, since it divides the size below.
    type = std::move(type_);
    component = component_;
    frames = std::move(frames_);
    // A trailing partial key frame cannot be sampled.
    frames.resize(frames.size() - frames.size() % component);
    interpolator = interpolator_;
    lastFrame = 0.0f;
    wrapFrame = 0.0f;
    // The latest time and the time of the last key are kept apart because they may differ. Key
    // times 0, 10, 20, 5 give lastFrame 20 and wrapFrame 5, which makes the channel loop from 20
    // back to 5.
    for (size_t i = 0; i < frames.size(); i += component) lastFrame = std::max(lastFrame, frames[i]);
    if (!frames.empty()) wrapFrame = frames[frames.size() - component];
}

// The result lives in a static array shared by all channels, so a caller must use it before the
// next call.
const float* UIAnimationFrame::Interpolate(float time) const {
    const int values = component - 1;
    const int n = static_cast<int>(frames.size()) / component;
    if (n == 0) {
        std::fill(std::begin(sResult), std::end(sResult), 0.0f);
        return sResult;
    }
    float t = std::max(time, 0.0f);
    // With lastFrame 20 and wrapFrame 5, time 27 maps to 5 + fmod(22, 15) = 12. Times before 5
    // pass through unchanged, because fmod keeps the negative sign. A channel that does not loop
    // holds at lastFrame.
    float f = (wrapFrame >= 0.0f && wrapFrame < lastFrame)
                  ? wrapFrame + std::fmod(t - wrapFrame, lastFrame - wrapFrame)
                  : std::min(t, lastFrame);
    // Finds the first key later than f; a is that key, or the last one, and b the key before it.
    int i = 1;
    while (i < n && !(frames[i * component] > f)) ++i;
    int a = std::min(i, n - 1);
    int b = std::max(a - 1, 0);
    float ta = frames[a * component], tb = frames[b * component];
    // Equal times or a single key would divide by zero, so p = 0 selects key b. For f = 12 between
    // keys at 10 and 20, p is 0.2. The clamp below holds the first value until the first key's
    // time is reached.
    float p = ta > tb ? (f - tb) / (ta - tb) : 0.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    // The curve receives a value in 0..1, but its result is not clamped, so a sine can swing past
    // either key.
    if (interpolator) p = interpolator->Interpolate(p);
    for (int j = 0; j < values; ++j) {
        float vb = frames[b * component + 1 + j], va = frames[a * component + 1 + j];
        sResult[j] = vb + p * (va - vb);
    }
    return sResult;
}

// [SECTION] Loading

struct KeyFrameLoader {
    // A missing or non-array entry gives no frames and so no channel. An unreadable element still
    // adds a 0, which keeps the later times and values aligned.
    static std::vector<float> Frames(const json& object, const char* key) {
        std::vector<float> out;
        auto it = object.find(key);
        if (it == object.end() || !it->is_array()) return out;
        out.reserve(it->size());
        for (const auto& element : *it) out.push_back(KeyFrameAnimation::ParseValue(Text(element)));
        return out;
    }

    // The fallback covers only an absent or null entry; unreadable text gives 0.
    static float Number(const json& object, const char* key, float fallback) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return fallback;
        return KeyFrameAnimation::ParseValue(Text(*it));
    }

    static std::string String(const json& object, const char* key) {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    static void Parse(KeyFrameAnimation& anim, const json& object) {
        if (!object.is_object()) throw std::runtime_error("an animation is not a JSON object");
        anim.animationName = String(object, "anim_name");
        anim.targetPath = String(object, "name");
        anim.fps = Number(object, "fps", 0.0f);
        anim.startDelay = Number(object, "start_delay", 0.0f);
        anim.endTime = static_cast<int>(Number(object, "end_time", 0.0f));
        if (auto it = object.find("restore_on_end"); it != object.end() && it->is_boolean())
            anim.restore_on_end = it->get<bool>();
        // NotGiven lets UIAnimationInitState tell an absent centre from one at 0.
        anim.rotate_px = Number(object, "rotate_px", KeyFrameAnimation::NotGiven);
        anim.rotate_py = Number(object, "rotate_py", KeyFrameAnimation::NotGiven);
        anim.scale_px = Number(object, "scale_px", KeyFrameAnimation::NotGiven);
        anim.scale_py = Number(object, "scale_py", KeyFrameAnimation::NotGiven);
        anim.translate_frames = Frames(object, "translate_frames");
        anim.rotate_frames = Frames(object, "rotate_frames");
        anim.scale_frames = Frames(object, "scale_frames");
        anim.scale_xy_frames = Frames(object, "scale_xy_frames");
        anim.alpha_frames = Frames(object, "alpha_frames");
        anim.translateInterpolator = String(object, "translate_interpolator");
        anim.rotateInterpolator = String(object, "rotate_interpolator");
        anim.scaleInterpolator = String(object, "scale_interpolator");
        anim.scaleXYInterpolator = String(object, "scale_xy_interpolator");
        anim.alphaInterpolator = String(object, "alpha_interpolator");
        // Only the text is fetched here, and it is parsed when this animation ends. An animation
        // that names itself as its successor therefore repeats instead of recursing during the
        // load.
        if (auto next = String(object, "next_anim"); !next.empty()) {
            std::string path = std::string(ANIM_DIR) + next;
            anim.nextAnimation = TextResource{Resources::LoadText(path), path};
        }
        if (auto it = object.find("children"); it != object.end() && it->is_array()) {
            const json* first = nullptr;
            for (const auto& childObject : *it) {
                auto child = std::make_shared<KeyFrameAnimation>();
                // A child with a nonzero "spawn" starts as a copy of the first child and replaces
                // whole keys with its own. If the first child rotates node "a", a child with just
                // "spawn": 1 and "name": "b" gives "b" the same rotation.
                if (first && childObject.is_object() && Number(childObject, "spawn", 0.0f) != 0.0f) {
                    json merged = *first;
                    for (auto& [key, value] : childObject.items()) merged[key] = value;
                    Parse(*child, merged);
                } else {
                    Parse(*child, childObject);
                }
                if (!first) first = &childObject;
                anim.children.push_back(std::move(child));
            }
        }
    }
};

void KeyFrameAnimation::Load(std::string_view resourceName, Node& root) {
    std::string path = std::string(ANIM_DIR) + std::string(resourceName);
    Load(TextResource{Resources::LoadText(path), path}, root);
}

void KeyFrameAnimation::Load(const TextResource& resource, Node& root) {
    // With exceptions turned off, bad syntax yields a discarded value, so the error below can name
    // the resource.
    json object = json::parse(resource.text, nullptr, false);
    if (object.is_discarded()) throw std::runtime_error("animation " + resource.path + " is not valid JSON");
    try {
        KeyFrameLoader::Parse(*this, object);
    } catch (const json::exception& e) {
        throw std::runtime_error("animation " + resource.path + ": " + e.what());
    }
    resPath = resource.path;
    name = animationName;
    // Must be set before Prepare, which copies it to the children.
    mScene = &root.GetScene();
    // The root's own end time is the limit for the whole tree; Prepare overwrites any end_time a
    // child has read.
    Prepare(DEFAULT_FPS, &root, endTime);
}

void KeyFrameAnimation::Prepare(float parentFps, Node* parentTarget, int timeLimit) {
    // A missing or non-positive rate is inherited, and it is settled before the children receive
    // it below.
    if (fps <= 0.0f) fps = parentFps;
    endTime = timeLimit;
    auto channel = [](std::optional<UIAnimationFrame>& out, const char* type, int component,
                      const std::vector<float>& frames, const std::string& interpolatorText) {
        out.reset();
        // Without one complete key the channel stays empty and Animate skips it.
        if (frames.size() < static_cast<size_t>(component)) return;
        out.emplace();
        out->Init(type, component, frames, InterpolatorFactory::Get(interpolatorText));
    };
    channel(translateFrame, "translate", 3, translate_frames, translateInterpolator);
    channel(rotateFrame, "rotate", 2, rotate_frames, rotateInterpolator);
    channel(scaleFrame, "scale", 2, scale_frames, scaleInterpolator);
    channel(scaleXYFrame, "scale", 3, scale_xy_frames, scaleXYInterpolator);
    channel(alphaFrame, "alpha", 2, alpha_frames, alphaInterpolator);

    Node* target = parentTarget;
    // The path is looked up from the parent's target. If nothing is found, this animation and its
    // children stay unbound.
    if (target && !targetPath.empty()) target = target->Find(targetPath);
    if (target) {
        go = target;
        tr = target;
        if (alphaFrame) alphaTarget = UIAlphaTarget::Find(*target);
        // An existing rest pose is reused, so an animation started while another is running does
        // not take a half-animated pose for its base.
        auto* state = target->GetComponent<UIAnimationInitState>();
        if (!state) {
            state = target->AddComponent<UIAnimationInitState>();
            state->Init(rotate_px, rotate_py, scale_px, scale_py, false);
        }
        initState = state;
        state->animating = true;
        uiAnimationListener = target->GetComponent<UIAnimationListener>();
        // The listener is stored just before this call and hears the start before an inactive
        // target is switched on.
        NotifyStart();
        if (!target->ActiveSelf()) target->SetActive(true);
    }
    for (auto& child : children) {
        child->mScene = mScene;
        child->Prepare(fps, target, timeLimit);
    }
}

// [SECTION] Stepping

void KeyFrameAnimation::Reset() {
    // Time starts below zero by the delay, counted in frames: a delay of 15 at 30 fps lasts half a
    // second. Until then Interpolate treats the time as 0.
    frameTime = -startDelay;
    for (auto& child : children) child->Reset();
}

// Returns true once finished. False means still running, but also that no rest pose is bound.
bool KeyFrameAnimation::Animate(float dt) {
    UIAnimationInitState* state = initState.Get();
    if (!state) return false;
    Node* node = go.Get();
    if (!node) return true;
    state->CheckRectSize();
    // Set by a changed rectangle size, or by an animation that ended without restoring. Only the
    // position base is taken anew.
    if (state->dirty) {
        state->Init(NotGiven, NotGiven, NotGiven, NotGiven, true);
        state->dirty = false;
    }
    state->isClickAnimation = isClickAnimation;
    frameTime += fps * dt;
    float x = state->x0, y = state->y0, rotation = state->r0;
    const Vector2 baseScale{state->sx0, state->sy0};
    // Scaling about a centre other than the pivot needs a shift of (1 - factor) times the centre:
    // at 100 with factor 0.5 the node moves by 50, so the centre stays in place. It reads the
    // current rotation, so the rotate channel has to be applied before the scale channels.
    auto offsetFor = [&](float fx, float fy) {
        Vector2 c{(1.0f - fx) * state->scaleCenter[0], (1.0f - fy) * state->scaleCenter[1]};
        c = Rotate({c.x * baseScale.x, c.y * baseScale.y}, rotation);
        x += c.x;
        y += c.y;
    };
    if (translateFrame) {
        const float* v = translateFrame->Interpolate(frameTime);
        x += v[0];
        y += v[1];
    }
    if (rotateFrame) {
        float value = rotateFrame->Interpolate(frameTime)[0];
        rotation = state->r0 + value;
        Vector3 euler = node->LocalEulerAngles();
        node->SetLocalEulerAngles({euler.x, euler.y, rotation});
        if (state->offsetRotate) {
            // The same correction for turning: a centre at (10, 0) turned by 90 degrees lands on
            // (0, 10), so the node shifts by (10, -10) to bring it back. The shift is then carried
            // through the base scale and rotation.
            Vector2 c{state->rotateCenter[0], state->rotateCenter[1]};
            Vector2 turned = Rotate(c, value);
            c = {c.x - turned.x, c.y - turned.y};
            c = Rotate({c.x * baseScale.x, c.y * baseScale.y}, state->r0);
            x += c.x;
            y += c.y;
        }
    }
    if (scaleFrame) {
        float s = scaleFrame->Interpolate(frameTime)[0];
        node->SetLocalScale({baseScale.x * s, baseScale.y * s, node->LocalScale().z});
        if (state->offsetScale) offsetFor(s, s);
    }
    if (scaleXYFrame) {
        const float* v = scaleXYFrame->Interpolate(frameTime);
        float sx = v[0], sy = v[1];
        node->SetLocalScale({baseScale.x * sx, baseScale.y * sy, node->LocalScale().z});
        if (state->offsetScale) offsetFor(sx, sy);
    }
    node->SetLocalPosition({x, y, 0.0f});
    // The offset and the resulting anchored position let Init subtract this animation's share
    // after a layout change. The anchored position must be read after the node has been moved.
    state->dx = x - state->x0;
    state->dy = y - state->y0;
    if (auto* rect = RectTransform::Of(*node)) {
        state->placedAnchored = rect->AnchoredPosition();
        state->placed = true;
    }
    // Keys scale the captured alpha: base 0.8 with key 0.5 gives 0.4.
    if (alphaFrame) alphaTarget.Apply(state->a0 * alphaFrame->Interpolate(frameTime)[0]);
    // The children's results are ignored; this animation's own end time decides when it finishes.
    for (auto& child : children) child->Animate(dt);
    NotifyStep();
    // The limit is in frames, and zero or less means it runs without end.
    if (endTime > 0 && frameTime > static_cast<float>(endTime)) {
        state->animating = false;
        // Nothing is written back to the node here. With restore_on_end the stored base stays as
        // it was for the next animation; without it, the next step takes the final position as the
        // new base.
        state->dirty = !restore_on_end;
        if (!restore_on_end) state->placed = false;   // where it ended is the next animation's base
        NotifyEnd();
        if (nextAnimation) {
            // This runs inside the frame step: a malformed follow-up file ends
            // the chain with an error instead of taking the frame down.
            try {
                // The follow-up starts on this animation's own target, not on the root it was
                // loaded with.
                UIAnimationManager::StartAnimation(*nextAnimation, *node);
            } catch (const std::exception& e) {
                Log::Error("UIAnimation", e.what());
            }
        }
        return true;
    }
    return false;
}

// [SECTION] Manager entry points

std::shared_ptr<KeyFrameAnimation> UIAnimationManager::StartAnimation(std::string_view resourceName, Node& root) {
    auto animation = std::make_shared<KeyFrameAnimation>();
    // Load throws before the animation is handed to the scene overload, so a failed load starts
    // nothing. The start notification is sent from within this call.
    animation->Load(resourceName, root);
    StartAnimation(root.GetScene(), animation);
    return animation;
}

std::shared_ptr<KeyFrameAnimation> UIAnimationManager::StartAnimation(const TextResource& resource, Node& root) {
    auto animation = std::make_shared<KeyFrameAnimation>();
    animation->Load(resource, root);
    StartAnimation(root.GetScene(), animation);
    return animation;
}

// The flag is kept per node, so it does not tell which animation is running.
bool UIAnimationManager::IsAnimating(const Node& node) {
    auto* state = node.GetComponent<UIAnimationInitState>();
    return state && state->animating;
}

bool UIAnimationManager::IsAnimatingClick(const Node& node) {
    auto* state = node.GetComponent<UIAnimationInitState>();
    // Both flags are needed, because isClickAnimation is not cleared when an animation ends.
    return state && state->animating && state->isClickAnimation;
}

}  // namespace kubrin
