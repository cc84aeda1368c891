#pragma once
// UTF-8 <-> codepoints. Malformed input (stray continuation bytes, overlong
// forms, surrogates, truncated sequences) decodes as U+FFFD one byte at a time,
// so any byte string can be shown without losing the text around it.
//
//   size_t pos = 0; while (pos < s.size()) { char32_t c = Utf8::Next(s, pos); ... }
//   Utf8::Append(out, U'設');   Utf8::ToUtf32("Olá")   Utf8::FromUtf32(U"Olá")
#include <cstddef>
#include <string>
#include <string_view>

namespace kubrin {

struct Utf8 {
    static constexpr char32_t kReplacement = 0xFFFD;

    // The codepoint at `pos`; advances `pos` past it (by one byte on bad input).
    static char32_t Next(std::string_view s, size_t& pos) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
        const unsigned char b0 = byte(pos);
        if (b0 < 0x80) {
            ++pos;
            return b0;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2; cp = b0 & 0x1F; min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3; cp = b0 & 0x0F; min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4; cp = b0 & 0x07; min = 0x10000;
        } else {
            ++pos;
            return kReplacement;
        }
        if (pos + static_cast<size_t>(length) > s.size()) {
            ++pos;
            return kReplacement;
        }
        for (int i = 1; i < length; ++i) {
            const unsigned char b = byte(pos + static_cast<size_t>(i));
            if ((b & 0xC0) != 0x80) {
                ++pos;
                return kReplacement;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++pos;
            return kReplacement;
        }
        pos += static_cast<size_t>(length);
        return cp;
    }

    static void Append(std::string& out, char32_t cp) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    static std::u32string ToUtf32(std::string_view s) {
        std::u32string out;
        out.reserve(s.size());
        for (size_t pos = 0; pos < s.size();) out += Next(s, pos);
        return out;
    }

    static std::string FromUtf32(std::u32string_view s) {
        std::string out;
        out.reserve(s.size());
        for (char32_t cp : s) Append(out, cp);
        return out;
    }
};

}  // namespace kubrin
