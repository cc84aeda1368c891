#pragma once
// Standard Base64 (RFC 4648 section 4: "+", "/", "=" padding).
//
//   Base64::Encode("{}")  -> "e30="
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kubrin {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view text);
};

}  // namespace kubrin
