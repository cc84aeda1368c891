/*
 * Keeps settings in a SQLite table with a full copy in memory. Opening checks the file, loads its
 * rows into a map and prepares the three write statements; a damaged file is renamed out of the
 * way and the opening tried once more. Reads touch only the map. Writes go to the database first
 * and change the map only after the commit, so a failed write leaves both as they were. A null
 * database handle is the sign of a store that is not open, and each write checks it before using a
 * statement.
 */
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>
#include <stdio.h>   // renameat2
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <variant>

#include "engine/runtime/Log.h"

namespace fs = std::filesystem;

namespace kubrin {
namespace {

constexpr const char* LABEL = "SettingsStore";

using Value = std::variant<int32_t, float, std::string>;

// is_transparent, together with std::equal_to<> in the map, lets find take a string_view without
// building a std::string for each read.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

enum class OpenResult { Ok, Damaged, Failed };

bool IsDamageCode(int code) {
    // An extended result code carries its primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB)
    // & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// "<file>.damaged-YYYYMMDD-HHMMSS", with "-2", "-3"... when taken.
fs::path AsideName(const fs::path& file, int attempt) {
    // The clock is read on each attempt, so the stamp may move on between tries; the counter still
    // follows the attempt, and attempt 3 ends in "-3".
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string name = file.filename().string() + ".damaged-" + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return file.parent_path() / name;
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const fs::path& from, const fs::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    // Only these two codes mean that the flag is not supported. Others, such as EEXIST for a taken
    // name or ENOENT for a missing source, go back to the caller, which treats them differently.
    if (error != EINVAL && error != ENOSYS) return false;
    // A filesystem without RENAME_NOREPLACE: a hard link refuses a taken name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace

struct SettingsStore::Impl {
    fs::path file;
    fs::path movedAside;
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    // Holds the accepted rows only; a row that Load ignores stays in the file but is absent here.
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;

    ~Impl() { Close(); }

    // Can be called repeatedly: finalizing a null statement does nothing, and the pointers are
    // cleared. Open relies on this, closing between its two attempts and again through the
    // destructor.
    void Close() {
        sqlite3_finalize(put);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        put = remove = removeAll = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // SQLite leaves the handle null only when it cannot allocate one, which is why a null handle
    // after a failed open reads as out of memory.
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool Exec(const char* sql, int& code) {
        char* message = nullptr;
        code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        return code == SQLITE_OK;
    }

    // Takes the message from the connection, so it has to run before another SQLite call replaces
    // it. The code decides whether the file may be moved aside (Damaged) or must be left alone
    // (Failed).
    OpenResult Fail(int code, const std::string& what, std::string& reason) {
        reason = what + ": " + Error();
        return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
    }

    // Leaves db set when it fails, because the error text and the close settings still need the
    // handle; Open does the closing.
    OpenResult TryOpen(std::string& reason) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) return Fail(code, "open", reason);
        sqlite3_busy_timeout(db, 2000);   // a maintainer's shell may hold a read lock briefly
        // WAL: one append and one sync per commit, and the shell can read
        // while the game runs. FULL: the sync happens before the commit returns.
        if (!Exec("PRAGMA journal_mode=WAL", code)) return Fail(code, "journal mode", reason);
        if (!Exec("PRAGMA synchronous=FULL", code)) return Fail(code, "synchronous", reason);

        sqlite3_stmt* check = nullptr;
        code = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (code != SQLITE_OK) return Fail(code, "integrity check", reason);
        std::string verdict;
        // A sound file gives the single row "ok"; a damaged one can give many. Rows stop being
        // added once the text has reached 400 characters, but stepping goes on, since only
        // SQLITE_DONE shows that the check finished.
        while ((code = sqlite3_step(check)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (verdict.size() < 400) verdict += (verdict.empty() ? "" : "; ") + std::string(text ? text : "");
        }
        sqlite3_finalize(check);
        if (code != SQLITE_DONE) return Fail(code, "integrity check", reason);
        if (verdict != "ok") {
            reason = "integrity check: " + verdict;
            return OpenResult::Damaged;
        }

        // The value column has no declared type, so SQLite stores each value as it was bound: the
        // text "5" stays TEXT and 1.0 stays REAL. Load depends on this to tell the kinds apart.
        if (!Exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                  code))
            return Fail(code, "create table", reason);
        sqlite3_stmt* all = nullptr;
        code = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &all, nullptr);
        if (code != SQLITE_OK) {
            const OpenResult result = Fail(code, "read", reason);
            // A table of that name without our columns is as unreadable as a damaged one.
            return (code & 0xff) == SQLITE_ERROR ? OpenResult::Damaged : result;
        }
        // A first attempt may have loaded some rows before it met the damage; they must not mix
        // with the fresh file.
        values.clear();
        while ((code = sqlite3_step(all)) == SQLITE_ROW) Load(all);
        sqlite3_finalize(all);
        if (code != SQLITE_DONE) return Fail(code, "read", reason);

        // Prepared once and reused by each write. The chain stops at the first failure, so
        // sqlite3_errcode still belongs to that statement.
        if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &put, nullptr) ||
            sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1", -1, &remove, nullptr) ||
            sqlite3_prepare_v2(db, "DELETE FROM settings", -1, &removeAll, nullptr))
            return Fail(sqlite3_errcode(db), "prepare", reason);
        return OpenResult::Ok;
    }

