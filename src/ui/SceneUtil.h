#pragma once
// SceneUtil: small helpers on scene nodes shared by the screens and the
// colouring scene.
//
//   SceneUtil::FindChild(root, "bg")                     depth-first, pre-order, the root included
//   SceneUtil::FindChildTransform(root, "Infos")         the same (a node is its own transform here)
//   SceneUtil::SetText(node, "12")                       the node's Text (and its TextSizeAdapter)
//   SceneUtil::SetFullScreenBackground(bg, camera)       the background spans the view's width, top aligned
//   SceneUtil::RemovePostfixCloneOfName(node)            "Quit(Clone)" -> "Quit"
//
// FindChild walks the whole tree: look nodes up once, on creation, and keep them.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Node.h"

namespace kubrin {

class Bundle;
class Button;
class Camera;
class Material;
class NodeTemplate;
class RectTransform;
class Sprite;

class SceneUtil {
public:
    // The first node named `name` among the root and its descendants, in
    // depth-first pre-order (inactive ones too); null when none or no root.
    static Node* FindChild(Node* root, std::string_view name);
    static Node* FindChildTransform(Node* root, std::string_view name) { return FindChild(root, name); }

    // Sets the text of the node's Text, then sizes its TextSizeAdapter when it
    // has one; nothing without a node or a Text.
    static void SetText(Node* node, const std::string& text);

    // Scales and places the background (a unit quad whose renderer carries
    // the picture as "_MainTex") so it spans the screen width plus one pixel
    // on each side, keeps the picture's aspect, and meets the top of the
    // camera's orthographic view. Its z is kept.
    static void SetFullScreenBackground(Node* background, const Camera* camera);

    // Strips one trailing "(Clone)" from the node's name; other names stay.
    static void RemovePostfixCloneOfName(Node* node);

    // [SECTION] Buttons
    static constexpr const char* TAG_BUTTON = "Button";
    static constexpr const char* TAG_BUTTON_ALIGNED = "ButtonAligned";
    static constexpr const char* TAG_BUTTON_NO_ANIM = "ButtonNoAnim";
    static constexpr const char* SCENE_SWITCHER = "SceneSwitcher";

    using ClickCallback = std::function<void(Node*)>;

    // How buttons and the scene switcher play their animations; the UI
    // animation engine installs them. Without them, taps call back at once
    // and scene switches show no fade.
    struct Animations {
        std::function<bool(Node&)> isAnimatingClick;
        // Start the named animation on the node (playClick: marked as a click
        // animation) and call `ended` when it ends; false when it could not start.
        std::function<bool(Node&, const std::string& animation, std::function<void()> ended)> playClick;
        std::function<bool(Node&, const std::string& animation, std::function<void()> ended)> play;
    };
    static void SetAnimations(Animations hooks);
    // Played at every tap a wired button takes (not at taps dropped during
    // its press animation); the game's sound side installs it.
    static void SetTapSound(std::function<void()> play);

    // "button_click", "button_aligned_click" or "" (no press animation) for the node's tag.
    static std::string PressAnimationFor(const Node& node);
    // The node's button (added when missing); null for no node.
    static Button* AttachButton(Node* node, ClickCallback callback, bool removeOldListeners = false);
    static void AttachButtonsInViewTree(Node* root, const ClickCallback& callback, bool removeOld = false);
    static void AttachButtonsByTag(Scene& scene, const ClickCallback& callback, bool removeOld = false);
    static void AttachButtonsByTag(Scene& scene, std::string_view tag, const ClickCallback& callback,
                                   bool removeOld = false);
    static void SetButtonEnabled(Node* node, bool enabled);

    // [SECTION] Finding
    static RectTransform* FindChildRectTransform(Node* root, std::string_view name);
    // Pre-order over the root's tree, inactive nodes included.
    static std::vector<Node*> FindNodesWithTag(Node* root, std::string_view tag);
    static std::vector<Node*> FindNodesWithTag(Scene& scene, std::string_view tag);
    // The nearest ancestor with a canvas (not the node itself); null when none.
    static Node* FindRootCanvas(Node* transform);
    static std::string GetPathInScene(const Node* node);

    template <class T>
    static T* GetComponentInViewTree(Node* root) {
        if (root == nullptr) return nullptr;
        if (T* c = root->GetComponent<T>()) return c;
        for (int i = 0; i < root->ChildCount(); ++i)
            if (T* c = root->GetChild(i)->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    static bool IsComponentEnabled(Node* node) {
        T* c = node ? node->GetComponent<T>() : nullptr;
        return c != nullptr && c->Enabled();
    }
    template <class T>
    static void SetComponentEnabled(Node* node, bool enabled) {
        if (T* c = node ? node->GetComponent<T>() : nullptr) c->SetEnabled(enabled);
    }

    // [SECTION] Setters
    static void SetImage(Node* node, std::shared_ptr<Sprite> sprite);
    static void SetImageMaterial(Node* node, std::shared_ptr<Material> material);
    static void SetTitle(Node* node, const std::string& text);
    static void SetColor(Node* node, const Color& color);
    static void SetUIPosition(Node* node, float x, float y);
    static void SetTagData(Node* node, int data);
    static int GetTagData(Node* node);   // 0 without a TagData
    static void SetTagObject(Node* node, std::any obj);
    static std::any GetTagObject(Node* node);
    static void SetLayerInViewTree(Node* transform, int layer);

    // [SECTION] Children and placement
    static void RemoveChildren(Node* transform);    // at the end of the frame
    static void DestroyChildren(Node* node);        // now, last first
    static void DestroyChildrenByTag(Node* node, std::string_view tag);
    static void ResetTransformOnAttachToCanvas(Node* node, bool fillParent);
    static Node* AttachDialog(const NodeTemplate& dialogTemplate, Node* canvas);
    // The scene root `name`, made from `templatePath` on first use and kept across scene changes (the app's
    // overlays: toasts, flying coins); null, with a warning naming `label`, when the template does not load.
    static Node* KeptOverlay(Scene& scene, std::string_view name, const std::string& templatePath,
                             std::string_view label);
    static void RemoveEditorOnlyObjects(Node*) {}

    // 2 ^ lerp(log2(screen.x / design.x), log2(screen.y / design.y), match), match in [0, 1].
    static float CaculateCanvasScaleFactor(Vector2 designSize, Vector2 screenSize, float match = 0.5f);

    // [SECTION] Scene switching
    static std::string sceneName;
    static std::string fromSceneName;
    static int32_t sceneArg;
    static std::any sceneData;
    static const Color DEFAULT_MASK_COLOR;   // opaque white
    static Color sceneMaskColor;
    static bool sDebugSceneSwitchTime;

    // Stores the arguments, covers the screen with the switcher's mask (when
    // the mask colour is not transparent) and loads the scene file `name` at
    // the end of the frame.
    static void GotoScene(const std::string& name, const std::string& fromName = {}, int32_t arg = 0,
                          std::any data = {});
    // The new scene calls this once built: the mask fades out and hides.
    static void HandleSceneEntered();
    static bool IsSceneMaskOn();

    // [SECTION] Models from bundles
    // Puts the app's shader of the same name on every material of the tree
    // and makes "#3000" materials transparent.
    static void AttachShaderToBundleObject(Node* transform, const Bundle* bundle = nullptr);
    // Every renderer material's "_Color" on the tree (each renderer gets its own copies).
    static void ChangeColor(Node* transform, const Color& color);
};

}  // namespace kubrin
