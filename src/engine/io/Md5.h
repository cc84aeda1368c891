#pragma once
// MD5 digests (RFC 1321) as 32 lower-case hex digits, through OpenSSL.
//
//   Md5::OfBytes(bytes)      "d41d8cd98f00b204e9800998ecf8427e" for no bytes
//   Md5::OfFile(path)        the whole file, read in pieces; "" when it cannot be read
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kubrin {

class Md5 {
public:
    static std::string OfBytes(std::span<const uint8_t> bytes);
    static std::string OfText(std::string_view text);
    static std::string OfFile(const std::filesystem::path& path);
};

}  // namespace kubrin
