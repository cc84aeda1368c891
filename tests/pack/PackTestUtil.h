#pragma once
// Shared helpers of the packer tests: a temporary folder per test, sources
// written as text, and summaries of meshes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TextVoxel.h"
#include "VoxelSource.h"

namespace kubrin::pack::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        mPath = std::filesystem::temp_directory_path() / ("kubrin-pack-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(mPath);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        const auto p = mPath / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const auto p = mPath / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

private:
    std::filesystem::path mPath;
};

inline VoxelSource ParseKvox(const std::string& text) {
    VoxelSource src;
    std::string error;
    EXPECT_TRUE(ReadTextVoxel(text, src, error)) << error;
    return src;
}

// A source of one frame from voxels.
inline VoxelSource SourceOf(std::vector<SourceVoxel> voxels) {
    VoxelSource s;
    s.frames.push_back({std::move(voxels)});
    return s;
}

// The shared fixtures beside the checkout; KUBRIN_SHARED_DIR in the
// environment points elsewhere (a worktree that has none beside it).
inline std::string SharedVoxDir() {
    const char* env = std::getenv("KUBRIN_SHARED_DIR");
    return std::string(env && *env ? env : KUBRIN_SHARED_DIR) + "/fixtures/vox";
}

}  // namespace kubrin::pack::test
