#pragma once
// SceneUtil: small helpers on scene nodes shared by the screens and the
// colouring scene.
//
//   SceneUtil::FindChild(root, "bg")                     depth-first, pre-order, the root included
//   SceneUtil::FindChildTransform(root, "Infos")         the same (a node is its own transform here)
//   SceneUtil::SetText(node, "12")                       the node's Text
//   SceneUtil::SetFullScreenBackground(bg, camera)       the background spans the view's width, top aligned
//   SceneUtil::RemovePostfixCloneOfName(node)            "Quit(Clone)" -> "Quit"
//
// FindChild walks the whole tree: look nodes up once, on creation, and keep them.
#include <string>
#include <string_view>

namespace kubrin {

class Camera;
class Node;

class SceneUtil {
public:
    // The first node named `name` among the root and its descendants, in
    // depth-first pre-order (inactive ones too); null when none or no root.
    static Node* FindChild(Node* root, std::string_view name);
    static Node* FindChildTransform(Node* root, std::string_view name) { return FindChild(root, name); }

    // Sets the text of the node's Text; nothing without a node or a Text.
    static void SetText(Node* node, const std::string& text);

    // Scales and places the background (a unit quad whose renderer carries
    // the picture as "_MainTex") so it spans the screen width plus one pixel
    // on each side, keeps the picture's aspect, and meets the top of the
    // camera's orthographic view. Its z is kept.
    static void SetFullScreenBackground(Node* background, const Camera* camera);

    // Strips one trailing "(Clone)" from the node's name; other names stay.
    static void RemovePostfixCloneOfName(Node* node);
};

}  // namespace kubrin
