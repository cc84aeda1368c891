// Packing whole models: refusals that name the limit, the fixtures' counts
// through --verify, reproducible output, the bundle's entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "PackTestUtil.h"
#include "Packer.h"
#include "Verify.h"
#include "engine/io/Bundle.h"
#include "engine/io/Md5.h"
#include "engine/render/Mesh.h"

namespace kubrin::pack {
namespace {

// Packs small models built in code, and a table of fixture files, and checks the summary that
// comes back. The models built in code are small or regular enough to count by hand. A Packer
// takes its options, Pack or PackFile returns a PackSummary, and when that is ok its bundle path
// goes on to VerifyBundle or Bundle::Open, so the written file is held against the summary. Two
// relations recur: a bundle has one palette more than the model has colours, and a visible face
// costs two triangles.
PackOptions Options(const test::TempDir& dir) {
    PackOptions o;
    o.outDir = dir.Path();
    return o;
}

// Voxels lie side by side from x = 0, so the length is also the extent: Line(255) is 255 x 1 x 1.
// With a single colour and few voxels, a long line meets the extent limit and no other.
std::vector<SourceVoxel> Line(int length, Rgb colour = 0x336699) {
    std::vector<SourceVoxel> v;
    for (int x = 0; x < length; ++x) v.push_back({x, 0, 0, colour});
    return v;
}

TEST(Packer, RefusalsNameTheLimitAndTheModelsValue) {
    test::TempDir dir;
    std::vector<SourceVoxel> manyColours;
    // Red runs 0, 8, ... 240, which fits uint8_t without wrapping, so the 31 voxels have 31
    // distinct colours, one over the limit.
    for (int i = 0; i < 31; ++i) manyColours.push_back({i, 0, 0, MakeRgb(uint8_t(8 * i), 100, 50)});
    std::vector<SourceVoxel> manyVoxels;
    // 2 x 200 x 200 gives 80000 voxels. In two layers each voxel has a face on the outside, so
    // none drops out of the visible count, and 200 stays below the extent limit.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) manyVoxels.push_back({x, y, z, 0x808080});
    VoxelSource withPrefilled = test::SourceOf(Line(3));
    // Indices count from 0, so with three voxels 1 is valid and 3 is the first value out of range.
    withPrefilled.info.preFilled = std::vector<int32_t>{1, 3};
    VoxelSource emptyFrame = test::SourceOf(Line(3));
    // The first frame can be packed; the empty one has index 1, the number the message must give.
    emptyFrame.frames.push_back({});
    struct Case {
        const char* name;
        VoxelSource source;
        std::string id;
        std::string expected;
    } cases[] = {
        {"colours", test::SourceOf(manyColours), "1.colours", "has 31 colours, more than the limit of 30"},
        {"voxels", test::SourceOf(manyVoxels), "1.voxels", "has 80000 visible voxels, more than the limit of 65536"},
        {"extent", test::SourceOf(Line(256)), "1.wide", "extent 256 x 1 x 1 voxels"},
        {"far extent", test::SourceOf({{0, 0, 0, 1}, {100000, 0, 0, 1}}), "1.far", "extent 100001 x 1 x 1 voxels"},
        {"id", test::SourceOf(Line(3)), "cat", "model id \"cat\" is not <number>.<name>"},
        {"id zero", test::SourceOf(Line(3)), "0.cat", "is not <number>.<name>"},
        {"prefilled", withPrefilled, "1.pre", "pre-filled voxel index 3 is outside the model's 3 voxels"},
        {"empty", VoxelSource{{}, {VoxelFrame{}}, {}, {}}, "1.empty", "no voxels"},
        {"empty frame", emptyFrame, "1.anim", "animation frame 1: no voxels"},
    };
    for (const Case& c : cases) {
        Packer packer(Options(dir));
        // A refusal comes back in the summary and is not thrown, so the loop goes on and reports
        // each failing case by name.
        const PackSummary s = packer.Pack(c.source, c.id);
        EXPECT_FALSE(s.ok) << c.name;
        EXPECT_NE(s.error.find(c.expected), std::string::npos) << c.name << ": " << s.error;
        EXPECT_NE(s.Line().find("refused"), std::string::npos);
        // A refused model must leave no bundle under its id. The cases share one folder, but their
        // ids differ, so one case cannot hide another's file.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / (c.id + ".bundle"))) << c.name;
    }
    // The range message names the replay's limit.
    const PackSummary wide = Packer(Options(dir)).Pack(test::SourceOf(Line(256)), "1.wide");
    EXPECT_NE(wide.error.find("-256..255"), std::string::npos) << wide.error;
}

// The accepting side of the refusals: a line of 255 where 256 is refused, and 30 colours where 31
// are. Together the two tests pin each of these limits to one exact value.
TEST(Packer, LimitsThemselvesAreAccepted) {
    test::TempDir dir;
    std::vector<SourceVoxel> thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back({i, 0, 0, MakeRgb(uint8_t(8 * i), 100, 50)});
    for (const auto& [source, id] : {std::pair{test::SourceOf(Line(255)), std::string("1.wide")},
                                     std::pair{test::SourceOf(thirty), std::string("2.thirty")}}) {
        const PackSummary s = Packer(Options(dir)).Pack(source, id);
        ASSERT_TRUE(s.ok) << id << ": " << s.error;
        const VerifySummary v = VerifyBundle(s.bundle);
        ASSERT_TRUE(v.ok) << v.error;
        EXPECT_EQ(v.voxels, s.voxels);
        EXPECT_EQ(v.palettes, s.colours + 1);
    }
}

TEST(Packer, ColourReductionIsOptIn) {
    test::TempDir dir;
    std::vector<SourceVoxel> v;
    // Red climbs from 0 to 234 while green falls from 250 to 16, so nothing wraps and all 40
    // colours are distinct.
    for (int i = 0; i < 40; ++i) v.push_back({i, 0, 0, MakeRgb(uint8_t(6 * i), uint8_t(250 - 6 * i), 90)});
    PackOptions o = Options(dir);
    o.reduceColours = true;
    const PackSummary s = Packer(o).Pack(test::SourceOf(v), "1.reduced");
    ASSERT_TRUE(s.ok) << s.error;
    // Reduction stops at the limit: 40 colours become 30, and the bundle then has 31 palettes.
    EXPECT_EQ(s.colours, 30);
    EXPECT_EQ(VerifyBundle(s.bundle).palettes, 31);
}

// Merging near colours is the developer scene's import; kubrin-pack packs a
// model's colours as they are unless told to reduce them.
TEST(Packer, NearColoursMergeOnlyWhenAsked) {
    test::TempDir dir;
    std::vector<SourceVoxel> v;
    // These are 29 distinct colours, from (0, 250, 90) to (224, 26, 90). The two voxels added
    // below bring the total to 31, so the model fits only if colours merge.
    for (int i = 0; i < 29; ++i) v.push_back({i, 0, 0, MakeRgb(uint8_t(8 * i), uint8_t(250 - 8 * i), 90)});
    v.push_back({29, 0, 0, MakeRgb(1, 250, 90)});   // beside colour 0, below a just-noticeable difference
    v.push_back({30, 0, 0, MakeRgb(8, 249, 90)});   // beside colour 1
    const VoxelSource source = test::SourceOf(v);

    const PackSummary plain = Packer(Options(dir)).Pack(source, "1.plain");
    EXPECT_FALSE(plain.ok) << "31 colours are over the limit";
    EXPECT_NE(plain.error.find("has 31 colours"), std::string::npos) << plain.error;

    PackOptions o = Options(dir);
    o.mergeNearColours = true;
    const PackSummary merged = Packer(o).Pack(source, "1.merged");
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_EQ(merged.mergedColours, 2);
    // 31 - 2 = 29, which is below the limit of 30: merging follows nearness and does not stop once
    // the model fits.
    EXPECT_EQ(merged.colours, 29);
    EXPECT_EQ(VerifyBundle(merged.bundle).palettes, 30);
    EXPECT_EQ(merged.voxels, 31) << "every voxel stays, in the colour it joined";
}

// Two folders keep the second bundle from overwriting the first. The id must be the same in both,
// because entry paths inside a bundle contain it. The source has two frames so that the animation
// entries are compared too.
TEST(Packer, SameSourceGivesTheSameBytes) {
    test::TempDir a, b;
    const VoxelSource src = test::ParseKvox(
        "kvox 1\nsize 3 1 2\ncolour r FF0000\ncolour g 00FF00\nlayer 0\nrgr\nlayer 1\n.g.\nframe from 0\nlayer 1\ng..\n");
    const PackSummary s1 = Packer(Options(a)).Pack(src, "7.same");
    const PackSummary s2 = Packer(Options(b)).Pack(src, "7.same");
    ASSERT_TRUE(s1.ok && s2.ok);
    EXPECT_EQ(Md5::OfFile(s1.bundle), Md5::OfFile(s2.bundle));
}

TEST(Packer, BundleHoldsTheModelAndAnimationEntries) {
    test::TempDir dir;
    // The options carry no id, so PackFile takes 12.block from the file name without its
    // extension.
    const auto source = dir.Write("12.block.kvox",
                                  "kvox 1\ntitle Block\nsize 2 1 1\ninfo yaw -30\ncolour r FF0000\nlayer 0\nrr\n"
                                  "frame\nlayer 0\nr.\n");
    const PackSummary s = Packer(Options(dir)).PackFile(source);
    ASSERT_TRUE(s.ok) << s.error;
    // The counts are those of frame 0: two touching voxels have 12 faces less the 2 where they
    // meet, so 10 faces and 20 triangles.
    EXPECT_EQ(s.Line(), "12.block voxels=2 colours=1 triangles=20 bytes=" + std::to_string(s.bytes) + " frames=2");
    auto bundle = Bundle::Open(s.bundle);
    ASSERT_TRUE(bundle);
    // Comparing vectors fixes the order of the entries as well as their names. The folder carries
    // the full id, the model's own files only the part after the number.
    EXPECT_EQ(bundle->EntryNames(),
              (std::vector<std::string>{"manifest.json", "Assets/Models/12.block/block.prefab", "Assets/Models/12.block/block.glb",
                                        "Assets/Models/12.block/palette.png", "animation.prefab",
                                        "Assets/Models/12.block/animation/palette.png",
                                        "Assets/Models/12.block/animation/frame_00.glb",
                                        "Assets/Models/12.block/animation/frame_01.glb"}));
    const auto manifest = bundle->ReadText("manifest.json");
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest->find("\"name\": \"Block\""), std::string::npos) << *manifest;
    EXPECT_NE(manifest->find("\"animation\": true"), std::string::npos) << *manifest;
    const auto prefab = bundle->ReadText("Assets/Models/12.block/block.prefab");
    ASSERT_TRUE(prefab);
    EXPECT_NE(prefab->find("\"m_Yaw\": -30"), std::string::npos) << *prefab;
}

TEST(Packer, SealedHollowsAreLeftOutOfTheModelAndItsAnimationFrames) {
    // A 5 x 5 x 5 block whose sealed centre is lined in a colour of its own;
    // in frame 1 a tunnel opens the hollow to the outside.
    std::string layers;
    for (int z = 0; z < 5; ++z) {
        layers += "layer " + std::to_string(z) + "\n";
        for (int row = 0; row < 5; ++row) {
            const int y = 4 - row;   // the first row is the back
            for (int x = 0; x < 5; ++x) {
                // d counts the steps from the centre cell: 0 is the hollow, 1 its six green
                // neighbours, and the rest is red. Green therefore shows only towards the hollow.
                const int d = std::abs(x - 2) + std::abs(y - 2) + std::abs(z - 2);
                layers += d == 0 ? '.' : d == 1 ? 'g' : 'r';
            }
            layers += "\n";
        }
    }
    // Frame 1 starts from frame 0 and replaces layer 2. The middle row "rg..." clears x = 2, 3 and
    // 4 at y = 2, which joins the hollow to the outside on the +x side.
    const VoxelSource src = test::ParseKvox("kvox 1\nsize 5 5 5\ncolour r FF0000\ncolour g 00FF00\n" + layers +
                                            "frame from 0\nlayer 2\nrrrrr\nrrgrr\nrg...\nrrgrr\nrrrrr\n");
    test::TempDir dir;
    const PackSummary s = Packer(Options(dir)).Pack(src, "31.hollow");
    ASSERT_TRUE(s.ok) << s.error;
    // Without the inner 3 x 3 x 3 cells, 125 - 27 = 98 voxels remain. Green goes with the inner
    // cells, which leaves one colour, and six sides of 25 faces make 150.
    EXPECT_EQ(s.voxels, 98);
    EXPECT_EQ(s.colours, 1);
    EXPECT_EQ(s.triangles, 2 * 150);
    const VerifySummary v = VerifyBundle(s.bundle);
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.voxels, 98);
    EXPECT_EQ(v.palettes, 2);
    auto bundle = Bundle::Open(s.bundle);
    ASSERT_TRUE(bundle);
    // Frame 0 is the sealed block; frame 1 keeps every face around its open hollow.
    const std::pair<const char*, int> frames[] = {{"frame_00", 2 * 150}, {"frame_01", 2 * 162}};
    // The tunnel removes one of the 150 outer faces and adds 13 walls, 5 around the centre cell
    // and 4 around each cell at x = 3 and x = 4: 150 - 1 + 13 = 162.
    for (const auto& [label, triangles] : frames) {
        const auto mesh = bundle->LoadMesh("Assets/Models/31.hollow/animation/" + std::string(label) + ".glb");
        ASSERT_TRUE(mesh) << label;
        EXPECT_EQ(mesh->TriangleCount(), triangles) << label;
    }
}

