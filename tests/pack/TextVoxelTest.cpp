// The kvox text format: layout of rows and layers, frames, header values, and
// errors that name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "PackTestUtil.h"
#include "TextVoxel.h"

namespace kubrin::pack {
namespace {

using Cell = std::tuple<int, int, int, Rgb>;
// Flattens a frame to tuples and sorts them by x, then y, z and colour, so the tests do not depend
// on the order in which the reader emits voxels. Duplicates stay in, so a voxel emitted twice
// would make the comparison fail.
std::vector<Cell> Cells(const VoxelFrame& f) {
    std::vector<Cell> out;
    for (const auto& v : f.voxels) out.emplace_back(v.x, v.y, v.z, v.color);
    std::sort(out.begin(), out.end());
    return out;
}

const char* kSample = R"(# a small test model
kvox 1
title Little Tower
size 3 2 2
info pitch -20
info yaw 30.5
info prefilled 0 2
fps 6
colour r FF0000 roof
colour w ffffff wall

layer 0
  w..
  ..w
layer 1
  .r.
  ...
frame from 0
layer 1
  ...
  r..
)";

// In the sample, "w.." is the first of two rows in layer 0, so its w lands at x 0, y 1, z 0. The
// "..w" below it gives x 2, y 0, z 0, and ".r." in layer 1 gives x 1, y 1, z 1.
TEST(TextVoxel, RowsRunBackToFrontAndLayersBottomUp) {
    const VoxelSource src = test::ParseKvox(kSample);
    EXPECT_EQ(src.title, "Little Tower");
    EXPECT_EQ(src.info.pitch, -20.0f);
    EXPECT_EQ(src.info.yaw, 30.5f);
    EXPECT_EQ(src.info.preFilled, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(src.fps, 6.0f);
    // This has to be an ASSERT, since both frames are indexed right after it.
    ASSERT_EQ(src.frames.size(), 2u);
    // First row is the back (y = 1), last row the front (y = 0).
    EXPECT_EQ(Cells(src.frames[0]), (std::vector<Cell>{{0, 1, 0, 0xFFFFFF}, {1, 1, 1, 0xFF0000}, {2, 0, 0, 0xFFFFFF}}));
    // The copied frame keeps layer 0 and replaces layer 1.
    EXPECT_EQ(Cells(src.frames[1]), (std::vector<Cell>{{0, 0, 1, 0xFF0000}, {0, 1, 0, 0xFFFFFF}, {2, 0, 0, 0xFFFFFF}}));
}

TEST(TextVoxel, ErrorsNameTheLine) {
    const std::string head = "kvox 1\nsize 2 2 1\ncolour a 112233\n";
    // The expected text is a fragment of the message. Two cases, too few rows and no layers, leave
    // out the line number and check the wording alone.
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"voxels 1\n", "line 1: not a kvox file"},
        {"kvox 2\n", "line 1: kvox version 2 is not supported"},
        {head + "layer 0\naa\na\n", "line 6: row has 1 characters, the width is 2"},
        {head + "layer 0\naa\nab\n", "line 6: character 'b' is not a defined colour"},
        {head + "layer 0\naa\n", "has 1 rows, the depth is 2"},
        {head + "layer 1\n", "line 4: layer 1 is outside the height 0..0"},
        {head + "layer 0\naa\naa\nlayer 0\n", "line 7: layer 0 is given twice"},
        {head + "colour a 445566\n", "line 4: colour 'a' is defined twice"},
        {head + "colour . 445566\n", "line 4: colour character"},
        {head + "colour c 12345\n", "line 4: colour value \"12345\" is not six hex digits"},
        {head + "frame from 3\n", "line 4: frame 3 does not exist yet"},
        {head + "info scale 0\n", "line 4: scale must be above 0"},
        {head + "info tilt 3\n", "line 4: unknown info \"tilt\""},
        {head + "size 1 1 1\n", "line 4: a second \"size\" line"},
        {"kvox 1\nsize 0 1 1\n", "line 2: size 0 is outside 1..1024"},
        {"kvox 1\nlayer 0\n", "line 2: \"layer\" before \"size\""},
        {"kvox 1\nsize 1 1 1\n", "no layers"},
        {head + "wobble\n", "line 4: unknown line \"wobble\""},
    };
    for (const Case& c : cases) {
        // Source and error are new for each case, so a message left by one case cannot satisfy the
        // next.
        VoxelSource src;
        std::string error;
        EXPECT_FALSE(ReadTextVoxel(c.text, src, error)) << c.text;
        // A substring search lets the reader put more words around the expected part; the input is
        // printed next to the real message on failure.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n-> " << error;
    }
}

}  // namespace
}  // namespace kubrin::pack
