#pragma once
// A colouring scene for tests: an orthographic camera looking along +z at a
// target node, a model node (mesh, material with its palette texture) under
// it, a trackball, and a VoxelGameBase (or a subclass) wired to them, driven
// by the real frame loop and injected touches.
#include <memory>
#include <string>
#include <vector>

#include "core/Trackball.h"
#include "core/VoxelGameBase.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "CubeMesh.h"
#include "TrackballHarness.h"

namespace kubrin::test {

inline std::shared_ptr<Mesh> MakeMesh(const CubeMesh& cubes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(cubes.vertices);
    mesh->SetNormals(cubes.normals);
    mesh->SetUVs(0, cubes.uvs);
    mesh->SetTriangles(cubes.triangles, IndexFormat::UInt32);
    return mesh;
}

inline std::shared_ptr<Texture2D> MakePalette(const CubeMesh& cubes) {
    const PaletteImage image = cubes.Palette();
    auto texture = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32, false);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) texture->SetPixel(x, y, image.getPixel(x, y));
    texture->Apply();
    return texture;
}

// A wall of columns x rows voxels facing the camera (their mesh +z faces,
// which the model's half turn about y points at the camera), colour by column.
inline CubeMesh Wall(int columns, int rows, int colours) {
    CubeMesh mesh(colours);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) mesh.AddFace({x + 0.5f, y + 0.5f, 0.5f}, 5, x % colours);
    return mesh;
}

template <class Game = VoxelGameBase>
class VoxelScene {
public:
    VoxelScene() {
        Screen::Reset();   // 540 x 960
        AppUtils::SetHost(&host);
        Scene& scene = frames.GetScene();
        Node* cameraNode = scene.CreateNode("Camera");
        cameraNode->SetLocalPosition({0, 0, -10});
        camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
        target = scene.CreateNode("target");
        trackball = scene.CreateNode("trackball")->AddComponent<Trackball>();
        Node* gameNode = scene.CreateNode("game");
        gameNode->SetActive(false);   // scene values first, then creation
        game = gameNode->AddComponent<Game>();
        game->m_Camera = camera;
        game->m_Trackball = trackball;
        game->m_NumbersAtlas = std::make_shared<Texture2D>(8, 4, TextureFormat::RGBA32, false);
        gameNode->SetActive(true);
    }
    ~VoxelScene() { AppUtils::SetHost(nullptr); }

    // A model node under the target, without a collider (the reset adds one).
    Node* AddModel(const CubeMesh& cubes, const std::string& name = "model") {
        Node* node = frames.GetScene().CreateNode(name, target);
        mesh = MakeMesh(cubes);
        node->AddComponent<MeshFilter>(mesh);
        auto material = std::make_shared<Material>();
        material->SetTexture("_MainTex", MakePalette(cubes));
        node->AddComponent<MeshRenderer>(material);
        return node;
    }
    Node* Reset(const CubeMesh& cubes) {
        Node* node = AddModel(cubes);
        game->ResetGame(node, target);
        return node;
    }

    // Where the centre of face `face` of a voxel shows on screen.
    Vector3 ScreenPointOf(const Voxel& voxel, int face = 5) const {
        const Vector3 local = voxel.Origin + Voxel::Normals[face] * 0.5f;
        const Vector3 world = game->mVoxelObject->LocalToWorldMatrix().MultiplyPoint(local);
        const Vector3 screen = camera->WorldToScreenPoint(world);
        return Vector3(screen.x, screen.y, 0);
    }

    void Tap(Vector3 p) {
        FrameHarness::Down(1, p);
        frames.Step();
        FrameHarness::Up(1, p);
        frames.Step();   // the tap
        frames.Step();   // touch end
    }

    RecordingHost host;
    FrameHarness frames;
    Camera* camera = nullptr;
    Node* target = nullptr;
    Trackball* trackball = nullptr;
    Game* game = nullptr;
    std::shared_ptr<Mesh> mesh;
};

}  // namespace kubrin::test
