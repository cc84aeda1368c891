// Favourites in PostgreSQL, for several server instances behind one load
// balancer. Every value goes in as a parameter; each change is one
// statement in autocommit, so it is committed (synchronous_commit) before
// it is answered.
#include "ConnectionPool.h"
#include "FavouriteStore.h"

#include <libpq-fe.h>

#include <array>
#include <memory>

namespace kubrin::server {
namespace {

// Entry i takes the schema from version i to i + 1, and Migrate skips the entries a database has
// already recorded, so a later change needs a new entry at the end. favourite_counts keeps a
// running total beside the rows of favourites, and UNIQUE (player, mapid) is what ON CONFLICT in
// SetFavourite relies on.
constexpr std::array<const char*, 1> kMigrations = {
    "CREATE TABLE favourites ("
    "  seq BIGSERIAL PRIMARY KEY,"
    "  player TEXT NOT NULL,"
    "  mapid TEXT NOT NULL,"
    "  UNIQUE (player, mapid));"
    "CREATE TABLE favourite_counts ("
    "  mapid TEXT PRIMARY KEY,"
    "  n INTEGER NOT NULL);",
};

// Any number: it only has to be the same for every instance migrating.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(73120419)";

// Owns one PGresult and clears it on every way out. libpq returns null when it runs out of memory;
// Ok reads that as an error and PQclear accepts it.
struct Result {
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        const auto status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    PGresult* result;
};

class PostgresStore final : public FavouriteStore {
public:
    explicit PostgresStore(std::string uri) : mUri(std::move(uri)) {}
    ~PostgresStore() override {
        for (PGconn* c : mPool.All()) PQfinish(c);
    }

    bool Open(int connections, std::string& error) {
        for (int i = 0; i < std::max(1, connections); ++i) {
            PGconn* c = PQconnectdb(mUri.c_str());
            if (!c || PQstatus(c) != CONNECTION_OK) {
                // The message lives inside the connection, so it is copied before PQfinish, which
                // a failed connection needs as well.
                error = MaskPassword(mUri) + ": " + (c ? PQerrorMessage(c) : "out of memory");
                while (!error.empty() && error.back() == '\n') error.pop_back();
                PQfinish(c);
                return false;
            }
            // From here the destructor closes the connection, so the error return after Migrate
            // needs no PQfinish.
            mPool.Add(c);
            if (i == 0 && !Migrate(c, error)) return false;
        }
        return true;
    }

    std::optional<int> SetFavourite(const std::string& player, const std::string& mapid, bool on) override {
        auto c = mPool.Borrow();
        // One statement changes both tables, so they commit together or not at all. RETURNING
        // yields a row just when favourites really changed: with n at 4, a first add makes it 5
        // and the same add repeated leaves it at 5.
        const char* change =
            on ? "WITH added AS (INSERT INTO favourites (player, mapid) VALUES ($1, $2) "
                 "  ON CONFLICT DO NOTHING RETURNING mapid) "
                 "INSERT INTO favourite_counts (mapid, n) SELECT mapid, 1 FROM added "
                 "  ON CONFLICT (mapid) DO UPDATE SET n = favourite_counts.n + 1"
               : "WITH removed AS (DELETE FROM favourites WHERE player = $1 AND mapid = $2 RETURNING mapid) "
                 "UPDATE favourite_counts SET n = n - 1 WHERE mapid IN (SELECT mapid FROM removed)";
        if (!Run(c.get(), change, {player, mapid}).has_value()) return std::nullopt;
        auto read = Run(c.get(), "SELECT n FROM favourite_counts WHERE mapid = $1", {mapid});
        if (!read) return std::nullopt;
        // No row means no favourite was ever counted for the mapid; removing the last one keeps
        // its row with n at 0.
        return read->empty() ? 0 : std::stoi(read->front()[0]);
    }

    std::optional<std::unordered_map<std::string, int>> Counts() override {
        auto c = mPool.Borrow();
        auto rows = Run(c.get(), "SELECT mapid, n FROM favourite_counts", {});
        if (!rows) return std::nullopt;
        std::unordered_map<std::string, int> counts;
        for (const auto& row : *rows) counts[row[0]] = std::stoi(row[1]);
        return counts;
    }

    std::optional<std::vector<std::string>> Favourites(const std::string& player) override {
        auto c = mPool.Borrow();
        // seq grows with later inserts, so the newest comes first, and a favourite removed and
        // added again moves to the front.
        auto rows = Run(c.get(), "SELECT mapid FROM favourites WHERE player = $1 ORDER BY seq DESC", {player});
        if (!rows) return std::nullopt;
        std::vector<std::string> mapids;
        for (const auto& row : *rows) mapids.push_back(row[0]);
        return mapids;
    }

