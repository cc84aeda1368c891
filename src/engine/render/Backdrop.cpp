/*
 * Scales a background quad to cover an orthographic camera's view and repeats that when the view
 * changes. Refit compares screen and view size with those of its last fit and calls FitBackdrop
 * only when they differ or when forced.
 */
#include "engine/render/Backdrop.h"

#include <algorithm>
#include <memory>

#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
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
    const float pixel = 2.0f * c / H;
    // With c = 5, a 540 x 960 screen and a square picture, pixel is about 0.0104, so the width
    // term is 5.65 and the height term 10.01; the larger wins, and the quad hangs from local y = 5
    // to about -5.01.
    const float e = std::max(pixel * (W + 2.0f), a / b * pixel * (H + 1.0f));
    const float f = b / a * e;
    const Vector3 position = background->LocalPosition();
    background->SetLocalPosition(Vector3(0.0f, (2.0f * c - f) / 2.0f, position.z));
    background->SetLocalScale(Vector3(e, f, 1.0f));
}

void Backdrop::Describe(ComponentType<Backdrop>& type) { type.Field("m_Camera", &Backdrop::m_Camera); }

void Backdrop::Refit(bool always) {
    const Camera* camera = m_Camera ? m_Camera.Get() : Camera::Main();
    // Without a camera nothing is recorded, so the next call tries again.
    if (camera == nullptr) return;
    const int w = Screen::Width(), h = Screen::Height();
    const float size = camera->OrthographicSize();
    if (!always && w == mWidth && h == mHeight && size == mViewSize) return;
    mWidth = w;
    mHeight = h;
    mViewSize = size;
    FitBackdrop(&GetNode(), camera);
}

}  // namespace kubrin
