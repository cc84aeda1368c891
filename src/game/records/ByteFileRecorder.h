#pragma once
// ByteFileRecorder: one binary file of the player's progress, read whole and
// written in place or appended through a write handle that stays open.
//
//   GetInt / PutInt          int32, little-endian, two's complement, 4 bytes
//   GetString / PutString    UTF-8 in a fixed-length field, zero-padded
//   Read()                   the whole file; empty when missing or unreadable
//   Write(bytes, s, e, pos)  bytes[s, e) at pos; pos < 0 appends and reports the offset used
//   Truncate(length)         drops a torn tail so later appends stay aligned
//   CloseFileStream()        syncs and closes the write handle
//
// Durability: there is no buffering of our own. A write that returned true
// has been handed to the kernel with pwrite, so it survives the death of the
// process (a SIGKILL included); what sits in the page cache survives
// everything but a power cut. Closing the handle runs fdatasync, which is as
// far as power-cut safety goes without paying a disk sync on every tap.
//
// A failed write is logged, the handle is closed (the next write reopens the
// file) and whatever the failed write added past the old end of the file is
// cut off again, so a half-written append never shifts later appends.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

class ByteFileRecorder {
public:
    // A shared empty array, the answer of Read() when nothing could be read.
    static const std::vector<uint8_t> ZERO_INTEGERS;

    ByteFileRecorder(std::filesystem::path path, std::string fileName);
    ~ByteFileRecorder();
    ByteFileRecorder(const ByteFileRecorder&) = delete;
    ByteFileRecorder& operator=(const ByteFileRecorder&) = delete;

    // [SECTION] Buffer coding. Reads and writes past the buffer throw
    // std::out_of_range; readers of outside data check lengths first.
    static int32_t GetInt(std::span<const uint8_t> buffer, int& index);
    static void PutInt(std::span<uint8_t> buffer, int& index, int32_t value);
    // Exactly constLength bytes: the UTF-8 text, then zeros. A text longer
    // than constLength bytes throws std::invalid_argument.
    static void PutString(std::span<uint8_t> buffer, int& index, std::string_view text, int constLength);
    // Bytes up to the first zero or constLength bytes, whichever comes first;
    // always advances by constLength. Bytes are kept as stored.
    static std::string GetString(std::span<const uint8_t> buffer, int& index, int constLength);

    // [SECTION] File access.
    // The whole file. Missing, empty, short-read and unreadable files all give
    // an empty array; `failed` (when given) tells an unreadable file (logged
    // as a warning) from a missing or empty one.
    std::vector<uint8_t> Read(bool* failed = nullptr) const;
    // Writes bytes[start, end) at position; a negative position means the
    // current end of the file and is replaced by the offset used. Returns
    // false (logged, position left as it was) when the write did not happen
    // in full.
    bool Write(std::span<const uint8_t> bytes, size_t start, size_t end, int64_t& position);
    // Cuts the file to `length` bytes (through the write handle). False when
    // that failed (logged).
    bool Truncate(int64_t length);
    void CloseFileStream();

    std::filesystem::path FilePath() const { return mPath / mFileName; }
    const std::string& FileName() const { return mFileName; }

private:
    bool OpenStream();
    void Fail(std::string_view what, int error);

    std::filesystem::path mPath;   // directory
    std::string mFileName;
    int mFileStream = -1;          // write handle (POSIX fd), -1 until the first write
};

}  // namespace kubrin
