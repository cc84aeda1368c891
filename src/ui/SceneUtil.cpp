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

void SceneUtil::RemovePostfixCloneOfName(Node* node) {
    if (node == nullptr) return;
    static constexpr std::string_view kSuffix = "(Clone)";
    const std::string& name = node->Name();
    if (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        node->SetName(name.substr(0, name.size() - kSuffix.size()));
}

}  // namespace kubrin
