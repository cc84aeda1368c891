/*
 * Offers screens helpers for finding and changing nodes, attaching buttons and switching scenes
 * behind a mask. The node setters look up a component and quietly do nothing when it is absent.
 * Button taps and scene switches share the hooks given to SetAnimations, which are read when used,
 * so they may be set after buttons are attached. GotoScene stores the target in static fields,
 * raises the mask and loads; HandleSceneEntered has to run afterwards to fade the mask out and
 * restore its colour. That shared state has no lock.
 */
#include "ui/SceneUtil.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/render/MaterialUtil.h"
#include "engine/render/Backdrop.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/ResourceManager.h"
#include "ui/SceneScripts.h"
#include "ui/SizeAdapters.h"

namespace kubrin {

// The root itself counts as a match and is tested before its descendants.
Node* SceneUtil::FindChild(Node* root, std::string_view name) {
    if (root == nullptr) return nullptr;
    if (root->Name() == name) return root;
    return root->FindDescendant(name);
}

void SceneUtil::SetText(Node* node, const std::string& text) {
    if (node == nullptr) return;
    if (Text* t = node->GetComponent<Text>()) t->SetText(text);
    // Called after the text is set, so that the adapter works from the new string.
    if (TextSizeAdapter* adapter = node->GetComponent<TextSizeAdapter>()) adapter->UpdateTextSize();
}

void SceneUtil::SetFullScreenBackground(Node* background, const Camera* camera) { FitBackdrop(background, camera); }

// Removes one suffix per call: "Shop(Clone)(Clone)" becomes "Shop(Clone)".
void SceneUtil::RemovePostfixCloneOfName(Node* node) {
    if (node == nullptr) return;
    static constexpr std::string_view kSuffix = "(Clone)";
    const std::string& name = node->Name();
    if (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        node->SetName(name.substr(0, name.size() - kSuffix.size()));
}

// [SECTION] Buttons

namespace {

// A function-local static is built on first use, so it is ready even if another file's static
// initialiser gets here first.
SceneUtil::Animations& PressHook() {
    static SceneUtil::Animations hooks;
    return hooks;
}

std::function<void()>& TapSound() {
    static std::function<void()> play;
    return play;
}

// Visits a parent before its children, in child order. The child count is read again at each step,
// so a visitor must not remove or reorder nodes during the walk.
void PreOrder(Node* node, const std::function<void(Node*)>& visit) {
    visit(node);
    for (int i = 0; i < node->ChildCount(); ++i) PreOrder(node->GetChild(i), visit);
}

}  // namespace

// Replaces the whole set at once. Hooks left empty are allowed: the code that uses them tests each
// one before calling it.
void SceneUtil::SetAnimations(Animations hooks) { PressHook() = std::move(hooks); }

void SceneUtil::SetTapSound(std::function<void()> play) { TapSound() = std::move(play); }

// An empty result means that the tap runs its callback without an animation; this is what any tag
// other than these two gets.
std::string SceneUtil::PressAnimationFor(const Node& node) {
    if (node.Tag() == TAG_BUTTON) return "button_click";
    if (node.Tag() == TAG_BUTTON_ALIGNED) return "button_aligned_click";
    return {};
}

// Reuses a Button already on the node. Unless removeOldListeners is set, a second call adds a
// second listener and one tap then runs both callbacks.
Button* SceneUtil::AttachButton(Node* node, ClickCallback callback, bool removeOldListeners) {
    if (node == nullptr) return nullptr;
    // Chosen from the tag at attach time; changing the tag later does not change the animation.
    const std::string animation = PressAnimationFor(*node);
    Button* button = node->GetComponent<Button>();
    if (button == nullptr) button = node->AddComponent<Button>();
    if (removeOldListeners) button->onClick.Clear();
    // The listener holds a Ref instead of the raw pointer, so a node destroyed before the tap
    // reads as null.
    Ref<Node> target(node);
    button->onClick.Add([target, animation, callback = std::move(callback)] {
        Node* n = target.Get();
        if (n == nullptr || !callback) return;
        const Animations& hook = PressHook();
        const bool animated = !animation.empty() && hook.playClick;
        // Taps during the press animation are dropped: the screen acts once, after it.
        if (animated && hook.isAnimatingClick && hook.isAnimatingClick(*n)) return;
        // Played after the check above, so a dropped tap makes no sound either.
        if (TapSound()) TapSound()();
        if (!animated) {
            callback(n);
            return;
        }
        // The screen's callback waits for the hook to report the end of the animation. The node is
        // looked up again then, as it may have been destroyed meanwhile.
        const bool started = hook.playClick(*n, animation, [target, callback] {
            if (Node* alive = target.Get()) callback(alive);
        });
        // If the animation did not start, the callback runs now so that the tap is not lost. A
        // hook that returns false must therefore not call its completion as well, or the callback
        // would run twice.
        if (!started) callback(n);
    });
    return button;
}

void SceneUtil::AttachButtonsInViewTree(Node* root, const ClickCallback& callback, bool removeOld) {
    if (root == nullptr) return;
    // The root gets a button whatever its tag; nodes below it need a tag that contains "Button".
    AttachButton(root, callback, removeOld);
    // Matches are gathered first and attached afterwards, so no node gains a component while the
    // tree is being walked.
    std::vector<Node*> buttons;
    for (int i = 0; i < root->ChildCount(); ++i)
        PreOrder(root->GetChild(i), [&](Node* n) {
            if (n->Tag().find("Button") != std::string::npos) buttons.push_back(n);
        });
    for (Node* n : buttons) AttachButton(n, callback, removeOld);
}

void SceneUtil::AttachButtonsByTag(Scene& scene, const ClickCallback& callback, bool removeOld) {
    for (const char* tag : {TAG_BUTTON, TAG_BUTTON_ALIGNED, TAG_BUTTON_NO_ANIM})
        AttachButtonsByTag(scene, tag, callback, removeOld);
}

void SceneUtil::AttachButtonsByTag(Scene& scene, std::string_view tag, const ClickCallback& callback,
                                   bool removeOld) {
    for (Node* n : scene.FindNodesWithTag(tag)) AttachButton(n, callback, removeOld);
}

void SceneUtil::SetButtonEnabled(Node* node, bool enabled) {
    Button* button = node ? node->GetComponent<Button>() : nullptr;
    // An unchanged state returns here, so the sprite group is touched only when the button really
    // changes.
    if (button == nullptr || button->Enabled() == enabled) return;
    button->SetEnabled(enabled);
    if (SpriteGroup* group = node->GetComponent<SpriteGroup>()) group->SetStateEnabled(enabled);
}

// [SECTION] Finding

RectTransform* SceneUtil::FindChildRectTransform(Node* root, std::string_view name) {
    return RectTransform::Of(FindChild(root, name));
}

std::vector<Node*> SceneUtil::FindNodesWithTag(Node* root, std::string_view tag) {
    std::vector<Node*> out;
    if (root != nullptr)
        PreOrder(root, [&](Node* n) {
            if (n->Tag() == tag) out.push_back(n);
        });
    return out;
}

std::vector<Node*> SceneUtil::FindNodesWithTag(Scene& scene, std::string_view tag) {
    return scene.FindNodesWithTag(tag, true);
}

// Gives the nearest ancestor with a Canvas. The search starts at the parent, so a Canvas on the
// node itself does not count.
Node* SceneUtil::FindRootCanvas(Node* transform) {
    for (Node* n = transform ? transform->Parent() : nullptr; n != nullptr; n = n->Parent())
        if (n->GetComponent<Canvas>() != nullptr) return n;
    return nullptr;
}

// Climbs to the root, putting each name in front: an Icon under Panel under Root gives
// "/Root/Panel/Icon". A null node gives an empty string.
std::string SceneUtil::GetPathInScene(const Node* node) {
    std::string path;
    for (const Node* n = node; n != nullptr; n = n->Parent()) path.insert(0, "/" + n->Name());
    return path;
}

// [SECTION] Setters

void SceneUtil::SetImage(Node* node, std::shared_ptr<Sprite> sprite) {
    // Writes the override slot, which PressImageController also writes, so on a node with that
    // script the next press replaces this sprite.
    if (Image* image = node ? node->GetComponent<Image>() : nullptr) image->SetOverrideSprite(std::move(sprite));
}

void SceneUtil::SetImageMaterial(Node* node, std::shared_ptr<Material> material) {
    if (Image* image = node ? node->GetComponent<Image>() : nullptr) image->SetMaterial(std::move(material));
}

void SceneUtil::SetTitle(Node* node, const std::string& text) {
    if (TextHolder* holder = node ? node->GetComponent<TextHolder>() : nullptr) holder->SetText(text);
}

void SceneUtil::SetColor(Node* node, const Color& color) {
    if (Text* t = node ? node->GetComponent<Text>() : nullptr) t->SetColor(color);
}

void SceneUtil::SetUIPosition(Node* node, float x, float y) {
    if (RectTransform* rt = RectTransform::Of(node)) rt->SetAnchoredPosition({x, y});
}

void SceneUtil::SetTagData(Node* node, int data) {
    if (TagData* t = node ? node->GetComponent<TagData>() : nullptr) t->data = data;
}

// A result of 0 may be a stored 0 or mean that there is no TagData; callers that must tell them
// apart need another check.
int SceneUtil::GetTagData(Node* node) {
    TagData* t = node ? node->GetComponent<TagData>() : nullptr;
    return t ? t->data : 0;
}

void SceneUtil::SetTagObject(Node* node, std::any obj) {
    if (TagData* t = node ? node->GetComponent<TagData>() : nullptr) t->obj = std::move(obj);
}

std::any SceneUtil::GetTagObject(Node* node) {
    TagData* t = node ? node->GetComponent<TagData>() : nullptr;
    return t ? t->obj : std::any{};
}

void SceneUtil::SetLayerInViewTree(Node* transform, int layer) {
    if (transform != nullptr) PreOrder(transform, [layer](Node* n) { n->SetLayer(layer); });
}

// [SECTION] Children and placement

void SceneUtil::RemoveChildren(Node* transform) {
    if (transform == nullptr) return;
    for (int i = transform->ChildCount() - 1; i >= 0; --i) Destroy(transform->GetChild(i));
}

void SceneUtil::DestroyChildren(Node* node) {
    if (node == nullptr) return;
    // Counting down keeps the remaining indices valid as children go; counting up would skip the
    // child that moves into a freed slot.
    for (int i = node->ChildCount() - 1; i >= 0; --i) DestroyImmediate(node->GetChild(i));
}

void SceneUtil::DestroyChildrenByTag(Node* node, std::string_view tag) {
    if (node == nullptr) return;
    for (int i = node->ChildCount() - 1; i >= 0; --i)
        if (node->GetChild(i)->Tag() == tag) DestroyImmediate(node->GetChild(i));
}

// Position and scale are reset in every case; the size delta and anchored position only with
// fillParent. The anchors are not touched, so the final rectangle still depends on them.
void SceneUtil::ResetTransformOnAttachToCanvas(Node* node, bool fillParent) {
    if (node == nullptr) return;
    node->SetLocalPosition(Vector3::Zero());
    node->SetLocalScale(Vector3::One());
    if (!fillParent) return;
    RectTransform& rt = RectTransform::Add(*node);
    rt.SetSizeDelta({0, 0});
    rt.SetAnchoredPosition({0, 0});
}

Node* SceneUtil::AttachDialog(const NodeTemplate& dialogTemplate, Node* canvas) {
    Node* dialog = dialogTemplate.Instantiate(canvas);
    if (dialog == nullptr) return nullptr;
    RectTransform& rt = RectTransform::Add(*dialog);
    rt.SetSizeDelta({0, 0});
    rt.SetAnchoredPosition({0, 0});
    dialog->SetLocalScale(Vector3::One());
    return dialog;
}

// Blends the width and height ratios as logarithms, so that doubling and halving cancel out. With
// a design of 1000x1000 and a screen of 2000x500, the logs are 1 and -1; match 0 gives 2, match 1
// gives 0.5, and match 0.5 gives 1, where a plain average would give 1.25. All sizes must be above
// zero.
float SceneUtil::CaculateCanvasScaleFactor(Vector2 designSize, Vector2 screenSize, float match) {
    const float lw = std::log2(screenSize.x / designSize.x);
    const float lh = std::log2(screenSize.y / designSize.y);
    const float t = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * t);
}

// [SECTION] Scene switching

std::string SceneUtil::sceneName;
std::string SceneUtil::fromSceneName;
int32_t SceneUtil::sceneArg = 0;
std::any SceneUtil::sceneData;
const Color SceneUtil::DEFAULT_MASK_COLOR{1, 1, 1, 1};
// Holds for one switch: HandleSceneEntered puts the default back. An alpha of 0 makes GotoScene
// switch without a mask. It must stay below DEFAULT_MASK_COLOR, since statics in one file are
// initialised in order.
Color SceneUtil::sceneMaskColor = SceneUtil::DEFAULT_MASK_COLOR;
bool SceneUtil::sDebugSceneSwitchTime = false;

namespace {

// Set when GotoScene has raised the switcher; it tells HandleSceneEntered whether there is a mask
// to fade out.
bool gSceneMaskOn = false;
double gLoadStart = 0;

// The switcher survives scene loads so its mask can cover both sides of a switch.
Node* SceneSwitcher(Scene& scene) {
    // The lookup includes the "(Clone)" suffix, so renaming the instance would make the next
    // switch build another one.
    if (Node* found = scene.Find("/SceneSwitcher(Clone)", true)) return found;
    try {
        auto t = ResourceManager::LoadTemplate("UIRes/Common/SceneSwitcher", true);
        if (t == nullptr) return nullptr;
        Node* node = t->Instantiate(scene);
        scene.DontDestroyOnLoad(*node);
        return node;
    } catch (const std::exception& e) {
        // A missing switcher costs the fade, never the scene switch.
        Log::Warning("SceneUtil", e.what());
        return nullptr;
    }
}

Node* ShowSwitcher(Scene& scene, const Color& color) {
    Node* switcher = SceneSwitcher(scene);
    if (switcher == nullptr) return nullptr;
    switcher->SetActive(true);
    if (Node* mask = SceneUtil::FindChild(switcher, "mask"))
        if (Image* image = mask->GetComponent<Image>()) image->SetColor(color);
    return switcher;
}

}  // namespace

bool SceneUtil::IsSceneMaskOn() { return gSceneMaskOn; }

// The target, argument and data are stored before the engine is looked up and before the load
// begins, so the new scene can read them, and they are recorded even when there is no engine.
void SceneUtil::GotoScene(const std::string& name, const std::string& fromName, int32_t arg, std::any data) {
    sceneName = name;
    fromSceneName = fromName;
    sceneArg = arg;
    sceneData = std::move(data);
    // Cleared first so that a switch without a mask does not inherit the flag from an earlier one.
    gSceneMaskOn = false;
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    Scene& scene = engine->GetScene();
    if (sceneMaskColor.a > 0) {
        if (Node* switcher = ShowSwitcher(scene, sceneMaskColor)) {
            gSceneMaskOn = true;
            const Animations& hook = PressHook();
            // The exit animation gets an empty completion, and loading starts without waiting for
            // it.
            if (hook.play) hook.play(*switcher, "scene_exit", {});
        }
    }
    gLoadStart = engine->GetClock().RealtimeSinceStartup();
    NodeTemplate::LoadScene(scene, name);
}

// Finishes the switch begun by GotoScene. With no mask raised it only resets the colour, so a
// colour chosen for that switch does not carry over to the next.
void SceneUtil::HandleSceneEntered() {
    if (!gSceneMaskOn) {
        sceneMaskColor = DEFAULT_MASK_COLOR;
        return;
    }
    // Cleared early, so a second call for the same switch takes the return above and does not
    // replay the fade.
    gSceneMaskOn = false;
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    if (sDebugSceneSwitchTime) {
        const double ms = (engine->GetClock().RealtimeSinceStartup() - gLoadStart) * 1000.0;
        Log::Info("SceneUtil", "Load Scene: " + sceneName + " time=" + std::to_string(int64_t(ms)));
    }
    // Has to come before the next line, which overwrites the colour used here.
    Node* switcher = ShowSwitcher(engine->GetScene(), sceneMaskColor);
    sceneMaskColor = DEFAULT_MASK_COLOR;
    if (switcher == nullptr) return;
    Ref<Node> target(switcher);
    // May run long after this method returns, when the animation ends, so it holds a Ref and
    // checks that the switcher still exists.
    auto hide = [target] {
        if (Node* n = target.Get()) n->SetActive(false);
        gSceneMaskOn = false;
    };
    const Animations& hook = PressHook();
    // With no hook, or one that did not start, the switcher is hidden at once; otherwise it would
    // stay over the new scene.
    if (!hook.play || !hook.play(*switcher, "scene_enter", hide)) hide();
}

// [SECTION] Models from bundles

void SceneUtil::AttachShaderToBundleObject(Node* transform, const Bundle* bundle) {
    if (transform == nullptr) return;
    for (int i = transform->ComponentCount() - 1; i >= 0; --i) {
        Component* c = transform->GetComponentAt(i);
        auto* renderer = dynamic_cast<MeshRenderer*>(c);
        if (renderer == nullptr || !renderer->Enabled()) continue;
        // These materials are changed in place, so other renderers that share them change too.
        for (const std::shared_ptr<Material>& m : renderer->SharedMaterials()) {
            if (m == nullptr) continue;
            if (m->GetShader() != nullptr) {
                const std::string& name = m->GetShader()->Name();
                // Replaces the shader with the one registered under the same name. When there is
                // none, the material keeps its shader and the error names both shader and node.
                if (auto shader = Shader::Find(name))
                    m->SetShader(std::move(shader));
                else
                    Log::Error("SceneUtil", "Cannot find shader: " + name + " in " + transform->Name());
            }
            // Done after the shader is replaced, so that the transparent mode is set on the
            // material with its final shader.
            if (m->Name().find("#3000") != std::string::npos)
                MaterialUtil::SetMaterialRenderingMode(m.get(), MaterialUtil::Transparent);
        }
    }
    // Children are visited even when this node has no enabled renderer.
    for (int i = 0; i < transform->ChildCount(); ++i) AttachShaderToBundleObject(transform->GetChild(i), bundle);
}

// Gives each renderer its own copies before colouring, so that nodes elsewhere sharing the
// materials keep their colour. Every call makes new copies.
void SceneUtil::ChangeColor(Node* transform, const Color& color) {
    if (transform == nullptr) return;
    PreOrder(transform, [&color](Node* n) {
        for (MeshRenderer* r : n->GetComponents<MeshRenderer>()) {
            std::vector<std::shared_ptr<Material>> own;
            for (const std::shared_ptr<Material>& m : r->SharedMaterials()) {
                auto copy = m ? std::make_shared<Material>(*m) : nullptr;
                if (copy) copy->SetMainColor(color);
                // Null slots are kept, so the new list has the same length and order as the old
                // one.
                own.push_back(std::move(copy));
            }
            r->SetSharedMaterials(std::move(own));
        }
    });
}

// Returns the overlay already in the scene, or builds it on the first call. A failed load is
// logged under the label and gives null; nothing is remembered, so the next call tries again.
Node* SceneUtil::KeptOverlay(Scene& scene, std::string_view name, const std::string& templatePath,
                             std::string_view label) {
    if (Node* root = scene.Find("/" + std::string(name), true)) return root;
    Node* root = nullptr;
    try {
        root = NodeTemplate::Load(templatePath)->Instantiate(scene);
    } catch (const std::exception& e) {
        Log::Warning(std::string(label), "no " + templatePath + ": " + e.what());
        return nullptr;
    }
    if (root == nullptr) return nullptr;
    // Gives the root exactly the name searched for at the top; under any other name the next call
    // would miss it and build a second overlay.
    root->SetName(std::string(name));
    scene.DontDestroyOnLoad(*root);
    return root;
}

}  // namespace kubrin
