#include "engine/storage/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace fs = std::filesystem;

namespace kubrin {

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const fs::path& directory, std::string& error) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    const fs::path file = directory / FILE_NAME;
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
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(directory, fd));
}

DataDirectoryLock::~DataDirectoryLock() {
    if (mFd >= 0) ::close(mFd);   // closing the descriptor releases the lock
}

}  // namespace kubrin
