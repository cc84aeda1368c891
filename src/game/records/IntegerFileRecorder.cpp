/*
 * Moves int32 values between memory and a headerless file of fixed-width items, using one shared
 * byte buffer for both directions. Append packs a batch into that buffer and writes it out at
 * explicit offsets, starting from the write offset that OpenStream works out when it opens the
 * handle. The offset moves on only after the whole batch is written, and a failure closes the
 * handle so that the next append measures the file again. Read first closes the append handle and
 * then uses a descriptor of its own. Nothing here locks, so calls on one object must not overlap.
 */
#include "game/records/IntegerFileRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "engine/runtime/Log.h"
#include "game/records/RecordFileIo.h"

namespace kubrin {
namespace {
constexpr const char* LABEL = "IntegerFileRecorder";
}

const std::vector<int32_t> IntegerFileRecorder::ZERO_INTEGERS;

IntegerFileRecorder::IntegerFileRecorder(std::filesystem::path path, int bytesPerItem)
    : mPath(std::move(path)), mBytesPerItem(bytesPerItem) {
    // Append relies on the width dividing BUFFER_SIZE exactly, because it flushes when the fill
    // equals 65536. A width of 3 would step from 65535 to 65538, miss that test and run past the
    // buffer.
    if (bytesPerItem != 1 && bytesPerItem != 2 && bytesPerItem != 4)
        throw std::invalid_argument("bytesPerItem=" + std::to_string(bytesPerItem) + " should be 1 or 2, 4.");
    mBytesBuffer.resize(BUFFER_SIZE);
}

IntegerFileRecorder::~IntegerFileRecorder() { CloseFileStream(); }

void IntegerFileRecorder::SetFileName(std::string name) {
    // The open handle and the write offset belong to the old name. Left open, OpenStream would
    // return early and the next batch would land in the old file.
    CloseFileStream();
    mFileName = std::move(name);
}

std::vector<int32_t> IntegerFileRecorder::Read() {
    if (mFileName.empty()) return ZERO_INTEGERS;
    CloseFileStream();
    const std::filesystem::path file = FilePath();
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A missing file or folder just means nothing has been recorded yet, so it gives the empty
        // array without a warning.
        if (errno != ENOENT && errno != ENOTDIR)
            Log::Warning(LABEL, "cannot read " + file.string() + ": " + recordio::ErrorText(errno));
        return ZERO_INTEGERS;
    }
    int error = 0;
    int64_t length = recordio::Length(fd, error);
    if (length < 0) {
        ::close(fd);
        Log::Warning(LABEL, "cannot read " + file.string() + ": " + recordio::ErrorText(error));
        return ZERO_INTEGERS;
    }
    const size_t bpi = static_cast<size_t>(mBytesPerItem);
    // Integer division ignores a torn tail: 7 bytes at 2 per item give 3 items and 6 wanted bytes,
    // and the seventh is never read.
    const size_t count = static_cast<size_t>(length) / bpi;
    if (static_cast<size_t>(length) % bpi != 0)
        Log::Warning(LABEL, file.string() + " ends in a partial item: length=" + std::to_string(length) +
                                " bytesPerItem=" + std::to_string(mBytesPerItem));
    std::vector<int32_t> items(count);
    size_t item = 0;
    const size_t wanted = count * bpi;
    size_t done = 0;
    while (done < wanted) {
        // Chunks are whole items because BUFFER_SIZE is a multiple of every item size.
        size_t chunk = std::min(BUFFER_SIZE, wanted - done);
        size_t got = 0;
        // A read may return fewer bytes than asked for, so the chunk is filled completely before
        // decoding and no item is split between two passes.
        while (got < chunk) {
            ssize_t r = ::read(fd, mBytesBuffer.data() + got, chunk - got);
            if (r < 0 && errno == EINTR) continue;
            // Zero means the file ended before the length measured above. The items decoded so far
            // are dropped too, since the rest of the vector would pass for real zeros.
            if (r <= 0) {
                int e = r < 0 ? errno : 0;
                ::close(fd);
                Log::Warning(LABEL, "cannot read " + file.string() + ": " +
                                        (e ? recordio::ErrorText(e) : std::string("file shrank while reading")));
                return ZERO_INTEGERS;
            }
            got += static_cast<size_t>(r);
        }
        const uint8_t* p = mBytesBuffer.data();
        for (size_t i = 0; i < chunk; i += bpi, ++item) {
            // Assembling in an unsigned type avoids sign extension: the bytes FF FF read as 65535
            // for 2-byte items, while four FF bytes become -1 in the final cast.
            uint32_t v = p[i];
            if (bpi >= 2) v |= uint32_t(p[i + 1]) << 8;
            if (bpi == 4) v |= uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
            items[item] = static_cast<int32_t>(v);
        }
        done += chunk;
    }
    ::close(fd);
    return items;
}

