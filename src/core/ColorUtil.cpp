/*
 * Converts between colours and hexadecimal text. Writing splits each byte into its high and low
 * four bits; reading strips the prefixes, picks the start of the red pair from the remaining
 * length and scales each byte by 1/255.
 */
#include "core/ColorUtil.h"

#include <stdexcept>

namespace kubrin {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every occurrence of `token`, found again after each removal, as a replace-all does.
void RemoveAll(std::string& text, std::string_view token) {
    // The search goes on from the erase point, so a token that forms across the join is kept:
    // "00xx" becomes "0x".
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) text.erase(at, token.size());
}

}  // namespace

std::string ColorUtil::ColorToHex(const Color32& colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(6, '0');
    const uint8_t bytes[3] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

Color ColorUtil::HexToColor(std::string_view text) {
    std::string hex(text);
    RemoveAll(hex, "0x");
    RemoveAll(hex, "#");
    uint8_t alpha = 255;
    size_t start = 0;
    // Only a length of exactly eight has an alpha pair in front. "#99000000" gives start 2 and
    // alpha 9 * 16 + 9 = 153, which is 0.6 after scaling.
    if (hex.size() == 8) start = 2;
    if (hex.size() < start + 6)
        throw std::invalid_argument("HexToColor: '" + std::string(text) + "' is not a colour (RRGGBB or AARRGGBB)");
    auto pair = [&](size_t at) {
        const int hi = HexDigit(hex[at]), lo = HexDigit(hex[at + 1]);
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("HexToColor: '" + std::string(text) + "' has a digit that is not hexadecimal");
        return static_cast<uint8_t>(hi * 16 + lo);
    };
    if (start == 2) alpha = pair(0);
    const uint8_t r = pair(start), g = pair(start + 2), b = pair(start + 4);
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, alpha / 255.0f);
}

}  // namespace kubrin
