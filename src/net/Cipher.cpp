/*
 * Turns text into its MD5 digest, keeping empty text empty.
 */
#include "net/Cipher.h"

#include "engine/io/Md5.h"

namespace kubrin {

std::string Cipher::EncryptMD5(std::string_view text) {
    return text.empty() ? std::string() : Md5::OfText(text);
}

}  // namespace kubrin
