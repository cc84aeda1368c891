/*
 * Checks that a data folder is usable, then claims it for this process with a kernel lock on a
 * file inside it. Acquire first runs WhyUnusable, which creates the folder and tries a real write,
 * and only then opens and locks the file. The winner writes its process id into the lock file, and
 * a process that is refused reads that id for its error message. The lock lasts as long as the
 * descriptor held by the returned object.
 */
#include "engine/storage/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace kubrin {

namespace {

constexpr const char* kUseAnother = "; nothing could be saved there (use --data-dir for another folder)";

// Why the game could not keep its files in `directory` (made when missing),
// or "" when it can. A folder that cannot be written would let a whole game
// be played and lost, so a file is made, written and removed to find out.
std::string WhyUnusable(const fs::path& directory) {
    const std::string name = directory.string();
    std::error_code ec;
    if (fs::exists(directory, ec) && !fs::is_directory(directory, ec))
        return "the data folder " + name + " is a file, not a folder" + kUseAnother;
    fs::create_directories(directory, ec);
    if (ec || !fs::is_directory(directory, ec)) {
        // Looks for the nearest existing ancestor to give a clearer reason than the system's. For
        // /a/b/c where /a is a file, /a/b does not exist, then /a is found and named in the
        // message.
        for (fs::path above = directory.parent_path(); !above.empty(); above = above.parent_path()) {
            std::error_code ignored;
            if (fs::exists(above, ignored)) {
                if (!fs::is_directory(above, ignored))
                    return "cannot make the data folder " + name + ": " + above.string() + " is a file, not a folder" +
                           kUseAnother;
                break;
            }
            // The root is its own parent, so without this an absolute path could loop forever.
            if (above == above.parent_path()) break;
        }
        return "cannot make the data folder " + name + ": " + ec.message() + kUseAnother;
    }
    const fs::path probe = directory / (".write-test-" + std::to_string(::getpid()));
    ::unlink(probe.c_str());   // left by a crashed process that had our id
    // O_EXCL makes sure the file tested is one created here, not something already under that
    // name.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int code = fd < 0 ? errno : 0;
    if (fd >= 0) {
        const ssize_t written = ::write(fd, "k", 1);
        // A write of zero bytes sets no errno, so EIO stands in for it.
        if (written != 1) code = written < 0 ? errno : EIO;
        // Some filesystems report a failed write only at close. An earlier error is kept, as it is
        // nearer the cause.
        if (::close(fd) != 0 && code == 0) code = errno;
        ::unlink(probe.c_str());
    }
    if (code != 0) return "the data folder " + name + " cannot be written (" + std::strerror(code) + ")" + kUseAnother;
    return "";
}

}  // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const fs::path& directory, std::string& error) {
    error = WhyUnusable(directory);
    if (!error.empty()) return nullptr;
    const fs::path file = directory / FILE_NAME;
    // Opened without O_TRUNC, since the file may hold the id of the process that has the lock.
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor and with it the
    // lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int code = errno;
        std::string holder;
        if (code == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            std::string_view pid(text, n > 0 ? size_t(n) : 0);
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.remove_suffix(1);
            // Only a plain number is quoted. The holder may not have written its id yet, and then
            // the message leaves the process out.
            if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string_view::npos)
                holder = " (process " + std::string(pid) + ")";
            error = "the data directory " + directory.string() + " is in use by another running game" + holder +
                    "; only one game may run per data directory (use --data-dir for another)";
        } else {
            error = "cannot lock the data directory " + directory.string() + ": " + std::strerror(code);
        }
        ::close(fd);
        return nullptr;
    }
    // Our process id, for the message a second process gives.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first because a shorter id would leave the tail of a longer one: "678" written over
    // "12345" would read 678, then 5 on the next line. A failure here is ignored, as the id only
    // serves the message and the lock is already held.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(directory, fd));
}

DataDirectoryLock::~DataDirectoryLock() {
    if (mFd >= 0) ::close(mFd);   // closing the descriptor releases the lock
}

}  // namespace kubrin
