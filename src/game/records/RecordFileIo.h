#pragma once
// POSIX file plumbing shared by the two recorders (internal to game/).
// Plain syscalls rather than iostreams: every write goes straight to the
// kernel (no user-space buffer to lose on a crash), errors come with errno,
// and a short write can be undone with ftruncate.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kubrin::recordio {

// Creates the directory if missing and opens the file for writing without
// truncating it. Returns the descriptor, or -1 with `error` set.
int OpenForWrite(const std::filesystem::path& file, int& error);

// pwrite of all n bytes at offset, retrying on EINTR and short writes.
bool WriteAll(int fd, const uint8_t* data, size_t n, int64_t offset, int& error);

// File length through the descriptor; -1 with `error` set on failure.
int64_t Length(int fd, int& error);

bool Truncate(int fd, int64_t length, int& error);

// fdatasync (ignoring filesystems that cannot) and close.
void SyncAndClose(int& fd);
// Close without a sync (the file is about to be deleted).
void Close(int& fd);

std::string ErrorText(int error);

// Replaces `file` with `bytes` so that a crash leaves either the old or the
// new file: write a sibling temporary, sync it, rename it over, sync the
// directory.
bool ReplaceFile(const std::filesystem::path& file, const uint8_t* bytes, size_t n, int& error);

}  // namespace kubrin::recordio
