#pragma once
// Standard Base64 (RFC 4648 section 4: "+", "/", "=" padding), strict on
// decode: a request header is outside input, so anything that is not the
// canonical encoding is refused rather than guessed at.
#include <optional>
#include <string>
#include <string_view>

namespace kubrin::server {

std::string Base64Encode(std::string_view bytes);
// None for a length that is not a multiple of 4, a character outside the
// alphabet, padding anywhere but the end, or non-zero bits under the padding.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace kubrin::server
