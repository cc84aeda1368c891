/*
 * Wraps the POSIX file calls so that interrupted opens, writes and truncations are retried and
 * failures come back as a return value plus an errno code. The error argument is written only on
 * failure. Callers own the descriptors they pass in, and the two closing helpers set them to -1,
 * so closing twice does nothing.
 */
#include "game/records/RecordFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kubrin::recordio {

int OpenForWrite(const std::filesystem::path& file, int& error) {
    std::error_code ec;
    // A directory that already exists is not an error, so ec stays clear.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = ec.value();
        return -1;
    }
    int fd;
    do {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) error = errno;
    return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t n, int64_t offset, int& error) {
    while (n > 0) {
        // The offset is explicit and the descriptor's own file position plays no part. If 4 of 10
        // bytes at offset 12 are written, the next pass writes 6 at 16.
        ssize_t w = ::pwrite(fd, data, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // No progress and no errno would loop forever, so it is reported as an I/O error.
        if (w == 0) {
            error = EIO;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}

int64_t Length(int fd, int& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

bool Truncate(int fd, int64_t length, int& error) {
    int r;
    do {
        r = ::ftruncate(fd, static_cast<off_t>(length));
    } while (r != 0 && errno == EINTR);
    if (r != 0) error = errno;
    return r == 0;
}

void SyncAndClose(int& fd) {
    if (fd < 0) return;
    ::fdatasync(fd);  // best effort: power-cut safety at close only
    ::close(fd);
    fd = -1;
}

void Close(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

std::string ErrorText(int error) { return std::system_category().message(error); }

bool ReplaceFile(const std::filesystem::path& file, const uint8_t* bytes, size_t n, int& error) {
    std::filesystem::path temp = file;
    // The temporary sits in the same directory because rename cannot cross filesystems.
    temp += ".tmp";
    int fd;
    do {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = WriteAll(fd, bytes, n, 0, error);
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    ::close(fd);
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    // Only the temporary is removed; the target still has its old contents.
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is already in place here, so a directory that cannot be opened or synced does
    // not turn the result into a failure.
    int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace kubrin::recordio
