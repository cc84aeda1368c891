#pragma once
// One process per data directory: the holder of the lock file
// "<dir>/instance.lock" owns the folder's files until it exits. The lock is
// the kernel's (flock), so it ends with the process however that ends (a
// crash or SIGKILL leaves no stale lock to clear by hand).
//
//   std::string error;
//   auto lock = DataDirectoryLock::Acquire(Paths::PersistentDataPath(), error);
//   if (!lock) { fprintf(stderr, "%s\n", error.c_str()); return 1; }   // error names the folder
#include <filesystem>
#include <memory>
#include <string>

namespace kubrin {

class DataDirectoryLock {
public:
    static constexpr const char* FILE_NAME = "instance.lock";

    // Creates the directory if needed, checks that it can be written and
    // takes its lock without waiting. Null with `error` set (the text names
    // the folder) when the path is a file or runs through one, the folder
    // cannot be made or written, another process holds it (with that
    // process's id when it is known) or the lock file cannot be made.
    static std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& directory, std::string& error);

    ~DataDirectoryLock();   // releases the lock
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    const std::filesystem::path& Directory() const { return mDirectory; }

private:
    DataDirectoryLock(std::filesystem::path directory, int fd) : mDirectory(std::move(directory)), mFd(fd) {}

    std::filesystem::path mDirectory;
    int mFd = -1;
};

}  // namespace kubrin
