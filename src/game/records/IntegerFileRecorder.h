#pragma once
// IntegerFileRecorder: a file of fixed-width unsigned integers, appended in
// batches and read back whole. The game keeps one on the folder
// PDD/FilledVoxels with 2 bytes per item and selects one file per model.
//
// File layout (no header): item 0, item 1, ... each `bytesPerItem` bytes,
// unsigned, little-endian, in the order appended. For filled voxels:
//
//   offset 2k: uint16 LE  index of the k-th voxel filled (repeats and
//                         out-of-range indexes may occur; readers skip them)
//
//   IntegerFileRecorder(dir, bytesPerItem)  1, 2 or 4, else std::invalid_argument
//   SetFileName(name)   closes the open handle, selects the file
//   Read()              every whole item of the file
//   Append(list[, start, end])  one batch; false (logged) when it failed
//   ClearRecord()       deletes the file
//   CloseFileStream()
//
// A file that ends in part of an item (the process died inside an append)
// reads as its whole items; the stray bytes are cut off when the next append
// opens the file, so later items stay aligned. A failed append is undone
// (the file is cut back to where it started) so a batch is never half
// recorded by a returned false. Durability as for ByteFileRecorder: a
// returned append is in the kernel and survives the process being killed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kubrin {

class IntegerFileRecorder {
public:
    static const std::vector<int32_t> ZERO_INTEGERS;  // shared empty answer
    static constexpr size_t BUFFER_SIZE = 65536;

    IntegerFileRecorder(std::filesystem::path path, int bytesPerItem);
    ~IntegerFileRecorder();
    IntegerFileRecorder(const IntegerFileRecorder&) = delete;
    IntegerFileRecorder& operator=(const IntegerFileRecorder&) = delete;

    void SetFileName(std::string name);
    const std::string& FileName() const { return mFileName; }
    int BytesPerItem() const { return mBytesPerItem; }

    // Closes the open handle first. Items decode as unsigned values (4-byte
    // items above INT32_MAX wrap). Missing file: the empty array; a read
    // error is logged and also gives the empty array.
    std::vector<int32_t> Read();
    // Items [start, end) of list (clamped to the list). Values are stored in
    // bytesPerItem bytes (higher bits dropped).
    bool Append(const std::vector<int32_t>& list);
    bool Append(const std::vector<int32_t>& list, size_t start, size_t end);
    void ClearRecord();
    void CloseFileStream();

    std::filesystem::path FilePath() const { return mPath / mFileName; }

private:
    bool OpenStream();
    void Fail(std::string_view what, int error);

    std::filesystem::path mPath;       // directory
    std::string mFileName;
    int mBytesPerItem;
    int mFileStream = -1;              // append handle (POSIX fd)
    int64_t mWriteOffset = 0;          // end of the last whole item while the handle is open
    std::vector<uint8_t> mBytesBuffer; // BUFFER_SIZE bytes, allocated once
};

}  // namespace kubrin