    void Load(sqlite3_stmt* row) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        if (!keyText) return;
        // The length comes from SQLite rather than a terminator, so a key with a zero byte inside
        // is kept whole.
        std::string key(keyText, size_t(sqlite3_column_bytes(row, 0)));
        // The type is read before any text conversion of this column, since a conversion would
        // leave it undefined.
        switch (sqlite3_column_type(row, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(row, 1);
                // 2147483647 is accepted and 2147483648 is ignored; a plain cast would have turned
                // it into a different number.
                if (v < INT32_MIN || v > INT32_MAX) {
                    Log::Warning(LABEL, "ignoring \"" + key + "\": " + std::to_string(v) + " is not a 32-bit integer");
                    return;
                }
                values[std::move(key)] = int32_t(v);
                return;
            }
            // A float written by Put was widened to double, so narrowing gives back the same
            // value. A number entered by hand with more digits is rounded.
            case SQLITE_FLOAT: values[std::move(key)] = float(sqlite3_column_double(row, 1)); return;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                values[std::move(key)] = text ? std::string(text, size_t(sqlite3_column_bytes(row, 1))) : std::string();
                return;
            }
            default: Log::Warning(LABEL, "ignoring \"" + key + "\": its value is neither a number nor text"); return;
        }
    }

    // Moves the file and its companions aside under one free name.
    bool MoveAside(std::string& error) {
        for (int attempt = 1; attempt < 1000; ++attempt) {
            const fs::path aside = AsideName(file, attempt);
            std::error_code ec;
            // All three names must be free, because SQLite finds the companions by the database's
            // name. Sharing one new name keeps the set openable together.
            if (fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec) || fs::exists(aside.string() + "-shm", ec))
                continue;
            int code = 0;
            if (!RenameNoReplace(file, aside, code)) {
                // Another process can take the name between the check and the rename, so the next
                // one is tried. ENOENT is let through: with the main file gone, its companions are
                // still moved.
                if (code == EEXIST) continue;
                if (code != ENOENT) {
                    error = std::strerror(code);
                    return false;
                }
            }
            for (const char* companion : {"-wal", "-shm"}) {
                const fs::path from = file.string() + companion;
                // A companion that cannot be moved only causes a warning, as the database itself
                // is already aside.
                if (fs::exists(from, ec) && !RenameNoReplace(from, aside.string() + companion, code))
                    Log::Warning(LABEL, "could not move " + from.string() + " aside: " + std::strerror(code));
            }
            movedAside = aside;
            return true;
        }
        error = "no free name";
        return false;
    }

    void Open() {
        std::string reason;
        OpenResult result = TryOpen(reason);
        if (result == OpenResult::Damaged) {
            // Moved aside as it is: closing must not checkpoint the log into it.
            if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            // The connection has to be closed before its files are renamed beneath it.
            Close();
            std::string error;
            if (!MoveAside(error)) {
                Log::Error(LABEL, "settings database " + file.string() + " is damaged (" + reason +
                                      ") and could not be moved aside (" + error + "); settings will not be saved");
                return;
            }
            Log::Warning(LABEL, "settings database " + file.string() + " is damaged (" + reason + "); moved it to " +
                                    movedAside.string() + " and starting with fresh settings");
            // Tried only once more: if the fresh file is reported as damaged too, the check below
            // treats it like any other failure.
            result = TryOpen(reason);
        }
        if (result != OpenResult::Ok) {
            Log::Error(LABEL, "cannot open settings database " + file.string() + " (" + reason +
                                  "); settings will not be saved");
            // Closing clears db, which makes IsOpen and later writes return false; clearing the
            // map makes reads give their defaults.
            Close();
            values.clear();
        }
    }

    // One statement, run to its end; its own transaction.
    bool Run(sqlite3_stmt* statement, const std::string& what) {
        const int code = sqlite3_step(statement);
        // The reset ends the statement so that it can run again, and clearing the bindings drops
        // pointers to text that belongs to the caller.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (code == SQLITE_DONE) return true;
        Log::Warning(LABEL, "could not store " + what + ": " + Error());
        return false;
    }

    // A set db means the statements are prepared too, since Open closes the connection after any
    // failed attempt.
    bool Put(std::string_view key, Value value) {
        if (!db) return false;
        // The variant compares kind as well as value, so changing the integer 5 to the float 5.0
        // is still written.
        if (auto it = values.find(key); it != values.end() && it->second == value) return true;   // already in the file
        // SQLITE_STATIC avoids a copy; the key and value outlive the statement, because Run
        // finishes and unbinds it before Put returns.
        sqlite3_bind_text(put, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int(put, 2, *i);
        else if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(put, 2, *f);
        else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(put, 2, s.data(), int(s.size()), SQLITE_STATIC);
        }
        if (!Run(put, "\"" + std::string(key) + "\"")) return false;
        // Reached only after the commit, so memory never runs ahead of the file.
        if (auto it = values.find(key); it != values.end()) it->second = std::move(value);
        else values.emplace(std::string(key), std::move(value));
        return true;
    }

    // Null means either an absent key or one of another kind. The pointer leads into the map and
    // lasts only until that entry is changed or erased, so the getters copy from it at once.
    template <class T>
    const T* Find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

