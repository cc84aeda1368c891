/*
 * Exercises the settings store on real files in a temporary directory: typed values, deletions,
 * rows written by the sqlite3 shell, damaged or foreign files, and a place where nothing can be
 * created. Tests that check persistence let one store's scope end and open another on the same
 * path, so the values come from the file. The fixture supplies the directory and captures the log.
 * Tests that need the shell skip themselves where it is not installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/HostTestDir.h"
#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

using namespace kubrin;
using kubrin::testing::ReadText;
using kubrin::testing::TestDir;
using kubrin::testing::WriteText;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return mDir / SettingsStore::FILE_NAME; }
    // Lists the files moved aside, recognised by ".damaged-" in the name. SQLite's -wal and -shm
    // companions can carry the same marker, so they are left out to get one entry per damaged
    // database.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(mDir.Path())) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.find(".damaged-") != std::string::npos && !companion) found.push_back(entry.path());
        }
        return found;
    }
    kubrin::testing::TestDir mDir;
    Log::Capture mLog;
};

TEST_F(SettingsStoreTest, ValuesOfEachKindSurviveAReopenAndReadAsDefaultsAsAnotherKind) {
    {
        SettingsStore store(File());
        ASSERT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.SetInt("int", -7));
        EXPECT_TRUE(store.SetFloat("float", 0.1f));
        // The explicit length keeps the embedded NUL, where a plain C string would end: a, NUL, b,
        // space and the two UTF-8 bytes of é make 6.
        EXPECT_TRUE(store.SetString("text", std::string("a\0b é", 6)));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetInt("kind changes", 3));
        // A key holds one value whatever its kind, so this replaces the 3 and the six sets leave
        // five keys.
        EXPECT_TRUE(store.SetString("kind changes", "now text"));
    }
    SettingsStore store(File());
    EXPECT_EQ(store.Count(), 5u);
    EXPECT_EQ(store.GetInt("int"), -7);
    EXPECT_EQ(store.GetFloat("float"), 0.1f);   // a float is kept exactly
    EXPECT_EQ(store.GetString("text"), std::string("a\0b é", 6));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("kind changes"), "now text");

    // Another kind, or no key: the default.
    EXPECT_EQ(store.GetString("int", "d"), "d");
    // Not even the two number kinds convert into each other: the stored -7 is not read as -7.0.
    EXPECT_EQ(store.GetFloat("int", 2.5f), 2.5f);
    EXPECT_EQ(store.GetInt("float", 9), 9);
    EXPECT_EQ(store.GetInt("text", 9), 9);
    EXPECT_EQ(store.GetInt("kind changes", 9), 9);
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_EQ(store.GetInt("missing", 4), 4);
    EXPECT_EQ(store.GetString("missing"), "");
}

TEST_F(SettingsStoreTest, DeletionsAreCommittedToo) {
    {
        SettingsStore store(File());
        for (const char* key : {"a", "b", "c"}) store.SetInt(key, 1);
        EXPECT_TRUE(store.DeleteKey("b"));
        // Deleting a key that does not exist still returns true.
        EXPECT_TRUE(store.DeleteKey("never there"));
        EXPECT_FALSE(store.HasKey("b"));
    }
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_EQ(store.Count(), 0u);
    }
    // A third open shows that DeleteAll reached the file and not just the open store.
    EXPECT_EQ(SettingsStore(File()).Count(), 0u);
}

TEST_F(SettingsStoreTest, TheStockShellReadsTheDocumentedTable) {
    {
        SettingsStore store(File());
        store.SetInt("coins", 1500);
        store.SetFloat("volume", 0.5f);
        store.SetString("achievement", "{}");
    }
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const std::string command =
        "sqlite3 '" + File().string() + "' \"SELECT key, typeof(value), value FROM settings ORDER BY key\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The shell's exit status is checked first, so a failed query is reported as such and not as a
    // text mismatch.
    ASSERT_EQ(::pclose(pipe), 0);
    // typeof shows the storage class behind each setter: text, integer and real. 0.5 is exact in
    // binary, so it prints without rounding digits.
    EXPECT_EQ(out, "achievement|text|{}\ncoins|integer|1500\nvolume|real|0.5\n");
}

TEST_F(SettingsStoreTest, RowsOfAnotherTypeAreIgnoredAndLeftInTheFile) {
    { SettingsStore store(File()); }
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The store opened and closed above has created the table this INSERT needs. 5000000000
    // exceeds the largest 32-bit int, 2147483647, and x'00' is a blob, so of the three rows only
    // coins is readable.
    const std::string edit = "sqlite3 '" + File().string() +
                             "' \"INSERT INTO settings VALUES ('big', 5000000000), ('blob', x'00'), ('coins', 7)\"";
    ASSERT_EQ(std::system(edit.c_str()), 0);
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        EXPECT_EQ(store.GetInt("coins"), 7);
        EXPECT_FALSE(store.HasKey("big"));
        EXPECT_FALSE(store.HasKey("blob"));
        EXPECT_TRUE(mLog.Contains("ignoring \"big\""));
        EXPECT_TRUE(store.SetInt("big", 1));   // a set replaces the row
    }
    SettingsStore store(File());
    EXPECT_EQ(store.GetInt("big"), 1);
    // The replaced big and coins; the blob row is not counted.
    EXPECT_EQ(store.Count(), 2u);
}

// Builds a real database, returns its bytes and deletes the file. The inner scope closes the store
// before the read, because SQLite in write-ahead mode can keep recent rows in the -wal file until
// the last connection closes.
std::string ValidDatabaseBytes(const fs::path& file, int keys) {
    {
        SettingsStore store(file);
        for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    }
    std::string bytes = ReadText(file);
    fs::remove(file);
    return bytes;
}

TEST_F(SettingsStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsFresh) {
    std::mt19937 rng(7);
    std::string noise(8192, '\0');
    for (char& c : noise) c = char(rng());
    const std::string valid = ValidDatabaseBytes(mDir / "valid.db", 300);
    // 300 values of 200 bytes are 60000 bytes, so a size above 40000 shows that the rows are in
    // the main file and that cutting it in half removes real content.
    ASSERT_GT(valid.size(), 40000u);
    // SQLite's header is the first 100 bytes; 3996 filler bytes bring the total to 4096. The file
    // starts like a database but has no usable page content.
    std::string header = valid.substr(0, 100) + std::string(3996, '\x5a');
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random bytes", noise},
        {"truncated to half", valid.substr(0, valid.size() / 2)},
        {"a valid header over garbage pages", header},
        {"cut inside the header", valid.substr(0, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(File(), c.bytes);
        // All cases use the same path and one capture, so an earlier case's messages would
        // otherwise satisfy the searches below.
        mLog.Clear();
        {
            SettingsStore store(File());
            ASSERT_TRUE(store.IsOpen());
            EXPECT_EQ(store.Count(), 0u);
            const fs::path aside = store.MovedAsidePath();
            ASSERT_FALSE(aside.empty());
            EXPECT_EQ(ReadText(aside), c.bytes);   // kept as it was
            EXPECT_TRUE(mLog.Contains(File().string()));
            EXPECT_TRUE(mLog.Contains(aside.string()));
            EXPECT_TRUE(store.SetInt("coins", 1500));
        }
        // Nothing is moved this time: the fresh database was written under the original name and
        // is readable.
        SettingsStore again(File());
        EXPECT_TRUE(again.MovedAsidePath().empty());
        EXPECT_EQ(again.GetInt("coins"), 1500);
        fs::remove(File());
    }
    // Every damaged file is still there under a name of its own.
    EXPECT_EQ(AsideFiles().size(), std::size(cases));
}

TEST_F(SettingsStoreTest, AnotherProgramsTableOfTheSameNameIsMovedAsideNotMixedIn) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The file is a healthy database; its columns differ from the store's key and value, and that
    // alone gets it moved aside.
    const std::string command =
        "sqlite3 '" + File().string() + "' \"CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('x', 1)\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    SettingsStore store(File());
    EXPECT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.MovedAsidePath().empty());
    EXPECT_TRUE(store.SetInt("coins", 1));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeCreatedRefusesWritesAndTouchesNothing) {
    // The data directory is a file: nothing can be made there (even as root).
    WriteText(mDir / "not a folder", "player's file");
    SettingsStore store(mDir / "not a folder" / SettingsStore::FILE_NAME);
    EXPECT_FALSE(store.IsOpen());
    // Without an open database setters return false and reads give the caller's default, as for a
    // missing key.
    EXPECT_FALSE(store.SetInt("coins", 1));
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_EQ(store.GetInt("coins", 5), 5);
    EXPECT_EQ(ReadText(mDir / "not a folder"), "player's file");
    EXPECT_TRUE(mLog.Contains("cannot open settings database"));
}

}  // namespace
