// Favourites in one SQLite file: WAL journal with full sync, so a commit is
// on disk when it returns, and readers never wait for the writer.
#include "ConnectionPool.h"
#include "FavouriteStore.h"

#include <sqlite3.h>

#include <array>
#include <mutex>
#include <unordered_map>

namespace kubrin::server {
namespace {

// Each entry moves the schema one version on; never edit a released one.
constexpr std::array<const char*, 1> kMigrations = {
    "CREATE TABLE favourites ("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  player TEXT NOT NULL,"
    "  mapid TEXT NOT NULL,"
    "  UNIQUE (player, mapid));"
    "CREATE TABLE favourite_counts ("
    "  mapid TEXT PRIMARY KEY,"
    "  n INTEGER NOT NULL);",
};

// A connection with its statements prepared once: parsing SQL for every
// request costs more than running it.
struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    // Statements are finalized before the close, so the database handle is freed at once instead
    // of lingering until its last statement goes.
    ~Connection() {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }
};

// One use of a cached statement; reset and unbound when done.
class Statement {
public:
    Statement(Connection& c, const char* sql) {
        // The key is the address of the SQL, not its text, so pass string literals: a temporary
        // buffer could reuse an address and fetch another query's statement. Two live Statements
        // for the same literal on one connection would share one cursor.
        auto& cached = c.statements[sql];
        // A failed prepare leaves a null entry, which Ok reports and the next use tries to prepare
        // again.
        if (!cached) sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
        mStatement = cached;
    }
    ~Statement() {
        if (mStatement) {
            // Resetting ends the statement's hold on its read snapshot, and clearing the bindings
            // keeps one request's values out of the next.
            sqlite3_reset(mStatement);
            sqlite3_clear_bindings(mStatement);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return mStatement != nullptr; }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
        // call. Parameter indexes start at 1, while the columns in Text and Int start at 0.
        sqlite3_bind_text(mStatement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return sqlite3_step(mStatement); }
    std::string Text(int column) const {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. NULL becomes an empty string.
        const auto* p = sqlite3_column_text(mStatement, column);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(mStatement, column)))
                 : std::string();
    }
    int Int(int column) const { return sqlite3_column_int(mStatement, column); }

private:
    sqlite3_stmt* mStatement = nullptr;
};

// Runs one or more statements and stops at the first failure; the reason stays in sqlite3_errmsg
// until the next call on db.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

class SqliteStore final : public FavouriteStore {
public:
    explicit SqliteStore(std::string file) : mFile(std::move(file)) {}
    ~SqliteStore() override {
        for (Connection* c : mPool.All()) delete c;
    }