SettingsStore::SettingsStore(fs::path file) : mImpl(std::make_unique<Impl>()) {
    mImpl->file = std::move(file);
    mImpl->Open();
}

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it; destroying Impl closes
// the database.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::IsOpen() const { return mImpl->db != nullptr; }
const fs::path& SettingsStore::FilePath() const { return mImpl->file; }
const fs::path& SettingsStore::MovedAsidePath() const { return mImpl->movedAside; }

// True for a key of any kind, so GetInt may still give its default for a key that is present.
bool SettingsStore::HasKey(std::string_view key) const { return mImpl->values.find(key) != mImpl->values.end(); }

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto* v = mImpl->Find<int32_t>(key);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto* v = mImpl->Find<float>(key);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* v = mImpl->Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

std::size_t SettingsStore::Count() const { return mImpl->values.size(); }

bool SettingsStore::SetInt(std::string_view key, int32_t value) { return mImpl->Put(key, value); }
bool SettingsStore::SetFloat(std::string_view key, float value) { return mImpl->Put(key, value); }
bool SettingsStore::SetString(std::string_view key, std::string_view value) {
    return mImpl->Put(key, std::string(value));
}

bool SettingsStore::DeleteKey(std::string_view key) {
    Impl& s = *mImpl;
    if (!s.db) return false;
    // Runs for an absent key too: a row ignored at load goes as well.
    sqlite3_bind_text(s.remove, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (!s.Run(s.remove, "the deletion of \"" + std::string(key) + "\"")) return false;
    if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
    return true;
}

bool SettingsStore::DeleteAll() {
    Impl& s = *mImpl;
    if (!s.db) return false;
    // Clears the whole table, including rows that were ignored at load and so never counted in
    // Count.
    if (!s.Run(s.removeAll, "the deletion of every key")) return false;
    s.values.clear();
    return true;
}

}  // namespace kubrin
