#pragma once
// UTF-8 <-> codepoints. Malformed input (stray continuation bytes, overlong
// forms, surrogates, truncated sequences) decodes as U+FFFD one byte at a time,
// so any byte string can be shown without losing the text around it.
//
//   size_t pos = 0; while (pos < s.size()) { char32_t c = Utf8::Next(s, pos); ... }
//   Utf8::Append(out, U'設');   Utf8::ToUtf32("Olá")   Utf8::FromUtf32(U"Olá")
//   Utf8::Escaped("a\x1b[2Jb")  ->  "a\\x1B[2Jb"   (untrusted text made safe to print)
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

    // Text from untrusted input, fit for a message on a terminal: readable
    // UTF-8 stays as it is; control characters (which a terminal obeys),
    // bytes that are not UTF-8 and invisible format characters (zero widths,
    // direction overrides, the byte-order mark) become \xNN per byte, and a
    // backslash becomes \\ so an escape cannot be forged.
    static std::string Escaped(std::string_view s) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out;
        out.reserve(s.size());
        for (size_t pos = 0; pos < s.size();) {
            const size_t start = pos;
            const char32_t cp = Next(s, pos);
            const bool bad = cp == kReplacement && pos - start == 1;
            const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
            const bool invisible = (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
                                   (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
            if (cp == '\\') {
                out += "\\\\";
            } else if (bad || control || invisible) {
                for (size_t i = start; i < pos; ++i) {
                    const auto b = static_cast<unsigned char>(s[i]);
                    out += "\\x";
                    out += kHex[b >> 4];
                    out += kHex[b & 0xF];
                }
            } else {
                out.append(s.substr(start, pos - start));
            }
        }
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
