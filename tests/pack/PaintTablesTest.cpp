// The colouring core's paint tables on every shared model, packed as the
// shipped models are: each triangle's voxel and each voxel's vertex runs
// against what picking and filling computed from the mesh before the tables
// (the key of the triangle's positions and normal; the vertex indices of the
// voxel's triangles), and the hint search's grid shortcuts against casting
// every ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PackTestUtil.h"
#include "Packer.h"
#include "core/VoxelGame.h"
#include "core/VoxelScene.h"
#include "engine/io/Bundle.h"
#include "engine/platform/Paths.h"
#include "engine/render/MeshFilter.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"

namespace kubrin::pack::test {
namespace {

namespace fs = std::filesystem;

// Packs each shared .vox model, loads it into a fresh game scene and compares the game's
// precomputed tables with the same answers worked out the slow way. SetUp collects the sources and
// makes a temporary folder, Open packs one source and resets the game on it, and the tests then
// read the game's mesh, voxels and grid directly. Open replaces the scene, so references into the
// game hold only until the next call. TearDown drops the scene before it deletes the folder.
class SharedModels : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path dir = SharedVoxDir();
        std::error_code ec;
        // With an error code, a missing folder gives an empty loop instead of an exception, and
        // the test is then skipped.
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".vox") sources.push_back(e.path());
        if (sources.empty()) GTEST_SKIP() << "shared fixtures not present at " << dir;
        // Directory order is unspecified; sorting makes the models run in the same order each
        // time.
        std::sort(sources.begin(), sources.end());
        std::string pattern = (fs::temp_directory_path() / "kubrin-paint-tables-XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX in place, so pattern holds the real path
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp = pattern;
        Paths::Set(temp, temp / "cache");
    }
    void TearDown() override {
        scene.reset();
        std::error_code ec;
        // After a skip in SetUp the path is still empty, and there is no folder to remove.
        if (!temp.empty()) fs::remove_all(temp, ec);
    }

    // A fresh scene with the fixture's model reset in it, or null.
    Node* Open(const fs::path& source) {
        scene.reset();
        scene.emplace();
        Screen::SetSize(1080, 1920);
        scene->camera->GetNode().SetLocalPosition({0, 0, -100});
        scene->camera->SetFarClipPlane(1000);
        PackOptions options;
        options.outDir = temp / "bundles";
        // One id serves all the fixtures, so the template entry's path does not depend on the file
        // name, and each model is packed and loaded before the next takes its place.
        options.id = "9200.fixture";
        const PackSummary summary = Packer(options).PackFile(source);
        if (!summary.ok) {
            // ASSERT macros need a function that returns void. ADD_FAILURE records the failure,
            // and the null result lets the caller go on to the next model.
            ADD_FAILURE() << source.filename() << ": " << summary.error;
            return nullptr;
        }
        std::string error;
        const auto bundle = Bundle::Open(summary.bundle, &error);
        // A failed Open also leaves made null, so the one check below covers both steps, with
        // error set by whichever failed.
        const auto made = bundle ? bundle->LoadTemplate(ModelTemplateEntry(summary.id), &error) : nullptr;
        if (!made) {
            ADD_FAILURE() << source.filename() << ": " << error;
            return nullptr;
        }
        Node* model = made->Instantiate(scene->target);
        scene->game->ResetGame(model, scene->target, nullptr);
        return model;
    }

    Log::Capture quiet;
    std::vector<fs::path> sources;
    fs::path temp;
    std::optional<kubrin::test::VoxelScene<VoxelGame>> scene;
};

