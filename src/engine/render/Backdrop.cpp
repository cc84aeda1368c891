#include "engine/render/Backdrop.h"

#include <memory>

#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace kubrin {

void FitBackdrop(Node* background, const Camera* camera) {
    if (background == nullptr || camera == nullptr) return;
    const MeshRenderer* renderer = background->GetComponent<MeshRenderer>();
    const std::shared_ptr<Material> material = renderer ? renderer->SharedMaterial() : nullptr;
    const std::shared_ptr<Texture> texture = material ? material->MainTexture() : nullptr;
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return;

    const float a = static_cast<float>(texture->Width()), b = static_cast<float>(texture->Height());
    const float c = camera->OrthographicSize();
    const float W = static_cast<float>(Screen::Width()), H = static_cast<float>(Screen::Height());
    const float e = 2.0f * c / H * (W + 2.0f);
    const float f = b / a * e;
    const Vector3 position = background->LocalPosition();
    background->SetLocalPosition(Vector3(0.0f, (2.0f * c - f) / 2.0f, position.z));
    background->SetLocalScale(Vector3(e, f, 1.0f));
}

}  // namespace kubrin
