/*
 * Ties the keys used in node templates to the engine's scene components. Each Describe fills a
 * ComponentType with pairs of a key and a setter, a data member or a custom reader, and
 * RegisterSceneComponents enters the classes in ComponentRegistry under their template type names.
 * The strings are thus part of the template format: changing one breaks templates that use it,
 * while a C++ setter can be renamed freely.
 */
#include "engine/scene/SceneComponents.h"

#include <nlohmann/json.hpp>

#include "engine/physics/MeshCollider.h"
#include "engine/render/Backdrop.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FrameAnimation.h"

namespace kubrin {

void MeshFilter::Describe(ComponentType<MeshFilter>& type) { type.Property("mesh", &MeshFilter::SetSharedMesh); }

void MeshRenderer::Describe(ComponentType<MeshRenderer>& type) {
    type.Property("materials", &MeshRenderer::SetSharedMaterials).Property("material", &MeshRenderer::SetSharedMaterial);
}

void MeshCollider::Describe(ComponentType<MeshCollider>& type) { type.Property("mesh", &MeshCollider::SetSharedMesh); }

// Field binds the data member itself, so no setter sees the value, unlike the Property entries of
// the other components.
void FrameAnimation::Describe(ComponentType<FrameAnimation>& type) {
    type.Field("m_FrameRate", &FrameAnimation::m_FrameRate).Field("m_Loop", &FrameAnimation::m_Loop);
}

void Camera::Describe(ComponentType<Camera>& type) {
    type.Property("orthographic", &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::SetFieldOfView)
        .Property("nearClipPlane", &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::SetFarClipPlane)
        .Property("backgroundColor", &Camera::SetBackgroundColor)
        .Property("depth", &Camera::SetDepth)
        .Property("cullingMask", &Camera::SetCullingMask)
        .Custom("clearFlags", [](Camera& self, const nlohmann::json& v, TemplateBinder& b) {
            static const std::vector<std::string_view> names = {"Skybox", "SolidColor", "Depth", "Nothing"};
            int index = 0;
            // The enum value is one above the list position, so the order of the names matters:
            // "Depth" at position 2 becomes value 3. On failure the camera keeps its flags.
            if (field::ReadEnumIndex(v, names, index)) self.SetClearFlags(static_cast<CameraClearFlags>(index + 1));
            else b.Problem("clearFlags is one of Skybox, SolidColor, Depth, Nothing");
        });
}

void RegisterSceneComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Backdrop>("Backdrop");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<FrameAnimation>("FrameAnimation");
}

}  // namespace kubrin