bool IntegerFileRecorder::OpenStream() {
    // The length is measured only on opening. While the handle stays open, mWriteOffset alone
    // decides where the next batch goes.
    if (mFileStream >= 0) return true;
    int error = 0;
    mFileStream = recordio::OpenForWrite(FilePath(), error);
    if (mFileStream < 0) {
        Fail("cannot open", error);
        return false;
    }
    int64_t length = recordio::Length(mFileStream, error);
    if (length < 0) {
        Fail("cannot open", error);
        return false;
    }
    // Rounds down to an item boundary: a length of 10 with 4-byte items gives 8, and the last 2
    // bytes are cut before anything is appended.
    int64_t whole = length - length % mBytesPerItem;
    if (whole != length) {
        // The process died inside an append: drop the stray bytes so the
        // items appended now do not straddle item boundaries.
        Log::Warning(LABEL, "dropping a partial item at the end of " + FilePath().string() +
                                ": length=" + std::to_string(length) + " kept=" + std::to_string(whole));
        if (!recordio::Truncate(mFileStream, whole, error)) {
            Fail("cannot truncate", error);
            return false;
        }
    }
    mWriteOffset = whole;
    return true;
}

// The error code comes in by value, so the sync and close below cannot disturb the reported cause.
void IntegerFileRecorder::Fail(std::string_view what, int error) {
    Log::Warning(LABEL, std::string(what) + " " + FilePath().string() + ": " + recordio::ErrorText(error));
    CloseFileStream();
}

bool IntegerFileRecorder::Append(const std::vector<int32_t>& list) { return Append(list, 0, list.size()); }

bool IntegerFileRecorder::Append(const std::vector<int32_t>& list, size_t start, size_t end) {
    // An empty or reversed range counts as success before the name is checked or the file opened,
    // so it never creates a file.
    end = std::min(end, list.size());
    if (start >= end) return true;
    if (mFileName.empty()) {
        Log::Warning(LABEL, "Append without a file name; " + std::to_string(end - start) + " items not recorded");
        return false;
    }
    if (!OpenStream()) return false;
    const size_t bpi = static_cast<size_t>(mBytesPerItem);
    // batchStart stays fixed as the point to cut back to, while `at` advances with each flush.
    const int64_t batchStart = mWriteOffset;
    int64_t at = mWriteOffset;
    size_t fill = 0;
    int error = 0;
    // An empty buffer counts as success, which the last flush needs when a batch ends exactly on a
    // full buffer: 32768 two-byte items are written inside the loop and leave nothing over.
    auto flush = [&]() {
        if (fill == 0) return true;
        if (!recordio::WriteAll(mFileStream, mBytesBuffer.data(), fill, at, error)) return false;
        at += static_cast<int64_t>(fill);
        fill = 0;
        return true;
    };
    bool ok = true;
    for (size_t i = start; i < end && ok; ++i) {
        // The low bytes are kept whatever the sign. In 2 bytes, 70000 is stored as 4464 and -1
        // reads back as 65535.
        uint32_t v = static_cast<uint32_t>(list[i]);
        uint8_t* p = mBytesBuffer.data() + fill;
        p[0] = uint8_t(v);
        if (bpi >= 2) p[1] = uint8_t(v >> 8);
        if (bpi == 4) {
            p[2] = uint8_t(v >> 16);
            p[3] = uint8_t(v >> 24);
        }
        fill += bpi;
        if (fill == BUFFER_SIZE) ok = flush();
    }
    if (ok) ok = flush();
    if (!ok) {
        // A separate variable keeps the write error for the log even if the cut fails as well. The
        // cut has to come before Fail, which closes the descriptor.
        int ignored = 0;
        recordio::Truncate(mFileStream, batchStart, ignored);  // undo the part that landed
        Fail("cannot append to", error);
        return false;
    }
    mWriteOffset = at;
    return true;
}

void IntegerFileRecorder::ClearRecord() {
    recordio::Close(mFileStream);  // no sync: the file goes
    if (mFileName.empty()) return;
    std::error_code ec;
    // Removing a file that does not exist sets no error, so clearing twice is silent.
    std::filesystem::remove(FilePath(), ec);
    if (ec) Log::Warning(LABEL, "cannot delete " + FilePath().string() + ": " + ec.message());
}

void IntegerFileRecorder::CloseFileStream() { recordio::SyncAndClose(mFileStream); }

}  // namespace kubrin
