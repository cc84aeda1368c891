// MD5 digests: the published test vectors, and files read in pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/Md5.h"

namespace kubrin {
namespace {

TEST(Md5, PublishedVectorsAndFiles) {
    // RFC 1321, appendix A.5
    EXPECT_EQ(Md5::OfText(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::OfText("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::OfText("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // A file longer than one read buffer gives the digest of its bytes.
    const auto path = std::filesystem::temp_directory_path() / "kubrin-md5-test.bin";
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 + 7);
    std::ofstream(path, std::ios::binary) << big;
    EXPECT_EQ(Md5::OfFile(path), Md5::OfText(big));
    std::filesystem::remove(path);
    EXPECT_EQ(Md5::OfFile(path), "");   // missing
}

}  // namespace
}  // namespace kubrin