TEST(Packer, EveryFixtureWithinTheLimitsPacksAndVerifiesToItsCounts) {
    const std::string dir = test::SharedVoxDir();
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "shared fixtures not present at " << dir;
    // Counted independently of the project (fixtures README, the "outside" columns): voxels, colours and faces
    // on air connected to the space around the model; faces into sealed hollows are not part of it.
    struct Row {
        const char* file;
        int visible, colours, faces;
    } table[] = {
        {"chr_bow", 274, 14, 634},     {"chr_cat", 349, 11, 802},     {"chr_fox", 396, 11, 952},   {"chr_gumi", 258, 10, 708},
        {"chr_jp", 277, 17, 640},      {"chr_knight", 270, 21, 730},  {"chr_man", 219, 13, 426},   {"chr_mom", 335, 14, 900},
        {"chr_old", 230, 12, 398},     {"chr_poem", 256, 9, 608},     {"chr_rain", 261, 12, 772},  {"chr_sasami", 330, 10, 788},
        {"chr_sol", 191, 10, 458},     {"chr_sword", 207, 13, 510},   {"chr_tale", 276, 14, 634},  {"chr_tama", 310, 10, 816},
        {"chr_tsurugi", 254, 11, 636}, {"deer", 265, 30, 700},        {"ff1", 1728, 1, 6240},      {"ff3", 529, 2, 2022},
        {"maze", 10990, 1, 43962},     {"snow", 1296, 1, 7776},       {"teapot", 26692, 1, 54564},
    };
    test::TempDir out;
    int id = 1;
    for (const Row& r : table) {
        PackOptions o = Options(out);
        // The fixture names have no leading number, which a model id needs, so a counter supplies
        // it: the first is 1.chr_bow.
        o.id = std::to_string(id++) + "." + r.file;
        const PackSummary s = Packer(o).PackFile(dir + "/" + r.file + ".vox");
        ASSERT_TRUE(s.ok) << r.file << ": " << s.error;
        EXPECT_EQ(s.voxels, r.visible) << r.file;
        EXPECT_EQ(s.colours, r.colours) << r.file;
        // Neighbouring faces are not joined into larger ones, so the factor of two holds for any
        // shape. In snow, 7776 faces on 1296 voxels are six each: no two of its voxels touch.
        EXPECT_EQ(s.triangles, 2 * r.faces) << r.file;
        const VerifySummary v = VerifyBundle(s.bundle);
        ASSERT_TRUE(v.ok) << r.file << ": " << v.error;
        EXPECT_EQ(v.voxels, r.visible) << r.file;
        EXPECT_EQ(v.palettes, r.colours + 1) << r.file;
        EXPECT_EQ(v.Line(), s.bundle.string() + " voxels=" + std::to_string(r.visible) + " palettes=" + std::to_string(r.colours + 1));
    }
}

}  // namespace
}  // namespace kubrin::pack