TEST_F(SharedModels, TrianglesAndVertexRunsMatchTheMeshOfEveryVoxel) {
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        if (Open(source) == nullptr) continue;
        const VoxelGame& game = *scene->game;
        const auto vertices = game.mMesh->Vertices();
        const auto normals = game.mMesh->Normals();
        const auto triangles = game.mMesh->Triangles();
        // Three indices make one triangle. The sizes must agree before the loop uses t for both
        // arrays.
        ASSERT_EQ(game.mTriangleVoxels.size(), triangles.size() / 3);
        size_t mismatched = 0;
        for (size_t t = 0; t < game.mTriangleVoxels.size(); ++t) {
            const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
            // The key comes from the three corner positions and the normal of the first corner;
            // looking it up in the voxel map gives the voxel the table should name.
            const int32_t key = Voxel::GetVoxelHash(vertices[i0], vertices[i1], vertices[i2], normals[i0]);
            if (game.mTriangleVoxels[t] != game.mVoxelMap.Find(key)) ++mismatched;
        }
        EXPECT_EQ(mismatched, 0u) << "triangles whose table entry is not the voxel of their key";

        size_t wrongRuns = 0, runs = 0;
        for (const Voxel& voxel : game.mVoxels) {
            std::set<uint32_t> expected;
            // Each i is the position of a triangle's first index in the index array, so i, i + 1
            // and i + 2 are its corners. The set keeps a vertex shared by two triangles once.
            for (int32_t i : voxel.GetTriangleIndex3s())
                for (int k = 0; k < 3; ++k) expected.insert(triangles[static_cast<size_t>(i + k)]);
            std::set<uint32_t> written;
            size_t writes = 0;
            for (const VertexRange& run : voxel.mVertexRanges.Ranges()) {
                for (uint32_t v = run.first; v < run.first + run.count; ++v) written.insert(v);
                writes += run.count;
                ++runs;
            }
            // The set alone would hide overlapping runs. Runs 0..3 and 2..5 write 8 vertices but
            // leave 6 in the set, so the sizes differ and the voxel counts as wrong.
            if (written != expected || written.size() != writes) ++wrongRuns;
        }
        EXPECT_EQ(wrongRuns, 0u) << "voxels whose runs are not the vertices of their triangles";
        EXPECT_EQ(runs, game.mVoxels.size()) << "the packer gives each voxel one run of vertices";
    }
}

TEST_F(SharedModels, HintGridShortcutsGiveTheViewsThatCastingEveryRayGives) {
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        if (Open(source) == nullptr) continue;
        VoxelGame& game = *scene->game;
        const Node& eye = scene->camera->GetNode();
        const Ray ray(eye.Position(), eye.Forward());
        const float scale = scene->trackball->MaxScale() * 0.5f;
        const size_t count = game.mVoxels.size();
        // Views of a spread of voxels, without the grid and with it.
        auto views = [&](HintResult& r, const Voxel& voxel, std::vector<std::array<float, 4>>& out) {
            MeshTriangles t;
            MeshVertices p;
            MeshNormals n;
            // Six pitches from -85 to 85 and eight yaws make 48 views per voxel, each starting
            // from a reset result.
            for (int pitch = -85; pitch <= 85; pitch += 34)
                for (int yaw = 0; yaw < 360; yaw += 45) {
                    r.Reset(*game.mVoxelObject.Get(), &voxel);
                    game.CheckHintInRotation(voxel, ray, static_cast<float>(pitch), static_cast<float>(yaw), scale, r,
                                             t, p, n);
                    // The number of collision tests is recorded as well, so a shortcut must
                    // reproduce the count and not only the visible areas.
                    out.push_back({static_cast<float>(r.maxVisibleRayInFace), r.maxVisibleProjectionArea,
                                   r.totalVisibleProjectionArea, static_cast<float>(r.collisionTestCount)});
                }
        };
        // The step samples about 24 voxels: 191 voxels give a step of 7 and 28 samples. Below 24
        // the division gives 0, and max keeps the loop moving.
        for (size_t i = 0; i < count; i += std::max<size_t>(1, count / 24)) {
            const Voxel& voxel = game.mVoxels[i];
            HintResult r;
            std::vector<std::array<float, 4>> cast, shortcut;
            // The round before left a built grid behind, so it is cleared again for the views that
            // cast every ray.
            game.mHintGrid = HintGrid{};
            views(r, voxel, cast);
            game.mHintGrid.Update(game);
            // Without a usable grid the second pass would not exercise the shortcuts, and the
            // comparison would prove nothing.
            ASSERT_TRUE(game.mHintGrid.Usable()) << "a packed shell is closed";
            views(r, voxel, shortcut);
            EXPECT_EQ(cast, shortcut) << "voxel " << i;
        }
    }
}

}  // namespace
}  // namespace kubrin::pack::test
