/*
 * Ties four component types to text names: each Describe binds value names to a setter or data
 * member, and RegisterSceneComponents enters the types in the registry.
 */
#include "engine/SceneComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/FrameAnimation.h"
#include "engine/MeshCollider.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"

namespace kubrin {

void MeshFilter::Describe(ComponentType<MeshFilter>& type) { type.Property("mesh", &MeshFilter::SetSharedMesh); }

void MeshRenderer::Describe(ComponentType<MeshRenderer>& type) {
    // Two separate setters, so neither name is an alias of the other.
    type.Property("materials", &MeshRenderer::SetSharedMaterials).Property("material", &MeshRenderer::SetSharedMaterial);
}

void MeshCollider::Describe(ComponentType<MeshCollider>& type) { type.Property("mesh", &MeshCollider::SetSharedMesh); }

void FrameAnimation::Describe(ComponentType<FrameAnimation>& type) {
    // Bound straight to the data members, with no setter to react to a change.
    type.Field("m_FrameRate", &FrameAnimation::m_FrameRate).Field("m_Loop", &FrameAnimation::m_Loop);
}

// The names are literals, so renaming a class leaves its registered name unchanged.
void RegisterSceneComponents() {
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<FrameAnimation>("FrameAnimation");
}

}  // namespace kubrin
