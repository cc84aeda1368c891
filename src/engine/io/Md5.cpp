/*
 * Computes MD5 digests of memory, text or a file as lowercase hex, using OpenSSL. Each entry point
 * feeds a Digest and returns its hex text; failures give an empty string.
 */
#include "engine/io/Md5.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace kubrin {

namespace {

struct Digest {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    bool ok = false;
    Digest() { ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1; }
    // Once a step has failed, ok stays false and later calls do nothing, so callers need no checks
    // between updates.
    void Update(const void* data, size_t size) {
        if (ok && size) ok = EVP_DigestUpdate(ctx.get(), data, size) == 1;
    }
    // Ends the digest, so call it once and last. Each byte gives two digits, high half first: 0xAF
    // becomes "af".
    std::string Hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ok || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
        static const char* kHex = "0123456789abcdef";
        std::string s;
        for (unsigned int i = 0; i < len; ++i) {
            s += kHex[md[i] >> 4];
            s += kHex[md[i] & 15];
        }
        return s;
    }
};

}  // namespace

std::string Md5::OfBytes(std::span<const uint8_t> bytes) {
    Digest d;
    d.Update(bytes.data(), bytes.size());
    return d.Hex();
}

std::string Md5::OfText(std::string_view text) {
    Digest d;
    d.Update(text.data(), text.size());
    return d.Hex();
}

std::string Md5::OfFile(const std::filesystem::path& path) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return {};
    Digest d;
    std::vector<unsigned char> buffer(1 << 16);
    while (true) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        d.Update(buffer.data(), n);
        // A short read means end of file or an error, and only ferror tells them apart.
        if (n < buffer.size()) {
            if (std::ferror(f.get())) return {};
            break;
        }
    }
    return d.Hex();
}

}  // namespace kubrin
