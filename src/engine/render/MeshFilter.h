#pragma once
// MeshFilter: the mesh a node shows (drawn by the MeshRenderer next to it).
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace kubrin {

template <class T>
class ComponentType;

class MeshFilter : public Component {
public:
    static void Describe(ComponentType<MeshFilter>& type);   // "mesh" (SceneComponents.cpp)

    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mMesh(std::move(mesh)) {}

    const std::shared_ptr<Mesh>& SharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mMesh;
};

}  // namespace kubrin
