#include "ui/SceneUtil.h"

#include "engine/render/Backdrop.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

namespace kubrin {

Node* SceneUtil::FindChild(Node* root, std::string_view name) {
    if (root == nullptr) return nullptr;
    if (root->Name() == name) return root;
    return root->FindDescendant(name);
}

void SceneUtil::SetText(Node* node, const std::string& text) {
    if (node == nullptr) return;
    if (Text* t = node->GetComponent<Text>()) t->SetText(text);
}

void SceneUtil::SetFullScreenBackground(Node* background, const Camera* camera) { FitBackdrop(background, camera); }

}  // namespace kubrin
