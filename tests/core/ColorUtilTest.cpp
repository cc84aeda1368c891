/*
 * Pins the conversion between hex text and colours in both directions: parsing, six-digit output,
 * a round trip over every byte value, and refusal of malformed text. Expected colours are written
 * as Color32 bytes and converted to Color for comparison. Output carries no alpha, so the round
 * trip stays at alpha 255, the value parsing gives to six digits.
 */
#include "core/ColorUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kubrin {
namespace {

TEST(ColorUtil, HexToColorReadsAlphaFirstAndDropsPrefixes) {
    struct Case {
        const char* text;
        Color32 want;
    };
    const Case cases[] = {
        {"#99000000", {0, 0, 0, 0x99}},
        {"#FF8000", {255, 128, 0, 255}},
        {"0xff8000", {255, 128, 0, 255}},
        {"0x80FF8000", {255, 128, 0, 128}},
        {"12ab34", {0x12, 0xAB, 0x34, 255}},
        {"##0x12ab34", {0x12, 0xAB, 0x34, 255}},   // every prefix goes
        {"12ab34cd9", {0x12, 0xAB, 0x34, 255}},    // not eight: the first six digits, opaque
    };
    for (const Case& c : cases) {
        const Color got = ColorUtil::HexToColor(c.text);
        EXPECT_EQ(got, Color(c.want)) << c.text;
    }
    // 0x99 is 153, and 153 / 255 = 0.6.
    EXPECT_FLOAT_EQ(ColorUtil::HexToColor("#99000000").a, 0.6f);
}

TEST(ColorUtil, ColorToHexWritesSixUpperCaseDigitsWithoutAlpha) {
    EXPECT_EQ(ColorUtil::ColorToHex(Color32(255, 128, 0, 17)), "FF8000");
    EXPECT_EQ(ColorUtil::ColorToHex(Color32(0, 10, 171, 255)), "000AAB");
}

TEST(ColorUtil, RoundTripsEveryByteValue) {
    for (int v = 0; v < 256; ++v) {
        const uint8_t b = static_cast<uint8_t>(v);
        // The channels differ so that a swap would show: v = 1 gives 1, 254 and 91. Each one still
        // runs through all 256 values.
        const Color32 colour(b, static_cast<uint8_t>(255 - b), static_cast<uint8_t>(b ^ 0x5A), 255);
        const std::string hex = ColorUtil::ColorToHex(colour);
        const Color32 back(ColorUtil::HexToColor(hex));
        EXPECT_EQ(back.r, colour.r) << hex;
        EXPECT_EQ(back.g, colour.g) << hex;
        EXPECT_EQ(back.b, colour.b) << hex;
        EXPECT_EQ(back.a, 255) << hex;
        EXPECT_EQ(ColorUtil::ColorToHex(back), hex);
    }
}

TEST(ColorUtil, TextThatIsNotAColourIsRefusedWithItsText) {
    for (const char* text : {"", "#", "#12345", "0xGG0000", "#12 456"}) {
        try {
            ColorUtil::HexToColor(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& e) {
            // The message must hold the text as passed in, prefix included and in single quotes.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kubrin
