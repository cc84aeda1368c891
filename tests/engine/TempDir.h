/*
 * Ties a uniquely named directory under the system temp path to the lifetime of one object, and
 * reads or writes whole files without newline translation.
 */
#pragma once
// A fresh folder per test, removed afterwards; raw file helpers.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kubrin::fixture {

class TempDir {
public:
    explicit TempDir(const char* tag = "kubrin-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real name. On
        // failure mPath stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) mPath = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    // A file that can't be opened reads as an empty string, just like an empty one.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace kubrin::fixture
