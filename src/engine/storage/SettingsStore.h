#pragma once
// The persistent settings store: a key-value store of 32-bit integers,
// floats and strings in one SQLite database file.
//
//   SettingsStore store(dataDir / SettingsStore::FILE_NAME);
//   store.SetInt("coins", 1500);          // committed to the file before it returns
//   store.GetInt("coins", 0);             // from memory
//   store.GetString("coins", "none");     // "none": stored as another kind
//
// Reads are served from memory, loaded once at open. Every set or delete is
// its own committed transaction (write-ahead log, synchronous FULL): when a
// call returns true the value survives the process being killed at any
// instant, and a power cut too (the log is synced before the call returns).
// A set that could not be committed returns false and changes nothing, in
// memory or on disk.
//
// Damaged files: a file that SQLite does not take for a database, that fails
// its integrity check, or whose table cannot be read is moved aside (with
// its -wal and -shm companions) to "<file>.damaged-YYYYMMDD-HHMMSS" (a
// counter is added when that name is taken; nothing is deleted or
// overwritten), a warning names both files, and the store starts empty.
// Any other failure to open (permissions, I/O, a lock held elsewhere) leaves
// the file alone: the store is then not open, reads give defaults and
// writes return false.
//
// The table, for a maintainer with the stock sqlite3 shell:
//
//   CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;
//
// The value's own SQLite type is its kind: INTEGER (a 32-bit int), REAL
// (a float) or TEXT (a string). Rows of another type, or integers outside
// 32 bits, are left in the file and ignored with a warning.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kubrin {

class SettingsStore {
public:
    static constexpr const char* FILE_NAME = "settings.db";

    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool IsOpen() const;
    const std::filesystem::path& FilePath() const;
    // Where a damaged file was moved at open; empty when none was.
    const std::filesystem::path& MovedAsidePath() const;

    // [SECTION] Reads (memory). A key stored as another kind gives the default.
    bool HasKey(std::string_view key) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::size_t Count() const;

    // [SECTION] Writes (committed before they return; false: nothing changed)
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);   // true also when the key was absent
    bool DeleteAll();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace kubrin
