/*
 * Checks ImageCodec by round trips and against libpng and turbojpeg used directly. Pixels lie in
 * memory bottom row first while the files hold the top row first, so encoding and decoding must
 * each flip the rows. A round trip alone would still pass if neither did, which is why one test
 * reads the PNG with libpng and another decodes a JPEG made by turbojpeg. The remaining tests
 * cover grey images, damaged data and impossible sizes.
 */
#include "engine/io/ImageCodec.h"

#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

namespace kubrin {
namespace {

// A 3x2 image whose every pixel is distinct, bottom row first.
std::vector<uint8_t> Pattern(int w, int h, int channels) {
    std::vector<uint8_t> p(size_t(w) * h * channels);
    // The step 37 is odd, so the first 256 bytes all differ. The largest image here has 24 bytes,
    // so any swapped channel, pixel or row changes the result.
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 37 + 11);
    return p;
}

TEST(ImageCodec, PngRoundTripKeepsPixelsAndRowOrder) {
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const int w = 3, h = 2;
        auto pixels = Pattern(w, h, channels);
        std::vector<uint8_t> png;
        std::string err;
        ASSERT_TRUE(ImageCodec::EncodePNG(pixels.data(), w, h, channels, png, err)) << err;
        EXPECT_EQ(ImageCodec::Detect(png), ImageFileType::PNG);
        DecodedImage img;
        ASSERT_TRUE(ImageCodec::Decode(png, img, err)) << err;
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.channels, channels);
        EXPECT_EQ(img.pixels, pixels);
    }
}

// The file must be stored upright: its first row is our top row (the last in memory).
TEST(ImageCodec, PngFileStoresTopRowFirst) {
    const uint8_t pixels[] = {10, 10, 10, 200, 200, 200};   // 1x2 grey: bottom 10, top 200
    std::vector<uint8_t> png;
    std::string err;
    ASSERT_TRUE(ImageCodec::EncodePNG(pixels, 1, 2, 3, png, err)) << err;
    png_image image{};
    // libpng's simplified API wants a zeroed struct with its version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Must come after begin_read, which fills in the format found in the file; setting it here
    // asks for conversion to RGB.
    image.format = PNG_FORMAT_RGB;
    uint8_t topDown[6];
    // The positive row stride of 3 bytes makes libpng deliver the top row first.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, topDown, 3, nullptr));
    EXPECT_EQ(topDown[0], 200);
    EXPECT_EQ(topDown[3], 10);
}

TEST(ImageCodec, GreyAndGreyAlphaDecodeAsRgbAndRgba) {
    // The same four bytes serve twice: as four grey pixels, or as two grey-alpha pixels (0, 128)
    // and (255, 64). Grey must be repeated into red, green and blue, with alpha carried over as
    // the fourth channel.
    const uint8_t grey[] = {0, 128, 255, 64};
    std::string err;
    for (int channels : {1, 2}) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(ImageCodec::EncodePNG(grey, channels == 1 ? 4 : 2, 1, channels, png, err)) << err;
        DecodedImage img;
        ASSERT_TRUE(ImageCodec::Decode(png, img, err)) << err;
        EXPECT_EQ(img.channels, channels == 1 ? 3 : 4);
        if (channels == 1) {
            EXPECT_EQ(img.pixels[3 * 1 + 0], 128);
            EXPECT_EQ(img.pixels[3 * 1 + 2], 128);
        } else {
            EXPECT_EQ(img.pixels[4 * 0 + 3], 128);   // alpha of the first pixel
            EXPECT_EQ(img.pixels[4 * 1 + 0], 255);
        }
    }
}

TEST(ImageCodec, JpegDecodesBottomRowFirst) {
    // Encode a top-red / bottom-blue 16x16 JPEG with turbojpeg, stored upright.
    const int w = 16, h = 16;
    std::vector<uint8_t> topDown(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &topDown[(size_t(y) * w + x) * 3];
            // The colour changes at row 8, on the border between 8x8 JPEG blocks, so each block is
            // a single colour and compression hardly blurs the edge.
            p[0] = y < h / 2 ? 240 : 10;
            p[1] = 10;
            p[2] = y < h / 2 ? 10 : 240;
        }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer turbojpeg allocates the output itself, so the bytes are copied out before
    // tjFree releases them. JPEG is lossy, hence the loose limits of 200 and 50 further down.
    ASSERT_EQ(tjCompress2(tj, topDown.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
    std::vector<uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);

    DecodedImage img;
    std::string err;
    ASSERT_EQ(ImageCodec::Detect(bytes), ImageFileType::JPEG);
    ASSERT_TRUE(ImageCodec::Decode(bytes, img, err)) << err;
    ASSERT_EQ(img.channels, 3);
    const uint8_t* bottom = &img.pixels[0];
    // The top row is the last one in memory, at offset 15 * 16 * 3 = 720.
    const uint8_t* top = &img.pixels[(size_t(h - 1) * w) * 3];
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 50);
}

TEST(ImageCodec, BadDataGivesAClearError) {
    std::vector<uint8_t> png;
    std::string err;
    const uint8_t px[] = {1, 2, 3, 4};
    ASSERT_TRUE(ImageCodec::EncodePNG(px, 1, 1, 4, png, err));
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> corrupt = png;
    // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk. They stay intact, so
    // the data still looks like a PNG and the failure comes from the chunks after them.
    for (size_t i = 33; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
    const std::vector<uint8_t> jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fragment;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", text, "neither PNG nor JPEG"},
        {"truncated png", truncated, "PNG"},
        {"corrupt png", corrupt, "PNG"},
        {"truncated jpeg", jpegHeaderOnly, "JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage img;
        // Cleared so that a message left by the previous case cannot satisfy this one.
        err.clear();
        EXPECT_FALSE(ImageCodec::Decode(c.bytes, img, err));
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
}

TEST(ImageCodec, RefusesAbsurdSizes) {
    std::vector<uint8_t> out;
    std::string err;
    const uint8_t px[4] = {};
    EXPECT_FALSE(ImageCodec::EncodePNG(px, 0, 1, 4, out, err));
    EXPECT_FALSE(ImageCodec::EncodePNG(px, 1, 1, 5, out, err));
    // The claimed image would take 2^42 bytes while px holds four, so the refusal has to come
    // before any pixel is read.
    EXPECT_FALSE(ImageCodec::EncodePNG(px, 1 << 20, 1 << 20, 4, out, err));
    // A PNG header claiming 100000 x 100000 pixels is refused before allocating.
    uint8_t header[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                        0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    DecodedImage img;
    EXPECT_FALSE(ImageCodec::Decode(header, img, err));
}

}  // namespace
}  // namespace kubrin
