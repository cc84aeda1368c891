/*
 * Writes a byte buffer to a file on a thread of its own. The data goes to a temporary file that is
 * then renamed, so the target path shows either its old content or the complete new one. The
 * thread stores its error text before it sets the done flag, and the text is given out only once
 * that flag is seen.
 */
#include "engine/io/FileSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kubrin {

namespace {
// Static, so the reference returned by Error() stays valid.
const std::string kNoError;
std::atomic<unsigned> sTempCounter{0};
}  // namespace

FileSaver::FileSaver(std::filesystem::path path, std::vector<uint8_t> bytes)
    : mPath(std::move(path)), mBytes(std::move(bytes)) {
    mThread = std::thread([this] {
        std::string error;
        // A failure always leaves some text, so an empty error after completion means success.
        if (!WriteAtomically(mPath, mBytes, error) && error.empty()) error = "could not write " + mPath.string();
        mError = std::move(error);
        mBytes = {};
        // Must come last: the release store publishes mError to a thread that sees the flag
        // through an acquire load.
        mDone.store(true, std::memory_order_release);
    });
}

// Blocks until the write ends, because the thread uses this object's members.
FileSaver::~FileSaver() {
    if (mThread.joinable()) mThread.join();
}

const std::string& FileSaver::Error() const {
    return IsDone() ? mError : kNoError;
}

bool FileSaver::WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    std::filesystem::path temp = path;
    // Stays in the target's folder, since a rename is atomic only within one file system. Process
    // id and counter keep concurrent saves apart, as in "a.bin.part-812-0".
    temp += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(sTempCounter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        // Interrupted before anything was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "writing " + path.string() + " failed after " + std::to_string(bytes.size() - left) + " of " +
                    std::to_string(bytes.size()) + " bytes: " + (n < 0 ? std::strerror(errno) : "no progress");
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        // write may take fewer bytes than asked; the loop continues with the rest.
        p += n;
        left -= std::size_t(n);
    }
    // Synced before the rename, so the final name never points at blocks
    // that a power cut would lose.
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        error = "writing " + path.string() + " failed: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot put " + path.string() + " in place: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace kubrin