    int SchemaVersion() override {
        auto c = mPool.Borrow();
        auto rows = Run(c.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
        return rows && !rows->empty() ? std::stoi(rows->front()[0]) : 0;
    }

    std::string Describe() const override { return MaskPassword(mUri); }

private:
    using Rows = std::vector<std::vector<std::string>>;

    // One parameterised statement; a broken connection is reset and the
    // statement tried once more (nothing was committed when it broke).
    std::optional<Rows> Run(PGconn* c, const char* sql, const std::vector<std::string>& params) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::vector<const char*> values;
            for (const auto& p : params) values.push_back(p.c_str());
            // The final 0 asks for results as text, which is why callers use std::stoi. The
            // pointers in values lead into params, which must outlive the call.
            Result r(PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
            if (r.Ok()) {
                // A statement without result rows gives an empty Rows, which leaves std::nullopt
                // to mean failure.
                Rows rows(size_t(PQntuples(r.result)));
                for (int i = 0; i < PQntuples(r.result); ++i)
                    for (int k = 0; k < PQnfields(r.result); ++k) rows[size_t(i)].push_back(PQgetvalue(r.result, i, k));
                return rows;
            }
            if (PQstatus(c) == CONNECTION_OK) return std::nullopt;
            // PQreset reconnects within the same PGconn, so the pointer held by the pool stays
            // valid.
            PQreset(c);
        }
        return std::nullopt;
    }

    bool Exec(PGconn* c, const char* sql, std::string& error) {
        Result r(PQexec(c, sql));
        if (r.Ok()) return true;
        error = MaskPassword(mUri) + ": " + PQerrorMessage(c);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return false;
    }

    bool Migrate(PGconn* c, std::string& error) {
        if (!Exec(c, "BEGIN", error)) return false;
        auto fail = [&] {
            // ROLLBACK reports into its own string, so the error that caused it reaches the
            // caller.
            std::string ignored;
            Exec(c, "ROLLBACK", ignored);
            return false;
        };
        // The lock comes first and is held until COMMIT or ROLLBACK. A second instance starting at
        // the same time waits here, then reads the version the first one left.
        if (!Exec(c, kMigrationLock, error) ||
            !Exec(c, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error))
            return fail();
        auto rows = Run(c, "SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
        if (!rows) {
            error = MaskPassword(mUri) + ": cannot read the schema version";
            return fail();
        }
        // MAX returns one row even for an empty table and COALESCE turns its NULL into 0, so
        // front() exists and std::stoi gets a number.
        const int version = std::stoi(rows->front()[0]);
        if (version > int(kMigrations.size())) {
            error = MaskPassword(mUri) + ": schema version " + std::to_string(version) +
                    " is newer than this server knows (" + std::to_string(kMigrations.size()) + ")";
            return fail();
        }
        // At version 0 this runs kMigrations[0] and records 1; at version 1, with one entry, it
        // runs nothing.
        for (int v = version; v < int(kMigrations.size()); ++v) {
            const std::string record = "INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")";
            if (!Exec(c, kMigrations[size_t(v)], error) || !Exec(c, record.c_str(), error)) return fail();
        }
        return Exec(c, "COMMIT", error);
    }

    std::string mUri;
    ConnectionPool<PGconn> mPool;
};

}  // namespace

std::unique_ptr<FavouriteStore> OpenPostgresStore(const std::string& uri, std::string& error, int connections) {
    auto store = std::make_unique<PostgresStore>(uri);
    // A failed Open destroys the store here, which closes the connections already added.
    if (!store->Open(connections, error)) return nullptr;
    return store;
}

std::unique_ptr<FavouriteStore> OpenFavouriteStore(const std::string& spec, std::string& error, int connections) {
    // rfind at position 0 tests for a prefix; a spec with neither prefix is taken as an SQLite
    // file name.
    if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0)
        return OpenPostgresStore(spec, error, connections);
    return OpenSqliteStore(spec, error, connections);
}

std::string MaskPassword(const std::string& spec) {
    std::string out = spec;
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t end = out.find_first_of("/?", start);
        // Searching back from the end of the host part finds the last "@" there, so a password
        // that itself holds "@" is masked whole.
        const size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at > start) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // Covers a password given as a query argument. The search resumes at pos + 1, past the match
    // just masked, or it would find the same one for ever.
    for (size_t pos = out.find("password="); pos != std::string::npos; pos = out.find("password=", pos + 1)) {
        const size_t value = pos + 9;
        const size_t end = out.find_first_of("& ", value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
    }
    return out;
}

}  // namespace kubrin::server
