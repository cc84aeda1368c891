/*
 * Packs integers and fixed-width strings into byte buffers and moves raw bytes to and from one
 * file. The Put and Get functions take a running index and move it past the field they handled, so
 * a record is read back by making the calls in the order it was written. Write and Truncate share
 * one descriptor that OpenStream opens on first use and that stays open until CloseFileStream, a
 * failure or destruction; Read opens its own. Bad ranges and oversized strings throw, while file
 * errors are logged and reported through the return value or a flag.
 */
#include "game/records/ByteFileRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/runtime/Log.h"
#include "engine/text/Utf8.h"
#include "game/records/RecordFileIo.h"

namespace kubrin {
namespace {
constexpr const char* LABEL = "ByteFileRecorder";

// The sum is taken in 64 bits because an index near the int limit plus a length would overflow.
// With 10 bytes, index 6 and length 4 pass (6 + 4 = 10), while index 7 throws.
void CheckRange(size_t bufferSize, int index, int64_t length, const char* what) {
    if (index < 0 || length < 0 || static_cast<int64_t>(index) + length > static_cast<int64_t>(bufferSize))
        throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) + " + " +
                                std::to_string(length) + " is outside a buffer of " +
                                std::to_string(bufferSize) + " bytes");
}
}  // namespace

const std::vector<uint8_t> ByteFileRecorder::ZERO_INTEGERS;

ByteFileRecorder::ByteFileRecorder(std::filesystem::path path, std::string fileName)
    : mPath(std::move(path)), mFileName(std::move(fileName)) {}

ByteFileRecorder::~ByteFileRecorder() { CloseFileStream(); }

// [SECTION] Buffer coding

int32_t ByteFileRecorder::GetInt(std::span<const uint8_t> buffer, int& index) {
    CheckRange(buffer.size(), index, 4, "GetInt");
    const uint8_t* p = buffer.data() + index;
    // Little-endian whatever the host's byte order: 2A 01 00 00 gives 0x12A, or 298. The casts
    // come before the shifts because a byte promoted to int could be shifted into the sign bit.
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    index += 4;
    return static_cast<int32_t>(v);
}

void ByteFileRecorder::PutInt(std::span<uint8_t> buffer, int& index, int32_t value) {
    CheckRange(buffer.size(), index, 4, "PutInt");
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t* p = buffer.data() + index;
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
    index += 4;
}

void ByteFileRecorder::PutString(std::span<uint8_t> buffer, int& index, std::string_view text, int constLength) {
    // Counts UTF-8 bytes, not characters, and throws rather than cutting the text. This also keeps
    // the padding size below from wrapping.
    if (constLength < 0 || text.size() > static_cast<size_t>(constLength))
        throw std::invalid_argument("string is too long, str=" + std::string(text) +
                                    " str.Length=" + std::to_string(Utf8::ToUtf32(text).size()) +
                                    " convertBytes.Length=" + std::to_string(text.size()) +
                                    " constLength=" + std::to_string(constLength));
    CheckRange(buffer.size(), index, constLength, "PutString");
    uint8_t* p = buffer.data() + index;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    // Zero padding clears old bytes from the field: "abc" with constLength 8 takes 3 bytes plus 5
    // zeros, and index grows by 8.
    std::memset(p + text.size(), 0, static_cast<size_t>(constLength) - text.size());
    index += constLength;
}

std::string ByteFileRecorder::GetString(std::span<const uint8_t> buffer, int& index, int constLength) {
    CheckRange(buffer.size(), index, constLength, "GetString");
    const uint8_t* p = buffer.data() + index;
    // A text that fills its field has no terminator, so the search is bounded and falls back to
    // the full width.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(constLength));
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : static_cast<size_t>(constLength);
    index += constLength;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// [SECTION] File access

std::vector<uint8_t> ByteFileRecorder::Read(bool* failed) const {
    if (failed) *failed = false;
    const std::filesystem::path file = FilePath();
    auto fail = [&](int error) {
        Log::Warning(LABEL, "cannot read " + file.string() + ": " + recordio::ErrorText(error));
        if (failed) *failed = true;
        return ZERO_INTEGERS;
    };
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ZERO_INTEGERS;  // never written yet
        return fail(errno);
    }
    int error = 0;
    int64_t length = recordio::Length(fd, error);
    if (length < 0) {
        ::close(fd);
        return fail(error);
    }
    std::vector<uint8_t> data(static_cast<size_t>(length));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t r = ::read(fd, data.data() + got, data.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            error = errno;
            ::close(fd);
            return fail(error);
        }
        // End of file before the measured length means the file shrank meanwhile; the check below
        // rejects the partial data.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    if (got < data.size()) {
        Log::Warning(LABEL, "cannot read " + file.string() + ": read " + std::to_string(got) + " of " +
                                std::to_string(data.size()) + " bytes");
        if (failed) *failed = true;
        return ZERO_INTEGERS;
    }
    return data;
}

bool ByteFileRecorder::OpenStream() {
    if (mFileStream >= 0) return true;
    int error = 0;
    mFileStream = recordio::OpenForWrite(FilePath(), error);
    if (mFileStream < 0) {
        Fail("cannot open", error);
        return false;
    }
    return true;
}

// Closes the stream as well as logging, so a later Write or Truncate starts from a fresh open.
void ByteFileRecorder::Fail(std::string_view what, int error) {
    Log::Warning(LABEL, std::string(what) + " " + FilePath().string() + ": " + recordio::ErrorText(error));
    CloseFileStream();
}

bool ByteFileRecorder::Write(std::span<const uint8_t> bytes, size_t start, size_t end, int64_t& position) {
    if (start > end || end > bytes.size())
        throw std::out_of_range("ByteFileRecorder::Write: range [" + std::to_string(start) + ", " +
                                std::to_string(end) + ") outside " + std::to_string(bytes.size()) + " bytes");
    if (!OpenStream()) return false;
    int error = 0;
    int64_t length = recordio::Length(mFileStream, error);
    if (length < 0) {
        Fail("cannot write", error);
        return false;
    }
    // A negative position means append.
    int64_t at = position < 0 ? length : position;
    if (!recordio::WriteAll(mFileStream, bytes.data() + start, end - start, at, error)) {
        // Whatever landed past the old end is a torn append: cut it off so the
        // next append starts where this one should have.
        int ignored = 0;
        int64_t now = recordio::Length(mFileStream, ignored);
        // Bytes overwritten inside the old length are not restored; only growth is undone.
        if (now > length) recordio::Truncate(mFileStream, length, ignored);
        Fail("cannot write", error);
        return false;
    }
    // Reached only on success, so after a failure the caller still holds the position it passed
    // in.
    position = at;
    return true;
}

bool ByteFileRecorder::Truncate(int64_t length) {
    if (!OpenStream()) return false;
    int error = 0;
    if (!recordio::Truncate(mFileStream, length, error)) {
        Fail("cannot truncate", error);
        return false;
    }
    return true;
}

void ByteFileRecorder::CloseFileStream() { recordio::SyncAndClose(mFileStream); }

}  // namespace kubrin
