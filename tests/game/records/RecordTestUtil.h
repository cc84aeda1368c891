#pragma once
// Helpers for the record-file tests: a fresh data folder per test, raw file
// access and little-endian byte building.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/runtime/Singletons.h"
#include "game/records/ModelRecordManager.h"

namespace kubrin::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Concatenation of int32 values (little-endian) and raw byte strings.
struct ByteString {
    Bytes bytes;
    ByteString& I32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    ByteString& Str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteString& Raw(std::initializer_list<uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    ByteString& Record(int32_t id, int32_t total, int32_t filled, int32_t flags) {
        return I32(id).I32(total).I32(filled).I32(flags);
    }
    ByteString& Entry(const std::string& id) { return I32(static_cast<int32_t>(id.size())).Str(id); }
    operator Bytes() const { return bytes; }
};

inline ByteString RecordHeader() { return ByteString().Str("version:").I32(1); }

// A fresh persistent-data folder per test; every singleton (the record
// manager among them) is dropped before and after so no state leaks.
class RecordFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singletons::ResetAll();
        std::string pattern = (std::filesystem::temp_directory_path() / "kubrin-records-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        Paths::Set(mDir, mDir / "cache");
    }
    void TearDown() override {
        Singletons::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    std::filesystem::path RecordFile() const { return mDir / ModelRecordManager::FILE_NAME; }
    std::filesystem::path UnlockFile() const { return mDir / "ModelUnlock"; }
    std::filesystem::path VoxelDir() const { return mDir / "FilledVoxels"; }

    std::filesystem::path mDir;
};

}  // namespace kubrin::testing
