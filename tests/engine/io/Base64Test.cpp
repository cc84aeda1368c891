/*
 * Round trips text and raw bytes through Base64, an embedded zero included, and holds the decoder
 * to one canonical spelling: full padding, the + and / alphabet, no spaces, and zero in the bits
 * left over before the padding.
 */
#include "engine/io/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kubrin {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
    for (const std::string& text :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\xff\xfe\x00\x01", 4)}) {
        const auto decoded = Base64::Decode(Base64::Encode(text));
        ASSERT_TRUE(decoded.has_value()) << text;
        EXPECT_EQ(*decoded, text);
    }
    EXPECT_EQ(Base64::Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RefusesWhatIsNotTheCanonicalEncoding) {
    for (const char* text : {"abc", "ab=c", "====", "a===", "YQ", "YR==", "Y Q==", "YQ==YQ==", "-_8=", "YQ%3D"})
        EXPECT_FALSE(Base64::Decode(text).has_value()) << text;
}

}  // namespace
}  // namespace kubrin
