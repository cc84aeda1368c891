#pragma once
// Standard Base64 (RFC 4648 section 4: "+", "/", "=" padding).
//
//   Base64::Encode("{}")      -> "e30="
//   Base64::Decode("e30=")    -> "{}"; none for anything but the canonical
//                                encoding, since what is decoded is usually
//                                outside input
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kubrin {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view text);
    // None for a length that is not a multiple of 4, a character outside the
    // alphabet, padding anywhere but the end, or non-zero bits under it.
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace kubrin
