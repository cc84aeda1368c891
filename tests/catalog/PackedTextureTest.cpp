// Chroma packing (worker, scheduler routine, shader), the texture item's
// compression path and MaterialUtil's texture copies.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "CatalogFixture.h"
#include "engine/HeadlessWindow.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialUtil.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "net/ChromaPack.h"
#include "net/TextureItem.h"

namespace kubrin::test {
namespace {

using PackedTextureTest = CatalogTest;

// The smallest input fixes the byte layout. Width 2 packs to 3, so a byte sits at row * 3 +
// column, and the single 2 x 2 block adds one Cr and one Cb byte. Luma of pure red is 0.299 * 255
// = 76.2, stored as 76. Red drives Cr to its top value and pulls Cb below the neutral 127.
TEST(ChromaPackBytes, PureRedAndItsBlock) {
    const std::vector<Color32> red(4, Color32(255, 0, 0, 255));
    const std::vector<uint8_t> packed = ChromaPack::Pack(red, 2, 2);
    // 3 x 2: luma in columns 0..1, Cr (row 0) and Cb (row 1) in column 2.
    ASSERT_EQ(packed.size(), 6u);
    EXPECT_EQ(packed[0], 76);
    EXPECT_EQ(packed[1], 76);
    EXPECT_EQ(packed[3], 76);
    EXPECT_EQ(packed[2], 255) << "Cr";
    EXPECT_EQ(packed[5], 84) << "Cb";
}

// The left block is a checkerboard whose two rows differ, so swapping the rows would turn bytes 0
// and 6 around and fail. Columns 0..3 hold luma and columns 4..5 one chroma byte per block, which
// puts the left block's Cr at 4 and its Cb at 6 + 4 = 10.
TEST(ChromaPackBytes, BlocksAverageTheirFourPixelsAndRowsCountFromTheBottom) {
    // 4 x 2: the left block black and white, the right block all blue.
    const std::vector<Color32> colors = {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255},
                                         {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    const std::vector<uint8_t> packed = ChromaPack::Pack(colors, 4, 2);
    ASSERT_EQ(packed.size(), 12u);   // rows of 6
    EXPECT_EQ(packed[0], 0);
    EXPECT_EQ(packed[1], 255);
    EXPECT_EQ(packed[6 + 0], 255) << "row 1 is the second row of colours";
    // A grey has no colour difference, so its chroma is the middle of 0..255: 127.5, stored as
    // 127.
    EXPECT_EQ(packed[4], 127) << "grey block: Cr at the middle";
    EXPECT_EQ(packed[6 + 4], 127) << "grey block: Cb at the middle";
    EXPECT_EQ(packed[6 + 5], 255) << "blue block: Cb at the top";
}

// Accepted formats all end as the same Alpha8 texture, three halves as wide as the source: 8 x 6
// becomes 12 x 6. The refused format has to fail in the constructor, before there is a job whose
// callback could be waited for.
TEST_F(PackedTextureTest, SourcesOfEveryFormatButTransparentArePacked) {
    struct Case {
        TextureFormat format;
        bool accepted;
    };
    for (const Case& c : {Case{TextureFormat::RGB24, true}, Case{TextureFormat::RGBA32, true},
                          Case{TextureFormat::Alpha8, true}, Case{TextureFormat::ARGB32, false}}) {
        SCOPED_TRACE(TextureFormatName(c.format));
        auto source = Picture(8, 6, c.format);
        if (!c.accepted) {
            try {
                ChromaPack pack(source, false);
                FAIL() << "accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "ChromaPack does not support transparent texture.");
            }
            continue;
        }
        std::shared_ptr<Texture2D> packed;
        // The result comes through the callback, not as a return value, so the test runs frames
        // until the pointer is set. The second argument, false, asks for a new texture.
        ChromaPack::Compress(source, false, [&](std::shared_ptr<Texture2D> t) { packed = std::move(t); });
        ASSERT_TRUE(FramesUntil([&] { return packed != nullptr; }));
        EXPECT_EQ(packed->Width(), 12);
        EXPECT_EQ(packed->Height(), 6);
        EXPECT_EQ(packed->Format(), TextureFormat::Alpha8);
        EXPECT_FALSE(packed->IsReadable()) << "held only as the packed GPU texture";
        EXPECT_FALSE(packed->MipChain()) << "mipmaps would mix luma and chroma";
        EXPECT_EQ(source->Width(), 8) << "not in place: the source stays";
    }
}

// The callback hands back the same object it was given, so every holder of the source sees its
// size and format change: width 8 becomes 12 and the colours are now luma and chroma bytes. Code
// that still needs the original picture must pack with false instead.
TEST_F(PackedTextureTest, InPlaceTheSourceBecomesThePackedTexture) {
    auto source = Picture(8, 4);
    std::shared_ptr<Texture2D> packed;
    ChromaPack::Compress(source, true, [&](std::shared_ptr<Texture2D> t) { packed = std::move(t); });
    ASSERT_TRUE(FramesUntil([&] { return packed != nullptr; }));
    EXPECT_EQ(packed, source);
    EXPECT_EQ(source->Width(), 12);
    EXPECT_EQ(source->Format(), TextureFormat::Alpha8);
}

// Four pixels share one chroma pair, so packing loses detail wherever colour changes inside a
// block. Here neighbours differ by 8 in red, 4 in green and 1 in blue at most, which keeps that
// loss small. All values stay within a byte: red ends at 31 * 8 = 248, green at 200 - 124 = 76,
// blue at 60 + 62 = 122.
TEST(ChromaPackBytes, UnpackingComesCloseToTheSourceOnSmoothPictures) {
    const int w = 32, h = 32;
    std::vector<Color32> colors;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colors.emplace_back(uint8_t(x * 8), uint8_t(200 - y * 4), uint8_t(60 + x + y), 255);
    const auto packed = ChromaPack::Pack(colors, w, h);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unpack takes the width and height of the source, not of the packed data, and the
            // same bottom-up pixel coordinates as the colour array.
            const Color32 a = colors[size_t(y) * w + x], b = ChromaPack::Unpack(packed, w, h, x, y);
            worst = std::max({worst, std::fabs(double(a.r) - b.r), std::fabs(double(a.g) - b.g),
                              std::fabs(double(a.b) - b.b)});
        }
    EXPECT_LE(worst, 12.0) << "a gradient keeps its colours within a few steps";
}

// The two keywords are a pair of which exactly one is on after each call, so switching back has to
// clear the first as well as set the second. The width given to CorrectEdge is stored unchanged in
// _TexWidth; it is the packed width, as 384 is for a picture 256 wide.
TEST(ChromaPackMaterial, GreyscaleSwitchAndEdgeCorrection) {
    Material m;
    ChromaPack::SetGreyscale(m, true);
    EXPECT_TRUE(m.IsKeywordEnabled("GREYSCALE_ON"));
    EXPECT_FALSE(m.IsKeywordEnabled("GREYSCALE_OFF"));
    ChromaPack::SetGreyscale(m, false);
    EXPECT_FALSE(m.IsKeywordEnabled("GREYSCALE_ON"));
    EXPECT_TRUE(m.IsKeywordEnabled("GREYSCALE_OFF"));
    ChromaPack::CorrectEdge(m, 384);
    EXPECT_EQ(m.GetFloat("_TexWidth"), 384.0f);
}

// [SECTION] TextureItem

TEST_F(PackedTextureTest, TextureItemsAreReadyAsTheirFormatAllows) {
    struct Case {
        const char* name;
        TextureFormat format;
        bool compress;
        bool waits;
        const char* shader;
    };
    const Case cases[] = {
        {"RGB24 packed", TextureFormat::RGB24, true, true, TextureItem::SHADER_CHROMA_PACK24},
        {"ARGB32 copied", TextureFormat::ARGB32, true, false, TextureItem::SHADER_DEFAULT},
        {"no compression", TextureFormat::RGB24, false, false, TextureItem::SHADER_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = Picture(16, 16, c.format);
        auto item = std::make_shared<TextureItem>("2001.fox", picture, c.compress);
        // Checked before any frame has run, so this is the state the constructor leaves behind.
        EXPECT_EQ(item->compressing(), c.waits);
        EXPECT_EQ(item->mShaderName, c.shader);
        // The constructor renames the caller's own texture to the key, and the replacement carries
        // that name too.
        EXPECT_EQ(picture->Name(), "2001.fox");
        if (c.waits) {
            ASSERT_TRUE(FramesUntil([&] { return !item->keepWaiting(); }));
        }
        // True in the uncompressed case as well, so the flag says that the item is finished, not
        // that its texture was packed.
        EXPECT_TRUE(item->mCompressed);
        const bool replaced = c.compress;
        EXPECT_EQ(item->mainTexture() != picture, replaced);
        if (replaced) {
            EXPECT_FALSE(item->mainTexture()->IsReadable());
        }
        EXPECT_EQ(item->mainTexture()->Name(), "2001.fox");
    }
}

TEST(TextureItemErrors, KeyAndTextureAreRequired) {
    auto picture = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24, false);
    // Each call breaks one argument only, so the message shows which check refused it. The text
    // "accepted" comes back when nothing was thrown and matches neither expected message.
    auto refusal = [](const std::string& key, std::shared_ptr<Texture2D> texture) -> std::string {
        try {
            TextureItem item(key, std::move(texture), false);
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_EQ(refusal("", picture), "Invalid key.");
    EXPECT_EQ(refusal("k", nullptr), "Invalid texture");
}

// For an item with the default shader, grey means another shader; for a packed one the shader
// stays and a keyword switches the look. The packed item must be finished first, since the
// expected width of 6 (4 * 3 / 2) is that of its packed texture.
TEST_F(PackedTextureTest, UpdateMaterialPicksTheShaderForTheLook) {
    auto plain = std::make_shared<TextureItem>("plain", Picture(4, 4, TextureFormat::ARGB32), true);
    auto packed = std::make_shared<TextureItem>("packed", Picture(4, 4), true);
    ASSERT_TRUE(FramesUntil([&] { return !packed->keepWaiting(); }));
    struct Case {
        std::shared_ptr<TextureItem> item;
        bool grey;
        const char* shader;
        const char* keyword;
    };
    const Case cases[] = {{plain, false, "UI/Default", nullptr},
                          {plain, true, "UI/GreyScale", nullptr},
                          {packed, false, "ChromaPack/Opaque", "GREYSCALE_OFF"},
                          {packed, true, "ChromaPack/Opaque", "GREYSCALE_ON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shader) + (c.grey ? " grey" : ""));
        // Keeping a second reference holds the old material alive, so a new one cannot be
        // allocated at the same address and make the comparison below misleading.
        auto old = std::make_shared<Material>();
        std::shared_ptr<Material> material = old;
        c.item->UpdateMaterial(material, c.grey);
        ASSERT_NE(material, old) << "a new material replaces the given one";
        ASSERT_NE(material->GetShader(), nullptr);
        EXPECT_EQ(material->GetShader()->Name(), c.shader);
        if (c.keyword) {
            EXPECT_TRUE(material->IsKeywordEnabled(c.keyword));
            EXPECT_EQ(material->GetFloat("_TexWidth"), 6.0f);
        }
    }
    std::shared_ptr<Material> untouched;
    // Clear takes the main texture away, after which UpdateMaterial leaves even a null material
    // pointer as it was.
    plain->Clear();
    plain->UpdateMaterial(untouched, false);
    EXPECT_EQ(untouched, nullptr) << "nothing without a main texture";
}

// [SECTION] MaterialUtil

TEST(MaterialUtilTextures, CopiesAndReleases) {
    auto source = std::make_shared<Texture2D>(3, 2, TextureFormat::ARGB32, true);
    source->SetPixel32(1, 1, Color32(10, 20, 30, 40));
    source->Apply();

    // The copy keeps format and pixels but drops the source's mip chain; the second argument
    // decides whether the copy stays readable.
    auto same = MaterialUtil::CopyTexture(source, true);
    EXPECT_EQ(same->Format(), TextureFormat::ARGB32);
    EXPECT_FALSE(same->MipChain());
    EXPECT_EQ(same->GetPixel32(1, 1).b, 30);
    EXPECT_FALSE(MaterialUtil::CopyTexture(source, false)->IsReadable());

    // The second argument selects the format: false gives RGB24, true ARGB32. The source is
    // readable here, and the test opens no window for the copy.
    auto rgb = MaterialUtil::CopyNonReadableTexture(source, false, true);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->Format(), TextureFormat::RGB24);
    EXPECT_EQ(rgb->GetPixel32(1, 1).g, 20);
    EXPECT_EQ(MaterialUtil::CopyNonReadableTexture(source, true, false)->Format(), TextureFormat::ARGB32);

    MaterialUtil::DoReleaseTextureData(source, false);
    EXPECT_EQ(source->Width(), 3) << "only a texture said to be readable is released";
    // DestroyTexture also nulls the pointer passed to it, so a second reference is needed to look
    // at the object afterwards. Other holders are left with a valid 1 x 1 texture, not a dangling
    // one.
    std::shared_ptr<Texture2D> held = source;
    MaterialUtil::DestroyTexture(source, true);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(held->Width(), 1);
    EXPECT_EQ(held->Height(), 1);
    EXPECT_EQ(held->Format(), TextureFormat::Alpha8);
    EXPECT_FALSE(held->IsReadable());
}

// [SECTION] On the GPU

class PackedTextureGpuTest : public PackedTextureTest {
protected:
    // A skip in SetUp keeps the test body from running, but TearDown still runs, with a null
    // window that reset accepts.
    void SetUp() override {
        PackedTextureTest::SetUp();
        std::string error;
        window = CreateHeadlessWindow(64, 64, error);
        if (!window) GTEST_SKIP() << "no headless GL: " << error;
    }
    // The window goes first, while what the base fixture set up still exists.
    void TearDown() override {
        window.reset();
        PackedTextureTest::TearDown();
    }
    std::unique_ptr<Window> window;
};

TEST_F(PackedTextureGpuTest, AnUnreadableTextureIsCopiedThroughARenderTarget) {
    auto source = Picture(16, 8);
    source->Apply(false, true);
    source->NativeTexture();   // uploaded; its pixels are gone
    auto copy = MaterialUtil::CopyNonReadableTexture(source, false, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsReadable());
    // The source can no longer be read, so the expected colour comes from a second picture made
    // with the same arguments. The pixel is the far corner of 16 x 8.
    const Color32 expected = Picture(16, 8)->GetPixel32(15, 7);
    EXPECT_EQ(copy->GetPixel32(15, 7).r, expected.r);
    EXPECT_EQ(copy->GetPixel32(15, 7).g, expected.g);
    EXPECT_EQ(RenderTexture::Active(), nullptr) << "the active target is restored";
}

// Uses the gradient of the byte test, but lets the shader do the unpacking. The target has the
// source's size, so drawn and source pixels compare one to one.
TEST_F(PackedTextureGpuTest, TheShaderDrawsThePackedPictureInColourAndGrey) {
    const int w = 32, h = 32;
    auto source = std::make_shared<Texture2D>(w, h, TextureFormat::RGB24, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) source->SetPixel32(x, y, Color32(uint8_t(x * 8), uint8_t(200 - y * 4), uint8_t(60 + x + y)));
    std::shared_ptr<Texture2D> packed;
    ChromaPack::Compress(MaterialUtil::CopyTexture(source, true), false,
                         [&](std::shared_ptr<Texture2D> t) { packed = std::move(t); });
    ASSERT_TRUE(FramesUntil([&] { return packed != nullptr; }));
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        Material material(Shader::Find("ChromaPack/Opaque"));
        ASSERT_NE(material.GetShader(), nullptr);
        ChromaPack::SetGreyscale(material, grey);
        // In the packed texture, 48 wide, the luma of column 31 lies right beside the chroma in
        // column 32, so sampling at the right edge could mix the two. The shader is given the
        // packed width for this.
        ChromaPack::CorrectEdge(material, packed->Width());
        auto target = RenderTexture::GetTemporary(w, h, 0);
        Renderer::Blit(packed.get(), target.get(), &material);
        // ReadPixels takes its pixels from the active target, so the target is made active first,
        // and deactivated before it goes back to the pool.
        RenderTexture::SetActive(target);
        Texture2D drawn(w, h, TextureFormat::RGBA32, false);
        ASSERT_TRUE(drawn.ReadPixels(Rect(0, 0, float(w), float(h)), 0, 0));
        RenderTexture::SetActive(nullptr);
        RenderTexture::ReleaseTemporary(target);
        double worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color32 s = source->GetPixel32(x, y), d = drawn.GetPixel32(x, y);
                const double luma = 0.299 * s.r + 0.587 * s.g + 0.114 * s.b;
                // In grey all three channels must equal the luma. Pixel (0, 0) is (0, 200, 60), so
                // 0.587 * 200 + 0.114 * 60 = 124.2 is expected in each.
                const double er = grey ? luma : s.r, eg = grey ? luma : s.g, eb = grey ? luma : s.b;
                worst = std::max({worst, std::fabs(er - d.r), std::fabs(eg - d.g), std::fabs(eb - d.b)});
            }
        EXPECT_LE(worst, 12.0) << "a gradient keeps its colours, at the edges too";
    }
}

}  // namespace
}  // namespace kubrin::test
