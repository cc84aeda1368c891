#pragma once
// Shared by the fuzz mains: a scratch folder (on /dev/shm when there is one,
// so the file round trips stay in memory), raw file writes, and a check that
// aborts with a message, which libFuzzer reports as a crash with the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kubrin::fuzz {

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/kubrin-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::path made = pattern;
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(ScratchDir(), ec); });
        return made;
    }();
    return dir;
}

// A fresh, empty folder for one input.
inline std::filesystem::path FreshDir() {
    const std::filesystem::path dir = ScratchDir() / "case";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline uintmax_t FileSize(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

#define KUBRIN_FUZZ_REQUIRE(cond, ...)                                              \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "fuzz check failed: %s: ", #cond);                 \
            std::fprintf(stderr, __VA_ARGS__);                                      \
            std::fprintf(stderr, "\n");                                             \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

}  // namespace kubrin::fuzz
