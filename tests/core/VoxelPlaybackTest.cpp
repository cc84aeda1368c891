/*
 * Replays fill sequences on small cube models and checks the mesh that grows from them, through
 * the replay's counters and by reading the mesh back. A scene is built from a CubeMesh, usually
 * started with an order of voxel indexes, then driven directly with AdvanceTo or by frames with a
 * chosen time step. The tests go from keys and shared or reused slots, through the room reserved
 * at the start, to timing, turning and the end of a replay. Positions in the built mesh are
 * doubled, so its node has half the model's scale until the model's own mesh takes over.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ReplayScene.h"
#include "core/MathUtil.h"
#include "core/Voxel.h"
#include "core/VoxelPlayback.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Log.h"

namespace kubrin {
namespace {

using test::CubeMesh;
using test::ReplayScene;

// What the built mesh holds, read back from the mesh itself.
struct MeshSummary {
    int triangles = 0;                      // non-degenerate
    std::array<int, 6> perFace{};           // triangles by face direction of their normal
    std::set<uint32_t> vertices;            // slots the triangles use
    int slotsWithTriangles = 0;             // highest used triangle slot + 1
    bool outwardWinding = true;             // every front face points along its normal
};

// Walks the triangle slots in ascending order, so the last one in use sets slotsWithTriangles. The
// normal of the first corner stands for the whole triangle, which works because vertices are keyed
// by face direction and not shared around an edge.
MeshSummary Summarize(const Mesh& mesh) {
    MeshSummary s;
    const auto indices = mesh.Triangles();
    const auto positions = mesh.Vertices();
    const auto normals = mesh.Normals();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // A freed slot has its three indices set to 0, so three equal indices mark a slot without
        // a triangle.
        if (a == b && b == c) continue;
        ++s.triangles;
        s.slotsWithTriangles = static_cast<int>(t / 3) + 1;
        const int face = Voxel::GetNormalIndex(normals[a]);
        if (face >= 0) ++s.perFace[static_cast<size_t>(face)];
        s.vertices.insert({a, b, c});
        const Vector3 front = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (Vector3::Dot(front, normals[a]) <= 0.0f) s.outwardWinding = false;
    }
    return s;
}

CubeMesh TwoCubes(int colourA, int colourB) {
    CubeMesh mesh(2);
    // The packer leaves out the faces between them; the replay does the same on its own.
    mesh.AddCube({0.5f, 0.5f, 0.5f}, colourA, 0x3F & ~(1 << 1));
    mesh.AddCube({1.5f, 0.5f, 0.5f}, colourB, 0x3F & ~(1 << 0));
    return mesh;
}

TEST(VoxelPlaybackKeys, PackDoubledCoordinatesAndFaceIndex) {
    struct Case {
        Vector3 point;
        int32_t key;
    };
    // A coordinate is rounded and moved up by 256 so that -256 to 255 fits 9 bits: (1, 2, -3)
    // packs 257, 258 and 253, while 2.5, -0.5 and 3.5 round to 2, 0 and 4. The vertex key adds 3
    // bits below for the six faces, 27 + 3 = 30 bits in total, which fit an int32_t.
    const Case cases[] = {
        {{0, 0, 0}, (256 << 18) | (256 << 9) | 256},
        {{1, 2, -3}, (257 << 18) | (258 << 9) | 253},
        {{-256, 255, 0}, (0 << 18) | (511 << 9) | 256},
        {{2.5f, -0.5f, 3.5f}, (258 << 18) | (256 << 9) | 260},   // ties to even
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoxelPlayback::CubeHash(c.point), c.key) << c.point.x << "," << c.point.y << "," << c.point.z;
        for (int face = 0; face < Voxel::Faces; ++face)
            EXPECT_EQ(VoxelPlayback::VerticeHash(c.point, Voxel::Normals[face]), (c.key << 3) | face);
    }
}

TEST(VoxelPlaybackBuild, TouchingCubesOfOneColourShareCornersOfCoplanarFaces) {
    for (bool reversed : {false, true}) {
        ReplayScene scene(TwoCubes(0, 0));
        scene.Start(reversed ? std::vector<uint16_t>{1, 0} : std::vector<uint16_t>{0, 1});
        scene.playback->AdvanceTo(2);

        const MeshSummary s = Summarize(*scene.ShownMesh());
        EXPECT_EQ(s.triangles, 20) << "10 faces: the touching pair is gone";
        // The two x directions have one end cap each, 2 triangles; the other four have a quad from
        // each cube, 4 triangles. That makes 2 x 2 + 4 x 4 = 20.
        EXPECT_EQ(s.perFace, (std::array<int, 6>{2, 2, 4, 4, 4, 4}));
        // Four side directions with two quads meeting along an edge (6 corners
        // each) and the two end caps (4 each).
        EXPECT_EQ(s.vertices.size(), 4u * 6u + 2u * 4u);
        EXPECT_EQ(scene.playback->MeshVertexCount(), 32);
        EXPECT_EQ(scene.playback->MeshTriangleCount(), 20);
        EXPECT_TRUE(s.outwardWinding);
        // The two freed slots of the removed face were taken again before the list grew.
        EXPECT_EQ(s.slotsWithTriangles, 20);
        EXPECT_EQ(*s.vertices.rbegin(), 31u);
    }
}

TEST(VoxelPlaybackBuild, TouchingCubesOfTwoColoursKeepSeparateVertices) {
    ReplayScene scene(TwoCubes(0, 1));
    scene.Start();
    scene.playback->AdvanceTo(2);

    const MeshSummary s = Summarize(*scene.ShownMesh());
    EXPECT_EQ(s.triangles, 20);
    EXPECT_EQ(s.perFace, (std::array<int, 6>{2, 2, 4, 4, 4, 4}));
    // Ten faces with 4 corners each give 40. A vertex holds a single colour UV, so the corners
    // along the seam cannot be shared as they are between cubes of one colour.
    EXPECT_EQ(s.vertices.size(), 40u);
    // Each cube's vertices carry its own colour UV.
    const auto uvs = scene.ShownMesh()->UV(0);
    const auto positions = scene.ShownMesh()->Vertices();
    const CubeMesh colours(2);
    for (uint32_t v : s.vertices) {
        const bool inA = positions[v].x < 2.0f;   // doubled: cube A spans x 0..2, B 2..4
        const bool onSeam = positions[v].x == 2.0f;
        // At x = 2 the corners of both cubes coincide, and the position no longer tells which cube
        // a vertex belongs to.
        if (onSeam) continue;
        EXPECT_EQ(uvs[v], colours.ColourUV(inA ? 0 : 1));
    }
}

TEST(VoxelPlaybackBuild, FreedSlotsHoldZerosAndDegenerateTriangles) {
    ReplayScene scene(TwoCubes(0, 0));
    scene.Start();
    // Stopping after one voxel hands over a mesh with the whole first cube, so the face between
    // the cubes has to be taken out of it again in the second step.
    scene.playback->AdvanceTo(1);
    scene.playback->AdvanceTo(2);
    const Mesh& mesh = *scene.ShownMesh();
    const auto indices = mesh.Triangles();
    const auto positions = mesh.Vertices();
    const MeshSummary s = Summarize(mesh);
    for (size_t i = 3 * static_cast<size_t>(s.slotsWithTriangles); i < indices.size(); ++i) ASSERT_EQ(indices[i], 0u);
    for (size_t v = 32; v < positions.size(); ++v) ASSERT_EQ(positions[v], Vector3::Zero());
    // Room for 4 vertices per voxel, grown by half to 12, 18, 27 and 40 for
    // the 32 used; twice the model's triangles, which is enough.
    EXPECT_EQ(mesh.VertexCount(), 40);
    EXPECT_EQ(mesh.TriangleCount(), 2 * 20);
}

TEST(VoxelPlaybackBuild, IsolatedCubesGrowTheArraysByHalfAndSwitchTo32BitIndices) {
    // 3000 cubes with a gap between each: 24 vertices apiece, far past the
    // initial room of 4 per voxel and past 16-bit indices.
    CubeMesh mesh(3);
    int n = 0;
    // There are 15 x 15 x 14 = 3150 places, and n ends the filling at 3000. The step of 2 leaves
    // an empty cell between neighbours, so no face is dropped and no corner shared.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            for (int z = 0; z < 14 && n < 3000; ++z, ++n)
                mesh.AddCube({2.0f * x - 14.5f, 2.0f * y - 14.5f, 2.0f * z - 13.5f}, n % 3);
    ReplayScene scene(mesh);
    ASSERT_EQ(scene.voxels.size(), 3000u);
    scene.Start();
    // Checked before the first advance to show that the build itself makes the switch: 72000
    // vertices are more than the 65536 that 16-bit indices can address.
    EXPECT_EQ(scene.ShownMesh()->GetIndexFormat(), IndexFormat::UInt16);
    scene.playback->AdvanceTo(3000);

    const Mesh& built = *scene.ShownMesh();
    // 12000 -> 18000 -> 27000 -> 40500 -> 60750 -> 91125 for 72000 vertices.
    EXPECT_EQ(built.VertexCount(), 91125);
    EXPECT_EQ(built.GetIndexFormat(), IndexFormat::UInt32);
    const MeshSummary s = Summarize(built);
    EXPECT_EQ(s.triangles, 12 * 3000);
    EXPECT_EQ(s.vertices.size(), 24u * 3000u);
    EXPECT_TRUE(s.outwardWinding);
}

TEST(VoxelPlaybackBuild, ChangesAfterTheFirstHandOverReachTheMeshInPlace) {
    // Frame by frame the mesh takes only the changed slots; what it ends up
    // with must equal a rebuild handed over in one go.
    const CubeMesh ball = CubeMesh::Ball(6, 4);
    ReplayScene stepwise(ball), atOnce(ball);
    stepwise.Start();
    atOnce.Start();
    const int32_t total = stepwise.playback->VoxelCount();
    // Begins with 0, which hands over a mesh without cubes, so what follows arrives as changes to
    // it. The call after the loop is needed when the total is not a multiple of 7.
    for (int32_t end = 0; end <= total; end += 7) stepwise.playback->AdvanceTo(end);
    stepwise.playback->AdvanceTo(total);
    atOnce.playback->AdvanceTo(total);

    const Mesh& a = *stepwise.ShownMesh();
    const Mesh& b = *atOnce.ShownMesh();
    ASSERT_EQ(a.VertexCount(), b.VertexCount());
    ASSERT_EQ(a.TriangleCount(), b.TriangleCount());
    EXPECT_TRUE(std::equal(a.Triangles().begin(), a.Triangles().end(), b.Triangles().begin()));
    EXPECT_TRUE(std::equal(a.Vertices().begin(), a.Vertices().end(), b.Vertices().begin()));
    EXPECT_TRUE(std::equal(a.Normals().begin(), a.Normals().end(), b.Normals().begin()));
    EXPECT_TRUE(std::equal(a.UV(0).begin(), a.UV(0).end(), b.UV(0).begin()));
    EXPECT_TRUE(Summarize(a).outwardWinding);
}

// [SECTION] Room worked out at the start

// A fixed shuffle, so a fill order is far from the voxel list's.
std::vector<uint16_t> Shuffled(std::vector<uint16_t> order, uint32_t seed) {
    // Walks from the end and swaps entry i - 1 with one at or before it. The arithmetic wraps at
    // 32 bits, so a seed gives the same order on each run. The low 8 bits are dropped because they
    // repeat quickly in a generator of this kind.
    for (size_t i = order.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
    return order;
}

// Compares exactly, so the origin must be given at a cell's centre, such as (0.5, 0.5, 0.5). When
// nothing matches, the test is marked as failed but goes on with index 0.
size_t VoxelAt(const ReplayScene& scene, const Vector3& origin) {
    for (size_t i = 0; i < scene.voxels.size(); ++i)
        if (scene.voxels[i].Origin == origin) return i;
    ADD_FAILURE() << "no voxel at " << origin.x << "," << origin.y << "," << origin.z;
    return 0;
}

// A cube closed on five sides by cubes of other colours. Filled last, its
// open face comes first and briefly adds four vertices before the five
// touching pairs go: the busiest moment is inside that one voxel.
CubeMesh Pocket() {
    CubeMesh mesh(6);
    // The condition leaves the centre cell and its neighbours at +x, +y, -y, +z and -z, so -x is
    // the open side. The colour formula gives 2 for the centre and 5, 4, 0, 3 and 1 for those
    // neighbours: six different colours, so no corner is shared.
    mesh.AddSolid(
        2, [](int x, int y, int z) { return std::abs(x) + std::abs(y) + std::abs(z) <= 1 && x >= 0; },
        [](int x, int y, int z) { return 3 * x + 2 * y + z + 2; });
    return mesh;
}

CubeMesh Checkerboard() {
    CubeMesh mesh(2);
    // Makes 8 x 8 x 2 = 128 cubes. Adding 8 keeps the sum at 0 or above; without it an odd
    // negative sum would give colour -1.
    mesh.AddSolid(6, [](int x, int y, int z) { return x >= -4 && x < 4 && y >= -4 && y < 4 && z >= 0 && z < 2; },
                  [](int x, int y, int z) { return (x + y + z + 8) % 2; });
    return mesh;
}

TEST(VoxelPlaybackRoom, SlotsWorkedOutAtTheStartAreTheSlotsTheBuildUses) {
    struct Case {
        const char* name;
        CubeMesh mesh;
        std::function<std::vector<uint16_t>(const ReplayScene&)> order;
    };
    auto inOrder = [](const ReplayScene& scene) { return scene.InOrder(); };
    const Case cases[] = {
        {"pocket filled last", Pocket(),
         [](const ReplayScene& scene) {
             std::vector<uint16_t> order;
             const size_t centre = VoxelAt(scene, {0.5f, 0.5f, 0.5f});
             for (uint16_t i : scene.InOrder())
                 if (i != centre) order.push_back(i);
             order.push_back(static_cast<uint16_t>(centre));
             return order;
         }},
        {"two touching cubes, second first", TwoCubes(0, 0),
         [](const ReplayScene&) { return std::vector<uint16_t>{1, 0}; }},
        {"checkerboard slab, shuffled", Checkerboard(),
         [](const ReplayScene& scene) { return Shuffled(scene.InOrder(), 7); }},
        {"ball in list order", CubeMesh::Ball(6, 4), inOrder},
        {"ball shuffled", CubeMesh::Ball(6, 4), [](const ReplayScene& scene) { return Shuffled(scene.InOrder(), 11); }},
        {"every entry twice", CubeMesh::Ball(4, 3),
         [](const ReplayScene& scene) {
             // The sequence names each voxel twice in a mixed order, so the planning and the build
             // must agree on what a repeated entry does.
             std::vector<uint16_t> order = Shuffled(scene.InOrder(), 3), twice = order;
             twice.insert(twice.end(), order.begin(), order.end());
             return Shuffled(twice, 5);
         }},
    };
    for (const Case& c : cases) {
        ReplayScene scene(c.mesh);
        scene.Start(c.order(scene));
        VoxelPlayback& playback = *scene.playback;
        // Advancing to 0 hands over the mesh with its planned room before a voxel is added; the
        // sizes read here are compared with those at the end.
        playback.AdvanceTo(0);
        const Mesh& mesh = *scene.ShownMesh();
        const int vertexRoom = mesh.VertexCount(), triangleRoom = mesh.TriangleCount();
        for (int32_t end = 1; end <= playback.VoxelCount(); end += 3) playback.AdvanceTo(end);
        playback.AdvanceTo(playback.VoxelCount());

        EXPECT_EQ(playback.PlannedVertexSlots(), playback.UsedVertexSlots()) << c.name;
        EXPECT_EQ(playback.PlannedTriangleSlots(), playback.UsedTriangleSlots()) << c.name;
        EXPECT_EQ(mesh.VertexCount(), vertexRoom) << c.name << ": the arrays never grew";
        EXPECT_EQ(mesh.TriangleCount(), triangleRoom) << c.name;
        EXPECT_TRUE(Summarize(mesh).outwardWinding) << c.name;
    }
    // The pocket: 5 separate cubes (120 vertices), then the open face (124),
    // then five touching pairs removed (104).
    ReplayScene pocket(Pocket());
    pocket.Start(cases[0].order(pocket));
    pocket.playback->AdvanceTo(pocket.playback->VoxelCount());
    EXPECT_EQ(pocket.playback->UsedVertexSlots(), 124);
    EXPECT_EQ(pocket.playback->MeshVertexCount(), 104);
    // Triangles peak at the same moment: 5 x 12 = 60 for the separate cubes plus 2 for the open
    // face, before the touching faces go.
    EXPECT_EQ(pocket.playback->UsedTriangleSlots(), 62);
}

TEST(VoxelPlaybackRoom, AModelOffOneLatticeGrowsAsItPlaysToTheSameRoom) {
    // Two separate cubes: 48 vertices, room 8 -> 12 -> 18 -> 27 -> 40 -> 60.
    // Worked out, the room is there from the first frame; cubes that are not
    // all a whole number of cubes apart cannot be counted on one grid, and
    // the arrays grow.
    struct Case {
        const char* name;
        float offset;   // of the second cube from the first, on each axis
        bool planned;
        int roomAfterFirst;
    };
    // At an offset of 3.5 the second cube is half a cube off the first one's grid, so no plan is
    // made and PlannedVertexSlots is negative. The first cube's 24 vertices then grow the room to
    // 27, and the 48 of both to 60, which is the planned size.
    for (const Case c : {Case{"on one lattice", 4.0f, true, 60}, Case{"half a cube off", 3.5f, false, 27}}) {
        CubeMesh mesh(2);
        mesh.AddCube({0.5f, 0.5f, 0.5f}, 0);
        mesh.AddCube({0.5f + c.offset, 0.5f + c.offset, 0.5f + c.offset}, 1);
        ReplayScene scene(mesh);
        ASSERT_EQ(scene.voxels.size(), 2u) << c.name;
        scene.Start();
        EXPECT_EQ(scene.playback->PlannedVertexSlots() >= 0, c.planned) << c.name;
        scene.playback->AdvanceTo(1);
        EXPECT_EQ(scene.ShownMesh()->VertexCount(), c.roomAfterFirst) << c.name;
        scene.playback->AdvanceTo(2);
        const Mesh& built = *scene.ShownMesh();
        EXPECT_EQ(built.VertexCount(), 60) << c.name;
        const MeshSummary s = Summarize(built);
        EXPECT_EQ(s.triangles, 24) << c.name;
        EXPECT_EQ(s.vertices.size(), 48u) << c.name;
        EXPECT_TRUE(s.outwardWinding) << c.name;
    }
}

// [SECTION] Timing, turning and the end

CubeMesh Plate300() {
    CubeMesh mesh(2);
    mesh.AddSolid(30, [](int x, int y, int z) { return x >= 0 && x < 10 && y >= 0 && y < 30 && z == 0; },
                  [](int x, int, int) { return x % 2; });
    return mesh;
}

TEST(VoxelPlaybackTiming, FillsAModelInTenSecondsAndFrameTimesAboveAThirtiethDoNotSpeedItUp) {
    struct Case {
        float dt;
        int framesToFinish;   // 300 voxels at 30 per second of replay time
    };
    // A frame counts as at most a thirtieth of a second, or one voxel. Uncapped, a step of 0.1
    // would fill 3 voxels a frame and finish after about 100 frames, and 0.5 would fill 15 and
    // need about 20.
    for (const Case c : {Case{1.0f / 30.0f, 301}, Case{0.1f, 301}, Case{0.5f, 301}}) {
        ReplayScene scene(Plate300());
        ASSERT_EQ(scene.voxels.size(), 300u);
        int completed = 0;
        scene.playback->SetOnPlaybackCompleted([&] { ++completed; });
        scene.Start();
        int frames = 0;
        while (completed == 0 && frames < 1000) {
            scene.Step(c.dt);
            ++frames;
            if (frames == 151) {
                // Five seconds of replay: half the model.
                EXPECT_NEAR(scene.playback->CurrentVoxel(), 150, 1) << "dt " << c.dt;
            }
        }
        // The first frame only starts the clock; 300 more make ten seconds (one
        // frame of float rounding allowed).
        EXPECT_NEAR(frames, c.framesToFinish, 1) << "dt " << c.dt;
        EXPECT_EQ(completed, 1);
        scene.Steps(10, c.dt);
        EXPECT_EQ(completed, 1) << "raised once";
    }
}

TEST(VoxelPlaybackTiming, CompletionSwapsInTheModelMeshAtTheModelScale) {
    ReplayScene scene(Plate300());
    bool completed = false;
    scene.playback->SetOnPlaybackCompleted([&] { completed = true; });
    scene.Start();
    EXPECT_EQ(scene.meshNode->LocalScale(), scene.model->LocalScale() * 0.5f);
    EXPECT_EQ(scene.meshNode->LocalPosition(), scene.model->LocalPosition());
    const auto cubeSide = [&] { return scene.meshNode->GetComponent<MeshRenderer>()->SharedMaterial()->GetFloat("_VoxelSize"); };
    EXPECT_FLOAT_EQ(cubeSide(), 2.0f) << "the replay's cubes are of side 2, their edges drawn there";
    // Holding the mesh here lets the test look at it after the renderer has gone over to the
    // model's mesh.
    auto built = scene.ShownMesh();
    ASSERT_NE(built, scene.modelMesh);
    scene.Step(0.0f);
    scene.Step(0.1f);   // counts as a thirtieth: one voxel
    EXPECT_EQ(scene.playback->CurrentVoxel(), 1);
    EXPECT_EQ(Summarize(*built).triangles, 12);
    EXPECT_TRUE(scene.playback->IsBuilding());

    while (!completed) scene.Step(1.0f / 30.0f);
    EXPECT_EQ(scene.ShownMesh(), scene.modelMesh);
    EXPECT_EQ(scene.playback->CurrentMesh(), scene.modelMesh);
    EXPECT_EQ(scene.meshNode->LocalScale(), scene.model->LocalScale());
    EXPECT_FLOAT_EQ(cubeSide(), 1.0f) << "the model's own cubes";
    EXPECT_FALSE(scene.playback->IsBuilding());
    EXPECT_EQ(built->VertexCount(), 0) << "the built mesh is emptied";
}

TEST(VoxelPlaybackTiming, TurnsOnceEveryTenSecondsExceptWhileTouched) {
    ReplayScene scene(Plate300());
    scene.Start();
    const float yaw0 = scene.trackball->Yaw();
    scene.Step(0.1f);
    EXPECT_FLOAT_EQ(scene.trackball->Yaw(), yaw0) << "no turn in the first frame";
    scene.Steps(30, 1.0f / 30.0f);
    // One turn in ten seconds is 36 degrees a second, and 30 frames make one second. The ten
    // frames of 0.2 below are capped and add 10 / 30 x 36 = 12 degrees, giving 48.
    EXPECT_NEAR(MathUtil::ReduceAngle(scene.trackball->Yaw() - yaw0), 36.0f, 0.01f);
    scene.Steps(10, 0.2f);   // each frame counts as a thirtieth
    EXPECT_NEAR(MathUtil::ReduceAngle(scene.trackball->Yaw() - yaw0), 48.0f, 0.01f);

    // A finger held on the replay pauses the turn; the fill goes on.
    Input::Reset();
    scene.GetEngine().OnSampleInput().Add([] { Input::Sample(); });
    Input::InjectTouch(PointerAction::Down, 0, Vector2(100, 100));
    scene.Step(1.0f / 30.0f);
    const float held = scene.trackball->Yaw();
    const int32_t filled = scene.playback->CurrentVoxel();
    scene.Steps(15, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(scene.trackball->Yaw(), held);
    EXPECT_NEAR(scene.playback->CurrentVoxel() - filled, 15, 1);
    Input::InjectTouch(PointerAction::Up, 0, Vector2(100, 100));
    // Two frames pass first so that the lifted finger has been handled; three more then turn 3 x
    // 1.2 = 3.6 degrees.
    scene.Steps(2, 1.0f / 30.0f);
    const float released = scene.trackball->Yaw();
    scene.Steps(3, 1.0f / 30.0f);
    EXPECT_NEAR(MathUtil::ReduceAngle(scene.trackball->Yaw() - released), 3.6f, 0.01f) << "turning again";
    Input::Reset();
}

TEST(VoxelPlaybackTiming, ASequencePastTheVoxelLimitFailsOnTheFirstFrame) {
    ReplayScene scene(TwoCubes(0, 1));
    // One entry over the limit. The remainder by 2 keeps the entries valid indexes of the two
    // cubes, so only the length is wrong.
    std::vector<uint16_t> sequence(65537);
    for (size_t i = 0; i < sequence.size(); ++i) sequence[i] = static_cast<uint16_t>(i % 2);
    scene.Start(std::move(sequence));
    Log::Capture log;
    scene.Step(1.0f / 30.0f);
    EXPECT_TRUE(log.Contains("voxelCount=65537 > 65536")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_TRUE(scene.playback->Stopped());
    EXPECT_EQ(scene.playback->CurrentVoxel(), 0);
    log.Clear();
    scene.Steps(3, 1.0f / 30.0f);
    EXPECT_FALSE(log.Contains("voxelCount=")) << "reported once";
}

TEST(VoxelPlaybackEnd, ShowPlaybackEndShowsTheFinishedModelAtOnceAndKeepsTurning) {
    ReplayScene scene(Plate300());
    int completed = 0;
    scene.playback->SetOnPlaybackCompleted([&] { ++completed; });
    scene.playback->ShowPlaybackEnd(scene.model, scene.gameTrackball);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(scene.replayNode->ActiveSelf());
    EXPECT_EQ(scene.ShownMesh(), scene.modelMesh);
    EXPECT_EQ(scene.meshNode->LocalScale(), scene.model->LocalScale());
    EXPECT_FLOAT_EQ(scene.meshNode->GetComponent<MeshRenderer>()->SharedMaterial()->GetFloat("_VoxelSize"), 1.0f);
    EXPECT_TRUE(scene.playback->Stopped());
    EXPECT_FLOAT_EQ(scene.trackball->MaxScale(), 3.5f) << "settings copied from the game's trackball";

    const float yaw0 = scene.trackball->Yaw();
    scene.Steps(30, 1.0f / 30.0f);
    // The tolerance of 1.3 degrees is just over one frame's turn, 36 / 30 = 1.2, so the check
    // holds whether or not the first frame turns.
    EXPECT_NEAR(MathUtil::ReduceAngle(scene.trackball->Yaw() - yaw0), 36.0f, 1.3f);
    EXPECT_EQ(completed, 1);

    scene.playback->Stop();
    EXPECT_FALSE(scene.replayNode->ActiveSelf());
}

TEST(VoxelPlaybackEnd, StopFreezesTheReplayAndDestroyingEmptiesTheBuiltMesh) {
    ReplayScene scene(Plate300());
    scene.Start();
    scene.Steps(30, 1.0f / 30.0f);
    const int32_t filled = scene.playback->CurrentVoxel();
    EXPECT_GT(filled, 0);
    scene.playback->Stop();
    scene.replayNode->SetActive(true);   // shown again, but no longer advancing
    scene.Steps(30, 1.0f / 30.0f);
    EXPECT_EQ(scene.playback->CurrentVoxel(), filled);

    auto built = scene.ShownMesh();
    // The mesh is still held by the local pointer, so finding it empty shows that the replay
    // clears what it built and does not merely let go of it.
    DestroyImmediate(scene.playback);
    EXPECT_EQ(built->VertexCount(), 0);
    EXPECT_EQ(scene.ShownMesh(), nullptr);
}

TEST(VoxelPlaybackEnd, WhatAFinishedReplayBuiltIsFreedWhenItStopsOrStartsAgain) {
    for (bool restart : {false, true}) {
        ReplayScene scene(Plate300());
        scene.Start();
        // A weak pointer, since a shared one would itself keep the mesh alive and the test could
        // not see it freed.
        std::weak_ptr<Mesh> built = scene.ShownMesh();
        while (scene.playback->IsBuilding()) scene.Step(1.0f / 30.0f);
        scene.Steps(30, 1.0f / 30.0f);
        ASSERT_FALSE(built.expired()) << "kept while the finished model turns";
        if (restart)
            scene.Start();
        else
            scene.playback->Stop();
        EXPECT_TRUE(built.expired()) << (restart ? "started again" : "stopped");
    }
}

TEST(VoxelPlaybackEnd, AnEmptySequenceCompletesOnTheFirstFrame) {
    ReplayScene scene(TwoCubes(0, 1));
    int completed = 0;
    scene.playback->SetOnPlaybackCompleted([&] { ++completed; });
    // The order is explicitly empty, whereas Start() without an argument fills the whole model in
    // the other tests. Completion still waits for the first frame.
    scene.Start({});
    scene.Step(1.0f / 30.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scene.ShownMesh(), scene.modelMesh);
}

TEST(VoxelPlaybackEnd, AModelPastTheKeyRangeIsShownFinishedInstead) {
    CubeMesh mesh(1);
    mesh.AddCube({0.5f, 0.5f, 0.5f}, 0);
    // The cube spans x from 127 to 128, doubled 254 to 256. Moved up by 256, the far corner
    // becomes 512, one more than 9 bits can hold, so no key can be made for it.
    mesh.AddCube({127.5f, 0.5f, 0.5f}, 0);   // doubled corner at 256
    ReplayScene scene(mesh);
    int completed = 0;
    scene.playback->SetOnPlaybackCompleted([&] { ++completed; });
    Log::Capture log;
    scene.Start();
    // No frame has been stepped: the range is checked within Start, unlike the sequence length,
    // which is reported in the first frame.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains("range"));
    EXPECT_EQ(scene.ShownMesh(), scene.modelMesh);
}

}  // namespace
}  // namespace kubrin
