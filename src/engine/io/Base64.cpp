/*
 * Packs three bytes into a 24-bit number and cuts it into four 6-bit alphabet indexes; decoding
 * reverses this through a lookup table built at compile time. The alphabet is spelled out once for
 * each direction, and the two copies must stay identical or encoded text no longer decodes to its
 * input.
 */
#include "engine/io/Base64.h"

#include <array>

namespace kubrin {

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One or two bytes are left over. The two bytes of "{}" (0x7B 0x7D) give v = 0x7B7D00, so
    // indexes 30, 55, 52 and one "=": "e30=".
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64::Encode(std::string_view text) {
    return Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

// Characters outside the alphabet map to -1. So does "=", which lets the same check refuse
// misplaced padding.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kTable = MakeDecodeTable();

}  // namespace

std::optional<std::string> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Only counts "=" in the last two places. "AB=C" counts 1, but its "=" sits at k = 2, below 4
    // - 1, so the table refuses it.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int8_t d;
            if (c == '=' && last && k >= 4 - padding) d = 0;
            else d = kTable[static_cast<uint8_t>(c)];
            if (d < 0) return std::nullopt;
            v = v << 6 | uint32_t(d);
        }
        out += char(v >> 16 & 255);
        if (!(last && padding == 2)) out += char(v >> 8 & 255);
        if (!(last && padding >= 1)) out += char(v & 255);
        // Canonical form only: the bits the padding hides must be zero.
        if (last && padding == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        // "e31=" would also give "{}", but leaves v = 0x7B7D40 with a non-zero low byte, so it is
        // refused.
        if (last && padding == 1 && (v & 0xFF) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace kubrin