    bool Open(int connections, std::string& error) {
        // Without it every allocation of every connection takes one global
        // lock for the memory statistics, which nothing here reads. Refused
        // (and harmless) when SQLite is already in use in this process.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        for (int i = 0; i < std::max(1, connections); ++i) {
            sqlite3* db = nullptr;
            // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, so two threads
            // must not use one at the same time; methods borrow one from the pool for each call.
            const int rc = sqlite3_open_v2(mFile.c_str(), &db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                error = mFile + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
                // A failed open usually still yields a handle, which holds the message and has to
                // be closed.
                sqlite3_close_v2(db);
                return false;
            }
            auto* c = new Connection;
            c->db = db;
            // The destructor deletes what the pool holds, so the error returns below need no
            // cleanup.
            mPool.Add(c);
            sqlite3_busy_timeout(db, 10000);
            // The file remembers its journal mode, but synchronous belongs to the connection and
            // has to be set on each one.
            if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) {
                error = mFile + ": " + sqlite3_errmsg(db);
                return false;
            }
            // The first connection brings the schema up to date before any other is opened.
            if (i == 0 && !Migrate(*c, error)) return false;
        }
        return true;
    }

    std::optional<int> SetFavourite(const std::string& player, const std::string& mapid, bool on) override {
        // SQLite takes one writer at a time anyway; queueing here rather than
        // in its busy handler (which sleeps in steps of up to 100 ms) keeps
        // the wait to the commits ahead.
        std::lock_guard writer(mWriteMutex);
        // Borrowed after the mutex is held, so writers waiting their turn do not tie up
        // connections that readers could use.
        auto db = mPool.Borrow();
        // Takes the write lock at the start, so a wait for another process ends here, with nothing
        // yet to undo.
        if (!Exec(db->db, "BEGIN IMMEDIATE")) return std::nullopt;
        bool ok;
        if (on) {
            Statement add(*db, "INSERT OR IGNORE INTO favourites (player, mapid) VALUES (?1, ?2)");
            ok = add.Ok() && add.Bind(1, player).Bind(2, mapid).Step() == SQLITE_DONE;
            // An ignored insert changes 0 rows, so adding the same favourite twice counts once: n
            // goes from 4 to 5 and stays at 5. The removal below tests the same way, so a missing
            // row subtracts nothing.
            if (ok && sqlite3_changes(db->db) == 1) {
                Statement count(*db,
                                "INSERT INTO favourite_counts (mapid, n) VALUES (?1, 1) "
                                "ON CONFLICT (mapid) DO UPDATE SET n = n + 1");
                ok = count.Ok() && count.Bind(1, mapid).Step() == SQLITE_DONE;
            }
        } else {
            Statement remove(*db, "DELETE FROM favourites WHERE player = ?1 AND mapid = ?2");
            ok = remove.Ok() && remove.Bind(1, player).Bind(2, mapid).Step() == SQLITE_DONE;
            if (ok && sqlite3_changes(db->db) == 1) {
                Statement count(*db, "UPDATE favourite_counts SET n = n - 1 WHERE mapid = ?1");
                ok = count.Ok() && count.Bind(1, mapid).Step() == SQLITE_DONE;
            }
        }
        int n = 0;
        if (ok) {
            // Reads inside the transaction, so n includes this change and no other writer's later
            // one. The block ends the statement before COMMIT.
            Statement read(*db, "SELECT n FROM favourite_counts WHERE mapid = ?1");
            const int rc = read.Ok() ? read.Bind(1, mapid).Step() : SQLITE_ERROR;
            // SQLITE_DONE without a row is no failure: the mapid has never been counted, and n
            // stays 0.
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            if (rc == SQLITE_ROW) n = read.Int(0);
        }
        // A failed COMMIT can leave the transaction open, and the connection must not carry it
        // into its next use.
        if (!ok || !Exec(db->db, "COMMIT")) {
            Exec(db->db, "ROLLBACK");
            return std::nullopt;
        }
        return n;
    }

    std::optional<std::unordered_map<std::string, int>> Counts() override {
        auto db = mPool.Borrow();
        // Declared after db and so destroyed before it: the statement is reset while the
        // connection is still borrowed. Mapids whose last favourite was removed are listed with 0.
        Statement read(*db, "SELECT mapid, n FROM favourite_counts");
        if (!read.Ok()) return std::nullopt;
        std::unordered_map<std::string, int> counts;
        int rc;
        while ((rc = read.Step()) == SQLITE_ROW) counts[read.Text(0)] = read.Int(1);
        // Stopping for another reason than the end of the rows is a failure, so a partial map is
        // not returned.
        if (rc != SQLITE_DONE) return std::nullopt;
        return counts;
    }

    std::optional<std::vector<std::string>> Favourites(const std::string& player) override {
        auto db = mPool.Borrow();
        // Newest first by seq; adding a, then b, then removing and adding a again lists a before
        // b.
        Statement read(*db, "SELECT mapid FROM favourites WHERE player = ?1 ORDER BY seq DESC");
        if (!read.Ok()) return std::nullopt;
        read.Bind(1, player);
        std::vector<std::string> mapids;
        int rc;
        while ((rc = read.Step()) == SQLITE_ROW) mapids.push_back(read.Text(0));
        if (rc != SQLITE_DONE) return std::nullopt;
        return mapids;
    }

    int SchemaVersion() override {
        auto db = mPool.Borrow();
        Statement read(*db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        // A failed read gives 0 too, the same as a schema with no recorded version.
        return read.Ok() && read.Step() == SQLITE_ROW ? read.Int(0) : 0;
    }

    std::string Describe() const override { return "sqlite:" + mFile; }

private:
    bool Migrate(Connection& c, std::string& error) {
        sqlite3* db = c.db;
        // One writer at a time: a second server on the same file waits here.
        if (!Exec(db, "BEGIN IMMEDIATE") ||
            !Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
            // The message is copied before ROLLBACK, which would replace it. If BEGIN itself
            // failed, the ROLLBACK finds no transaction and changes nothing.
            error = mFile + ": " + sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return false;
        }
        int version = 0;
        {
            // The block resets the read before the schema changes and COMMIT.
            Statement read(c, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
            if (read.Ok() && read.Step() == SQLITE_ROW) version = read.Int(0);
        }
        // With one entry in kMigrations, a file at version 2 is refused and left untouched, since
        // its tables may not fit these queries.
        if (version > int(kMigrations.size())) {
            error = mFile + ": schema version " + std::to_string(version) + " is newer than this server knows (" +
                    std::to_string(kMigrations.size()) + ")";
            Exec(db, "ROLLBACK");
            return false;
        }
        // From version 0 this runs kMigrations[0] and records 1. The tables and the record share
        // one transaction, so a failure keeps neither.
        for (int v = version; v < int(kMigrations.size()); ++v) {
            const std::string record = "INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")";
            if (!Exec(db, kMigrations[size_t(v)]) || !Exec(db, record.c_str())) {
                error = mFile + ": migration to version " + std::to_string(v + 1) + ": " + sqlite3_errmsg(db);
                Exec(db, "ROLLBACK");
                return false;
            }
        }
        // No ROLLBACK is needed here: Open fails, the store is destroyed, and closing the
        // connection drops the transaction.
        if (!Exec(db, "COMMIT")) {
            error = mFile + ": " + sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    std::string mFile;
    ConnectionPool<Connection> mPool;
    // Orders the writers within this process; writers in other processes are held off by the file
    // lock and the busy timeout.
    std::mutex mWriteMutex;
};

}  // namespace

std::unique_ptr<FavouriteStore> OpenSqliteStore(const std::string& file, std::string& error, int connections) {
    auto store = std::make_unique<SqliteStore>(file);
    // On failure the store is destroyed here, closing the connections it had opened, and error
    // says why.
    if (!store->Open(connections, error)) return nullptr;
    return store;
}

}  // namespace kubrin::server
