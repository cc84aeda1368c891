/*
 * Checks the pixel storage of textures on the CPU side: byte layout per format, row order,
 * wrapping, filtering, rounding, PNG encoding and decoding, and the refusal of bad input. Most
 * tests write through one access path and read through another, so that an error in either shows
 * up. Textures that must keep exact bytes are created with an explicit format and a false last
 * argument. Later tests cover state changes, where giving up readability blocks pixel access until
 * the texture is reinitialized.
 */
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include "engine/runtime/Log.h"

namespace kubrin {
namespace {

TEST(Texture2D, EachFormatStoresItsOwnByteLayout) {
    const Color32 c(10, 20, 30, 40);
    struct Case {
        TextureFormat format;
        std::vector<uint8_t> bytes;
        // What a format cannot store comes back as a fixed value: RGB24 reads alpha as 255, and
        // Alpha8 reads white with only the alpha kept.
        Color32 readBack;
    } cases[] = {
        {TextureFormat::RGB24, {10, 20, 30}, Color32(10, 20, 30, 255)},
        {TextureFormat::RGBA32, {10, 20, 30, 40}, c},
        {TextureFormat::ARGB32, {40, 10, 20, 30}, c},
        {TextureFormat::Alpha8, {40}, Color32(255, 255, 255, 40)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(TextureFormatName(k.format));
        Texture2D t(2, 1, k.format, false);
        t.SetPixel32(1, 0, c);
        auto raw = t.GetRawTextureData();
        ASSERT_EQ(raw.size(), 2 * k.bytes.size());
        // Pixel 1 starts one pixel size into the data, so skipping `k.bytes.size()` bytes leaves
        // just the pixel that was written.
        EXPECT_EQ(std::vector<uint8_t>(raw.begin() + k.bytes.size(), raw.end()), k.bytes);
        EXPECT_EQ(t.GetPixel32(1, 0), k.readBack);
        // Loading the same bytes into a fresh texture reads back the same colour.
        Texture2D u(2, 1, k.format, false);
        ASSERT_TRUE(u.LoadRawTextureData(raw));
        EXPECT_EQ(u.GetPixel32(1, 0), k.readBack);
    }
}

TEST(Texture2D, PixelsRunRowByRowFromTheBottom) {
    Texture2D t(3, 2, TextureFormat::RGBA32, false);
    t.SetPixel32(2, 0, Color32(1, 0, 0, 255));
    t.SetPixel32(0, 1, Color32(2, 0, 0, 255));
    auto px = t.GetPixels32();
    ASSERT_EQ(px.size(), 6u);
    // The index is y * width + x with row 0 at the bottom: (2, 0) is 2, (0, 1) is 3, and (2, 1) is
    // 5, the entry set in `back` below.
    EXPECT_EQ(px[2].r, 1);
    EXPECT_EQ(px[3].r, 2);
    std::vector<Color32> back(6, Color32(9, 9, 9, 9));
    back[5] = Color32(7, 7, 7, 7);
    ASSERT_TRUE(t.SetPixels32(back));
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(7, 7, 7, 7));
}

TEST(Texture2D, OutOfRangeReadsFollowTheWrapMode) {
    Texture2D t(4, 1, TextureFormat::RGBA32, false);
    for (int x = 0; x < 4; ++x) t.SetPixel32(x, 0, Color32(uint8_t(x), 0, 0, 255));
    // With width 4, Repeat takes the positive remainder, so 9 gives 1 and -1 gives 3. Mirror runs
    // 0 1 2 3 3 2 1 0 and starts over at 8, repeating the edge texel at each turn, so 4 gives 3
    // and -1 gives 0.
    struct Case {
        TextureWrapMode mode;
        int x;
        int expected;
    } cases[] = {
        {TextureWrapMode::Repeat, 4, 0},  {TextureWrapMode::Repeat, -1, 3}, {TextureWrapMode::Repeat, 9, 1},
        {TextureWrapMode::Clamp, 4, 3},   {TextureWrapMode::Clamp, -7, 0},  {TextureWrapMode::Mirror, 4, 3},
        {TextureWrapMode::Mirror, 5, 2},  {TextureWrapMode::Mirror, -1, 0}, {TextureWrapMode::Mirror, 8, 0},
    };
    for (const auto& c : cases) {
        t.SetWrapMode(c.mode);
        EXPECT_EQ(t.GetPixel32(c.x, 0).r, c.expected) << "mode " << int(c.mode) << " x " << c.x;
    }
    // Writes outside are ignored rather than wrapped.
    t.SetPixel32(4, 0, Color32(99, 0, 0, 255));
    t.SetWrapMode(TextureWrapMode::Repeat);
    EXPECT_EQ(t.GetPixel32(0, 0).r, 0);
}

TEST(Texture2D, FloatColoursRoundToNearestByte) {
    Texture2D t(1, 1, TextureFormat::RGBA32, false);
    // 0.5 * 255 is 127.5 and rounds up to 128, 0.2 * 255 is 51, and values outside 0 to 1 are
    // clamped before they become bytes.
    t.SetPixel(0, 0, Color(0.5f, 1.5f, -1.0f, 0.2f));
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(128, 255, 0, 51));
    EXPECT_NEAR(t.GetPixel(0, 0).r, 128 / 255.0f, 1e-6);
}

TEST(Texture2D, BilinearSamplesBetweenTexelCentres) {
    Texture2D t(2, 1, TextureFormat::RGBA32, false);
    t.SetWrapMode(TextureWrapMode::Clamp);
    t.SetPixel32(0, 0, Color32(0, 0, 0, 255));
    t.SetPixel32(1, 0, Color32(255, 0, 0, 255));
    // The two texel centres lie at u = 0.25 and 0.75, so 0.5 is an even mix and 0.25 is the left
    // texel alone. At u = 1.0 the right-hand neighbour is outside, and Clamp makes it the edge
    // texel again, which keeps the result at full red.
    EXPECT_NEAR(t.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-5);
    EXPECT_NEAR(t.GetPixelBilinear(0.25f, 0.5f).r, 0.0f, 1e-5);
    EXPECT_NEAR(t.GetPixelBilinear(1.0f, 0.5f).r, 1.0f, 1e-5);
}

TEST(Texture2D, PngRoundTripThroughLoadImage) {
    Texture2D t(3, 2, TextureFormat::RGBA32, false);
    // PNG stores the top row first while pixels here start at the bottom, so marking two opposite
    // corners differently exposes a missing or doubled flip.
    t.SetPixel32(0, 0, Color32(255, 0, 0, 255));     // bottom-left
    t.SetPixel32(2, 1, Color32(0, 0, 255, 128));     // top-right, half transparent
    auto png = t.EncodeToPNG();
    ASSERT_FALSE(png.empty());

    // The starting size is deliberately wrong: loading takes both size and format from the image.
    Texture2D u(1, 1);
    ASSERT_TRUE(u.LoadImage(png));
    EXPECT_EQ(u.Width(), 3);
    EXPECT_EQ(u.Height(), 2);
    EXPECT_EQ(u.Format(), TextureFormat::ARGB32);   // the file has alpha
    EXPECT_EQ(u.GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(u.GetPixel32(2, 1), Color32(0, 0, 255, 128));

    // An image without an alpha channel must come back as RGB24, not widened to four channels.
    Texture2D rgb(2, 2, TextureFormat::RGB24, false);
    rgb.SetPixel32(1, 1, Color32(1, 2, 3, 255));
    Texture2D v(1, 1);
    ASSERT_TRUE(v.LoadImage(rgb.EncodeToPNG()));
    EXPECT_EQ(v.Format(), TextureFormat::RGB24);
    EXPECT_EQ(v.GetPixel32(1, 1), Color32(1, 2, 3, 255));
}

TEST(Texture2D, RefusedInputLeavesTheTextureAlone) {
    Texture2D t(2, 2, TextureFormat::RGBA32, false);
    t.SetPixel32(1, 1, Color32(5, 6, 7, 8));
    std::string error;
    // Three bytes are neither an image nor the 16 bytes that 2 x 2 RGBA32 needs, and the three
    // colours passed below fall short of the four pixels.
    const std::vector<uint8_t> junk = {1, 2, 3};
    Log::Capture capture;
    EXPECT_FALSE(t.LoadImage(junk, false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(t.LoadRawTextureData(junk));
    EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3)));
    EXPECT_TRUE(capture.Contains("LoadRawTextureData"));
    EXPECT_EQ(t.Width(), 2);
    // The old size and pixel must survive all three refusals, so input has to be checked before
    // anything is overwritten.
    EXPECT_EQ(t.GetPixel32(1, 1), Color32(5, 6, 7, 8));
}

TEST(Texture2D, NonReadableRefusesPixelAccessUntilReinitialized) {
    Texture2D t(4, 4, TextureFormat::RGB24, false);
    // The second argument gives up the CPU copy; from then on, pixel reads throw instead of
    // returning stale or empty data.
    t.Apply(false, true);
    EXPECT_FALSE(t.IsReadable());
    EXPECT_THROW(t.GetPixel(0, 0), std::logic_error);
    EXPECT_THROW(t.GetPixels32(), std::logic_error);
    // The release-texture-memory pattern: shrink to one byte and load it.
    ASSERT_TRUE(t.Reinitialize(1, 1, TextureFormat::Alpha8, false));
    const uint8_t one[1] = {0};
    EXPECT_TRUE(t.LoadRawTextureData(one));
    EXPECT_TRUE(t.IsReadable());
    EXPECT_EQ(t.RawData().size(), 1u);
}

TEST(Texture2D, ReinitializeChangesSizeAndFormat) {
    Texture2D t(2, 2, TextureFormat::RGBA32, true);
    const uint64_t before = t.Version();
    ASSERT_TRUE(t.Reinitialize(5, 3, TextureFormat::RGB24, false));
    EXPECT_EQ(t.Width(), 5);
    EXPECT_EQ(t.Height(), 3);
    // Rows are packed without padding: 5 * 3 pixels of 3 bytes are 45 bytes.
    EXPECT_EQ(t.RawData().size(), 5u * 3 * 3);
    EXPECT_GT(t.Version(), before);
    Log::Capture capture;
    // A zero width is refused and the previous 5 x 3 texture stays in place.
    EXPECT_FALSE(t.Reinitialize(0, 3));
    EXPECT_EQ(t.Width(), 5);
}

}  // namespace
}  // namespace kubrin
