/*
 * Turns a cube mesh into voxels and wires them to a playback component that tests drive by hand.
 * The constructor decomposes the source, puts the same geometry on a model node, and builds the
 * replay's own trackball, target and mesh nodes beside it. Start hands the voxels, a fill order,
 * the model and the game's trackball to the playback; Step then moves the clock and the engine
 * together. Input is static state, so it is reset at both ends of the scene's life.
 */
#pragma once
// A replay set up as the game screen sets it up: a model node carrying a
// voxel mesh (from a CubeMesh), a replay node with its trackball, the target
// node it turns and the mesh node under it, all in a real engine on a manual
// real-time clock.
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "CubeMesh.h"
#include "core/Trackball.h"
#include "core/VoxelBuilder.h"
#include "core/VoxelPlayback.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin::test {

class ReplayScene {
public:
    explicit ReplayScene(const CubeMesh& source) : mEngine({.realtime = mReal.Source()}) {
        Input::Reset();
        Input::SetOverUIQuery({});
        mEngine.OnSampleInput().Add([] { Input::Sample(); });
        VoxelDecomposition out;
        VoxelBuilder::Decompose(source.Arrays(), source.Palette(), 4, 8, out);
        std::vector<std::vector<int32_t>> byPalette;
        std::vector<int32_t> rest;
        voxels = std::move(out.voxels);
        // Palettes are numbered from 1, so one list more than the number of colours is needed: 3
        // colours take 4 lists, and list 0 stays empty.
        VoxelBuilder::ListByPalette(voxels, static_cast<int32_t>(out.paletteUVs.size()) + 1, byPalette, rest);

        modelMesh = std::make_shared<Mesh>();
        modelMesh->SetVertices(source.vertices);
        modelMesh->SetNormals(source.normals);
        modelMesh->SetUVs(0, source.uvs);
        modelMesh->SetTriangles(source.triangles, IndexFormat::UInt32);

        Scene& scene = mEngine.GetScene();
        Node* gameTarget = scene.CreateNode("GameTarget");
        model = gameTarget->CreateChild("Model");
        model->AddComponent<MeshFilter>(modelMesh);
        model->AddComponent<MeshRenderer>(std::make_shared<Material>());
        model->SetLocalPosition(Vector3(0.25f, -0.5f, 1.0f));
        model->SetLocalScale(Vector3(0.2f, 0.2f, 0.2f));
        gameTrackball = gameTarget->AddComponent<Trackball>();
        gameTrackball->SetMaxScale(3.5f);

        replayNode = scene.CreateNode("Playback");
        target = replayNode->CreateChild("Target");
        meshNode = target->CreateChild("Mesh");
        trackball = replayNode->AddComponent<Trackball>();
        playback = replayNode->AddComponent<VoxelPlayback>();
        playback->m_Trackball = trackball;
        playback->m_TargetTransform = target;
        playback->m_MeshTransform = meshNode;
        replayNode->SetActive(false);
    }

    ~ReplayScene() { Input::Reset(); }
    // The node pointers of a copy would still lead into the first scene's engine.
    ReplayScene(const ReplayScene&) = delete;
    ReplayScene& operator=(const ReplayScene&) = delete;

    // Fill order 0, 1, 2, ... over every voxel.
    std::vector<uint16_t> InOrder() const {
        std::vector<uint16_t> order(voxels.size());
        // Indices are 16 bits wide, so the order holds for up to 65536 voxels; beyond that the
        // count would wrap to 0.
        std::iota(order.begin(), order.end(), uint16_t(0));
        return order;
    }
    void Start(std::vector<uint16_t> sequence) { playback->StartPlayback(voxels, std::move(sequence), model, gameTrackball); }
    void Start() { Start(InOrder()); }

    void Step(float dt) {
        // Real time moves first, so that the frame run by the engine already sees the new time.
        mReal.Advance(dt);
        mEngine.Step(dt);
    }
    void Steps(int count, float dt) {
        for (int i = 0; i < count; ++i) Step(dt);
    }

    // The constructor puts no MeshFilter on the mesh node, so one must have been added before this
    // is called.
    std::shared_ptr<Mesh> ShownMesh() const { return meshNode->GetComponent<MeshFilter>()->SharedMesh(); }

    Engine& GetEngine() { return mEngine; }

    std::vector<Voxel> voxels;
    std::shared_ptr<Mesh> modelMesh;
    Node* model = nullptr;
    Trackball* gameTrackball = nullptr;
    Node* replayNode = nullptr;
    Node* target = nullptr;
    Node* meshNode = nullptr;
    Trackball* trackball = nullptr;
    VoxelPlayback* playback = nullptr;

private:
    // Declared before mEngine because members are built in this order and the engine's initializer
    // takes its time source from this clock.
    ManualClock mReal{5.0};
    Engine mEngine;
};

}  // namespace kubrin::test
