/*
 * Checks how glyph bitmaps are packed into atlas pages. Allocate hands out a region, Write copies
 * a bitmap into it and marks the page dirty, and PageTexture brings the page's texture up to date
 * and clears the mark. A page doubles in size up to a limit before another one starts. Regions
 * keep their pixel position when a page grows, but UVs are fractions of its size and change, which
 * a new Generation value signals.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/text/GlyphAtlas.h"

using namespace kubrin;

namespace {

// Two regions overlap when their padded cells share a pixel.
bool Overlap(const AtlasRegion& a, const AtlasRegion& b, int pad) {
    if (a.page != b.page) return false;
    // Cells may touch, as the comparisons are strict. With pad 1, a region at x = 1 of width 2
    // covers 0 up to 4, so a neighbour at x = 5 passes and one at x = 4 overlaps.
    return a.x - pad < b.x + b.width + pad && b.x - pad < a.x + a.width + pad &&
           a.y - pad < b.y + b.height + pad && b.y - pad < a.y + a.height + pad;
}

}  // namespace

TEST(GlyphAtlasTest, PackingNeverOverlapsAndGrowsThenAddsPages) {
    // Pages start at 64 x 64 and stop growing at 256 x 256, with 1 pixel of padding around each
    // region.
    GlyphAtlas atlas(64, 256, 1);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(1, 40);
    std::vector<AtlasRegion> regions;
    uint64_t lastGeneration = atlas.Generation();
    int growths = 0;
    for (int i = 0; i < 400; ++i) {
        const AtlasRegion r = atlas.Allocate(size(rng), size(rng));
        ASSERT_TRUE(r.Valid());
        if (atlas.Generation() != lastGeneration) {
            ++growths;
            lastGeneration = atlas.Generation();
        }
        regions.push_back(r);
    }
    ASSERT_GE(atlas.PageCount(), 2) << "400 glyphs of up to 40 x 40 do not fit one 256 x 256 page";
    EXPECT_GE(growths, 2) << "the first page grows 64 -> 128 -> 256 before a second page starts";
    // The last page is left out, as it may still be growing.
    for (int p = 0; p + 1 < atlas.PageCount(); ++p) {
        EXPECT_EQ(atlas.Page(p).width, 256);
        EXPECT_EQ(atlas.Page(p).height, 256);
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        const AtlasRegion& r = regions[i];
        const AtlasPage& page = atlas.Page(r.page);
        // Padding applies at the page's edges too, so a region keeps one pixel away from each
        // border.
        ASSERT_GE(r.x, 1);
        ASSERT_GE(r.y, 1);
        ASSERT_LE(r.x + r.width + 1, page.width);
        ASSERT_LE(r.y + r.height + 1, page.height);
        for (size_t j = i + 1; j < regions.size(); ++j) {
            ASSERT_FALSE(Overlap(r, regions[j], 1)) << "regions " << i << " and " << j;
        }
    }
}

TEST(GlyphAtlasTest, WriteFlipsRowsAndGrowingKeepsPixels) {
    GlyphAtlas atlas(32, 128, 1);
    const AtlasRegion r = atlas.Allocate(2, 3);
    ASSERT_TRUE(r.Valid());
    // Top row first, as a rasteriser gives it.
    const uint8_t bitmap[] = {10, 11, 20, 21, 30, 31};
    atlas.Write(r, bitmap, 2);
    // Fetches the page on each call, because growth changes the width and with it the index: pixel
    // (0, 1) is at 32 in a page 32 wide and at 64 in one 64 wide.
    auto at = [&](int x, int y) {
        const AtlasPage& page = atlas.Page(r.page);
        return page.pixels[static_cast<size_t>(y * page.width + x)];
    };
    EXPECT_EQ(at(r.x, r.y + 2), 10) << "top row of the bitmap is the highest row of the page";
    EXPECT_EQ(at(r.x + 1, r.y), 31);
    EXPECT_TRUE(atlas.Page(r.page).dirty);
    // Cleared so that the check after the growth passes only if the allocations mark the page
    // again.
    atlas.ClearDirty(r.page);

    const uint64_t generation = atlas.Generation();
    // Fill the 32 x 32 page so the next allocation must grow it.
    while (atlas.Page(0).width == 32) ASSERT_TRUE(atlas.Allocate(6, 6).Valid());
    EXPECT_EQ(atlas.PageCount(), 1);
    EXPECT_NE(atlas.Generation(), generation);
    EXPECT_TRUE(atlas.Page(0).dirty);
    EXPECT_EQ(at(r.x, r.y + 2), 10);
    EXPECT_EQ(at(r.x + 1, r.y), 31);

    const AtlasUV uv = atlas.UV(r);
    // The page is now 64 wide, so the same region has half the UVs it had at 32. v1 is the upper
    // edge, the region's y plus its height of 3.
    EXPECT_FLOAT_EQ(uv.u0, static_cast<float>(r.x) / 64.0f);
    EXPECT_FLOAT_EQ(uv.v1, static_cast<float>(r.y + 3) / 64.0f);
}

TEST(GlyphAtlasTest, EmptyAndOversizedBitmapsGetNoRegion) {
    GlyphAtlas atlas(32, 64, 1);
    EXPECT_FALSE(atlas.Allocate(0, 10).Valid());
    EXPECT_FALSE(atlas.Allocate(10, 0).Valid());
    EXPECT_FALSE(atlas.Allocate(63, 10).Valid()) << "63 + 2 padding does not fit a 64 page";
    // 62 + 2 fills a 64 page exactly, reached by growing the first page from 32.
    EXPECT_TRUE(atlas.Allocate(62, 62).Valid());
    EXPECT_EQ(atlas.PageCount(), 1);
}

TEST(GlyphAtlasTest, PageTextureFollowsThePageThroughWritesAndGrowth) {
    GlyphAtlas atlas(32, 128, 1);
    const AtlasRegion r = atlas.Allocate(2, 2);
    const uint8_t bitmap[] = {1, 2, 3, 4};
    atlas.Write(r, bitmap, 2);
    const std::shared_ptr<Texture2D> texture = atlas.PageTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Format(), TextureFormat::Alpha8);
    EXPECT_FALSE(texture->HasMipmaps()) << "mipmaps would bleed neighbouring glyphs";
    EXPECT_EQ(texture->WrapMode(), TextureWrapMode::Clamp);
    EXPECT_FALSE(atlas.Page(0).dirty);
    auto same = [&] {
        const auto raw = texture->RawData();
        return std::vector<uint8_t>(raw.begin(), raw.end()) == atlas.Page(0).pixels;
    };
    EXPECT_TRUE(same());
    const uint64_t version = texture->Version();

    while (atlas.Page(0).width == 32) atlas.Allocate(6, 6);
    atlas.Write(atlas.Allocate(1, 1), bitmap, 1);
    // PageTexture is the call that copies the page over, so it has to come before the size, bytes
    // and version are compared.
    EXPECT_EQ(atlas.PageTexture(0).get(), texture.get()) << "materials keep the same texture";
    EXPECT_EQ(texture->Width(), 64);
    EXPECT_TRUE(same());
    EXPECT_GT(texture->Version(), version) << "marked for upload";
}
