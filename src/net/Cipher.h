#pragma once
// Cipher: the digests the web services expect.
//
//   Cipher::EncryptMD5("abc")  -> "900150983cd24fb0d6963f7d28e17f72"
//   Cipher::EncryptMD5("")     -> ""   (not the digest of no bytes)
#include <string>
#include <string_view>

namespace kubrin {

class Cipher {
public:
    static std::string EncryptMD5(std::string_view text);   // of the UTF-8 bytes, 32 lower-case hex digits
};

}  // namespace kubrin
