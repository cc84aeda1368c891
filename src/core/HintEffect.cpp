#include "core/HintEffect.h"

#include <cmath>

#include "core/Voxel.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/ComponentRegistry.h"

namespace kubrin {

namespace {
constexpr float kPi = 3.14159265358979f;

// The marker node's own meshes take the palette colour, keeping their own
// alpha; the pulsing ring below it keeps its colours, so it reads on a voxel
// of that very colour.
void Tint(Node* node, const Color& color) {
    if (node == nullptr) return;
    for (MeshRenderer* renderer : node->GetComponents<MeshRenderer>()) {
        const std::shared_ptr<Material> material = renderer->GetMaterial();
        if (!material) continue;
        const Color own = material->GetMainColor();
        material->SetMainColor(Color(color.r, color.g, color.b, own.a));
    }
}
}  // namespace

float HintEffect::PulseScale(float seconds) {
    return Mathf::Lerp(1.0f, 3.0f, 0.5f - 0.5f * std::cos(kPi * seconds));
}

void HintEffect::StartHint(Node* voxelObject, const Voxel& voxel, const Vector3& normal, const Color& color) {
    Node& self = GetNode();
    if (voxelObject != nullptr) {
        self.SetLocalPosition(voxelObject->LocalPosition());
        self.SetLocalRotation(voxelObject->LocalRotation());
        self.SetLocalScale(voxelObject->LocalScale());
    }
    if (Node* child = m_Child.Get()) child->SetLocalPosition(voxel.Origin);
    mStartTime = 0.0f;
    self.SetActive(true);
    if (Node* face = m_HintFace.Get()) {
        face->SetLocalPosition(normal * 0.6f);
        // The face marker's local +z points along the face normal.
        face->SetLocalRotation(Quaternion::FromToRotation(Vector3::Forward(), normal));
    }
    if (Node* scalable = m_Scalable.Get()) scalable->SetLocalScale(Vector3::One());
    Tint(m_Child.Get(), color);
}

void HintEffect::StopHint() {
    if (!IsShown()) return;
    mStartTime = -1.0f;
    GetNode().SetActive(false);
}

void HintEffect::Update() {
    Node* scalable = m_Scalable.Get();
    if (!IsShown() || scalable == nullptr) return;
    mStartTime += Time().DeltaTime();
    const float s = PulseScale(mStartTime);
    scalable->SetLocalScale(Vector3(s, s, s));
}

void HintEffect::Describe(ComponentType<HintEffect>& type) {
    type.Field("m_Child", &HintEffect::m_Child)
        .Field("m_HintFace", &HintEffect::m_HintFace)
        .Field("m_Scalable", &HintEffect::m_Scalable);
}

}  // namespace kubrin
