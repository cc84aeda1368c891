/*
 * Checks that choosing a rendering mode rewrites a material's queue, blend factors, depth write
 * and mode keyword together, and that bad input changes nothing. A table drives the valid modes,
 * each applied over a different one.
 */
#include <gtest/gtest.h>

#include "engine/render/MaterialUtil.h"

using namespace kubrin;

namespace {

TEST(MaterialUtil, RenderingModesSetQueueBlendDepthAndExactlyTheirKeyword) {
    struct Case {
        int mode;
        int queue, src, dst, zwrite;
        const char* keyword;
    } cases[] = {
        {MaterialUtil::Opaque, -1, 1, 0, 1, nullptr},
        {MaterialUtil::Cutout, 2450, 1, 0, 1, "_ALPHATEST_ON"},
        {MaterialUtil::Fade, 3000, 5, 10, 0, "_ALPHABLEND_ON"},
        {MaterialUtil::Transparent, 3000, 1, 10, 0, "_ALPHAPREMULTIPLY_ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Material m;
        // Start from another mode so every value and keyword has to change.
        MaterialUtil::SetMaterialRenderingMode(&m, c.mode == MaterialUtil::Fade ? MaterialUtil::Cutout : MaterialUtil::Fade);
        // This keyword belongs to no mode, so it shows that switching clears just the mode
        // keywords and not the whole set.
        m.EnableKeyword("OTHER");
        MaterialUtil::SetMaterialRenderingMode(&m, c.mode);
        EXPECT_EQ(m.RawRenderQueue(), c.queue);
        EXPECT_EQ(m.GetInt("_SrcBlend"), c.src);
        EXPECT_EQ(m.GetInt("_DstBlend"), c.dst);
        EXPECT_EQ(m.GetInt("_ZWrite"), c.zwrite);
        // All three are checked, so one left over from the starting mode fails. The null test
        // comes first because Opaque has no keyword to compare with.
        for (const char* k : {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"})
            EXPECT_EQ(m.IsKeywordEnabled(k), c.keyword != nullptr && std::string(k) == c.keyword) << k;
        EXPECT_TRUE(m.IsKeywordEnabled("OTHER")) << "unrelated keywords stay";
    }
}

TEST(MaterialUtil, AnUnknownModeLeavesTheMaterialAsItIs) {
    Material m;
    MaterialUtil::SetMaterialRenderingMode(&m, MaterialUtil::Fade);
    for (int mode : {-1, 4}) MaterialUtil::SetMaterialRenderingMode(&m, mode);
    EXPECT_EQ(m.RawRenderQueue(), 3000);
    EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    // There is nothing to assert: the test passes if a null material is ignored without a crash.
    MaterialUtil::SetMaterialRenderingMode(nullptr, MaterialUtil::Fade);
}

}  // namespace
