// The .vox reader: both file forms, the scene graph with transforms, layers
// and frames, the default palette, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

#include "PackTestUtil.h"
#include "VoxFileWriter.h"
#include "VoxReader.h"

namespace kubrin::pack {
namespace {

using test::VoxFileWriter;
using Cell = std::tuple<int, int, int, Rgb>;

// Sorting makes the result independent of the order in which the scene graph is walked.
// Coordinates can be negative here, since shapes are placed around their pivot.
std::vector<Cell> Cells(const VoxelFrame& f) {
    std::vector<Cell> out;
    for (const auto& v : f.voxels) out.emplace_back(v.x, v.y, v.z, v.color);
    std::sort(out.begin(), out.end());
    return out;
}

constexpr Rgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// root T0 > G1 > {T2 > S5, T3 > S6, T4 (hidden layer) > S7}
std::vector<uint8_t> SceneFile() {
    // Models get the ids 0, 1 and 2 in the order of these calls, and the shapes below refer to
    // them by those ids. The truncation test cuts up the same file, so changes here affect both
    // tests.
    VoxFileWriter w;
    w.Model(2, 2, 2, {{0, 0, 0, 1}, {1, 1, 1, 2}});
    w.Model(1, 1, 1, {{0, 0, 0, 3}});
    w.Model(3, 1, 1, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
    w.Palette({kRed, kGreen, kBlue});
    w.Transform(0, 1, -1, {{}});
    w.Group(1, {2, 3, 4});
    // This transform has a single key, so the offset of 10 also holds in frame 1, where the blue
    // voxel is expected at x 10.
    w.Transform(2, 5, 0, {{{"_t", "10 0 0"}}});
    // 90 degrees about z: rows (0,-1,0), (1,0,0), (0,0,1) -> 1 | 0 << 2 | 1 << 4
    w.Transform(3, 6, 0, {{{"_t", "0 0 5"}, {"_r", "17"}}, {{"_f", "1"}, {"_t", "0 0 6"}, {"_r", "17"}}});
    // Node 4 sits on layer 1, which is marked hidden further down. Were it drawn, model 0 would
    // also appear without an offset, at (-1, -1, -1) and (0, 0, 0), and the exact lists in the
    // test would not match.
    w.Transform(4, 7, 1, {{}});
    // Model 0 has no frame key and so counts from frame 0; model 1 takes over at frame 1.
    w.Shape(5, {{0, {}}, {1, {{"_f", "1"}}}});
    w.Shape(6, {{2, {}}});
    w.Shape(7, {{0, {}}});
    w.Layer(0, false);
    w.Layer(1, true);
    return w.Bytes();
}

// Model 0 shows the pivot at work: its voxel at 0 lands at 0 - 1 + 10 = 9 in x, and the one at 1
// lands at 10. For the turned line, the expected cells fit a rotation of cell centres and not
// corners: y 0.5 becomes x -0.5, which lies in cell -1, while x 0, 1, 2 less the pivot become y
// -1, 0, 1.
TEST(VoxReader, SceneGraphPlacesShapesByTransformsAndFrames) {
    VoxelSource src;
    std::string error;
    ASSERT_TRUE(ReadVox(SceneFile(), src, error)) << error;
    // The highest frame key in the file is 1, so there are frames 0 and 1.
    ASSERT_EQ(src.frames.size(), 2u);
    // Model 0 (pivot 1,1,1) at +10 x; model 2 (pivot 1,0,0) turned onto the y axis and lifted to z 5.
    EXPECT_EQ(Cells(src.frames[0]), (std::vector<Cell>{{-1, -1, 5, kRed}, {-1, 0, 5, kRed}, {-1, 1, 5, kRed},
                                                       {9, -1, -1, kRed}, {10, 0, 0, kGreen}}));
    // Frame 1: the shape shows model 1, the transform's second key lifts the line to z 6.
    EXPECT_EQ(Cells(src.frames[1]), (std::vector<Cell>{{-1, -1, 6, kRed}, {-1, 0, 6, kRed}, {-1, 1, 6, kRed},
                                                       {10, 0, 0, kBlue}}));
}

// The file has neither scene nodes nor an RGBA chunk. Positions are then expected unshifted,
// without the pivot used in scenes: the voxel at x 1 stays at 1. The default palette is stored as
// AABBGGRR, so red and blue swap places: 0xffccffff has blue CC and becomes 0xFFFFCC.
TEST(VoxReader, OlderFormEachModelIsAFrameAndDefaultPaletteApplies) {
    VoxFileWriter w;
    w.Model(2, 1, 1, {{0, 0, 0, 1}, {1, 0, 0, 2}});
    w.Model(1, 1, 1, {{0, 0, 0, 255}});
    w.Raw("MATL", {1, 0, 0, 0, 0, 0, 0, 0});   // skipped
    VoxelSource src;
    std::string error;
    ASSERT_TRUE(ReadVox(w.Bytes(), src, error)) << error;
    ASSERT_EQ(src.frames.size(), 2u);
    // Default palette: index 1 0xffffffff, 2 0xffccffff (AABBGGRR), 255 0xff111111.
    EXPECT_EQ(Cells(src.frames[0]), (std::vector<Cell>{{0, 0, 0, 0xFFFFFF}, {1, 0, 0, 0xFFFFCC}}));
    EXPECT_EQ(Cells(src.frames[1]), (std::vector<Cell>{{0, 0, 0, 0x111111}}));
}

TEST(VoxReader, DamagedInputIsRefusedWithAReason) {
    // Each scene case starts with one valid model, so that the refusal comes from the scene nodes
    // and not from a lack of models. The parameter is auto because every lambda has its own type.
    auto withScene = [](auto edit) {
        VoxFileWriter w;
        w.Model(1, 1, 1, {{0, 0, 0, 1}});
        edit(w);
        return w.Bytes();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"signature", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a .vox file"},
        {"no models", VoxFileWriter().Bytes(), "no models"},
        {"missing node", withScene([](VoxFileWriter& w) { w.Transform(0, 9, -1, {{}}); }), "scene node 9 is missing"},
        {"cycle", withScene([](VoxFileWriter& w) {
             // Node 0 leads to 1, 1 to 2, and 2 back to 1. All the nodes exist, so a walk without
             // a depth limit would never end.
             w.Transform(0, 1, -1, {{}});
             w.Group(1, {2});
             w.Transform(2, 1, -1, {{}});
         }),
         "nested too deeply"},
        {"model id", withScene([](VoxFileWriter& w) {
             // Just one model is in the file, so id 5 is out of range; the message gives the id
             // and the number of models.
             w.Transform(0, 1, -1, {{}});
             w.Shape(1, {{5, {}}});
         }),
         "shape names model 5 of 1"},
        {"rotation", withScene([](VoxFileWriter& w) { w.Transform(0, 1, -1, {{{"_r", "255"}}}); }), "bad rotation"},
        {"frame limit", withScene([](VoxFileWriter& w) {
             // A single key of 9999 would call for 10000 frames from a tiny file, which is why the
             // limit has to apply to the key itself.
             w.Transform(0, 1, -1, {{}});
             w.Shape(1, {{0, {{"_f", "9999"}}}});
         }),
         "frame 9999 is beyond the limit of 256 frames"},
        {"twice", withScene([](VoxFileWriter& w) {
             w.Group(3, {});
             w.Group(3, {});
         }),
         "scene node 3 defined twice"},
    };
    for (const Case& c : cases) {
        VoxelSource src;
        std::string error;
        EXPECT_FALSE(ReadVox(c.bytes, src, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

// Tries each length from 0 to one byte short of the full file. A cut may still leave a readable
// file, so success is allowed, but it must bring at least one frame, and a refusal must bring a
// message.
TEST(VoxReader, EveryTruncationFailsCleanlyOrReadsWhatIsThere) {
    const auto bytes = SceneFile();
    for (size_t n = 0; n < bytes.size(); ++n) {
        VoxelSource src;
        std::string error;
        // The prefix is copied to a vector of its own size, so a read past the cut is a read past
        // the vector and not into the rest of the file.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        if (ReadVox(cut, src, error)) {
            EXPECT_FALSE(src.frames.empty()) << n;
        } else {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
}

TEST(VoxReader, FixturesReadWithTheirFramesAndVoxelCounts) {
    const std::string dir = test::SharedVoxDir();
    // The fixtures are optional, so an absent directory skips the test. A single file absent from
    // an existing directory reads as no bytes and fails at ReadVox below.
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "shared fixtures not present at " << dir;
    struct Case {
        const char* file;
        size_t frames, voxels;
    } cases[] = {{"chr_cat.vox", 1, 563}, {"deer.vox", 4, 355}, {"teapot.vox", 1, 28411}};
    for (const Case& c : cases) {
        std::ifstream in(dir + "/" + c.file, std::ios::binary);
        // Stream buffer iterators pass whitespace bytes through unchanged, which binary data
        // needs. The extra parentheses keep the line from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VoxelSource src;
        std::string error;
        ASSERT_TRUE(ReadVox(bytes, src, error)) << c.file << ": " << error;
        EXPECT_EQ(src.frames.size(), c.frames) << c.file;
        // The voxel count is that of the first frame alone, also for the file with four frames.
        EXPECT_EQ(src.frames[0].voxels.size(), c.voxels) << c.file;
    }
}

}  // namespace
}  // namespace kubrin::pack
