#pragma once
// Where the players' favourites live: one row per install id and mapid, and
// a count per mapid kept in the same transaction. Every change is committed
// (and on disk) before the call returns, so an answered toggle survives a
// crash of the server.
//
//   OpenFavouriteStore("favourites.db", error)             SQLite, one file
//   OpenFavouriteStore("postgresql://host/db", error)      PostgreSQL (libpq
//       connection URI; give the password through PGPASSWORD or ~/.pgpass,
//       never on the command line)
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kubrin::server {

class FavouriteStore {
public:
    virtual ~FavouriteStore() = default;

    // Adds or removes one favourite; the mapid's count after the change, or
    // none when the change could not be stored. Repeating a change is a no-op.
    virtual std::optional<int> SetFavourite(const std::string& player, const std::string& mapid, bool on) = 0;
    // Favourite counts by mapid (mapids nobody has chosen may be absent).
    virtual std::optional<std::unordered_map<std::string, int>> Counts() = 0;
    // A player's favourites, the most recently added first.
    virtual std::optional<std::vector<std::string>> Favourites(const std::string& player) = 0;
    // The schema version the store was migrated to.
    virtual int SchemaVersion() = 0;
    // "sqlite:<file>" or the PostgreSQL address with any password masked.
    virtual std::string Describe() const = 0;
};

// A "postgresql://" or "postgres://" address opens PostgreSQL; anything else
// is a SQLite file. Migrates the schema to the newest version.
std::unique_ptr<FavouriteStore> OpenFavouriteStore(const std::string& spec, std::string& error, int connections = 4);

// The address with its password (user:password@, password=...) replaced by
// "***", for logs and error texts.
std::string MaskPassword(const std::string& spec);

std::unique_ptr<FavouriteStore> OpenSqliteStore(const std::string& file, std::string& error, int connections);
std::unique_ptr<FavouriteStore> OpenPostgresStore(const std::string& uri, std::string& error, int connections);

}  // namespace kubrin::server
