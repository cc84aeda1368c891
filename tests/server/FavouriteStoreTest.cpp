#include "FavouriteStore.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;

// Every case runs on both stores; PostgreSQL on a throwaway cluster.
class FavouriteStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        mDir = test::TempDir(std::string("store-") + GetParam());
        mStore = std::make_unique<test::StoreUnderTest>(GetParam(), mDir);
        if (mStore->spec.empty()) GTEST_SKIP() << mStore->skip;
        mSpec = mStore->spec;
    }
    void TearDown() override {
        mStore.reset();
        fs::remove_all(mDir);
    }
    std::unique_ptr<FavouriteStore> Open() {
        std::string error;
        auto store = OpenFavouriteStore(mSpec, error, 3);
        EXPECT_TRUE(store) << error;
        return store;
    }

    fs::path mDir;
    std::unique_ptr<test::StoreUnderTest> mStore;
    std::string mSpec;
};

TEST_P(FavouriteStoreTest, TogglesCountOncePerPlayerAndListNewestFirst) {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SchemaVersion(), 1);
    EXPECT_EQ(store->SetFavourite("a", "1", true), 1);
    EXPECT_EQ(store->SetFavourite("a", "1", true), 1);   // a repeat changes nothing
    EXPECT_EQ(store->SetFavourite("b", "1", true), 2);
    EXPECT_EQ(store->SetFavourite("a", "2", true), 1);
    EXPECT_EQ(store->SetFavourite("a", "3", false), 0);  // removing what is not there
    EXPECT_EQ(store->Favourites("a"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(store->SetFavourite("a", "1", false), 1);
    EXPECT_EQ(store->SetFavourite("a", "1", false), 1);
    EXPECT_EQ(store->SetFavourite("a", "1", true), 2);   // re-added: newest again
    EXPECT_EQ(store->Favourites("a"), (std::vector<std::string>{"1", "2"}));
    const auto counts = store->Counts();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->at("1"), 2);
    EXPECT_EQ(counts->at("2"), 1);
    EXPECT_TRUE(store->Favourites("nobody")->empty());
}

TEST_P(FavouriteStoreTest, KeepsTextLiterallyAndSurvivesReopening) {
    const std::string player = "x'); DROP TABLE favourites; --";
    {
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->SetFavourite(player, "1' OR '1'='1", true), 1);
        EXPECT_EQ(store->SetFavourite("p", "7", true), 1);
    }
    auto store = Open();   // migrations already applied: nothing re-run
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SchemaVersion(), 1);
    EXPECT_EQ(store->Favourites(player), (std::vector<std::string>{"1' OR '1'='1"}));
    EXPECT_EQ(store->Favourites("p"), (std::vector<std::string>{"7"}));
}

TEST_P(FavouriteStoreTest, ConcurrentTogglesKeepCountsExact) {
    auto store = Open();
    ASSERT_TRUE(store);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string player = "p" + std::to_string(t) + "-" + std::to_string(i);
                EXPECT_TRUE(store->SetFavourite(player, "1", true));
                if (i % 2) {
                    EXPECT_TRUE(store->SetFavourite(player, "1", false));
                }
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(store->Counts()->at("1"), 60);
}

INSTANTIATE_TEST_SUITE_P(Stores, FavouriteStoreTest, ::testing::Values("sqlite", "postgresql"));

TEST(FavouriteStore, RefusesASchemaNewerThanItKnows) {
    const fs::path dir = test::TempDir("store-newer");
    const std::string file = (dir / "favourites.db").string();
    std::string error;
    ASSERT_TRUE(OpenFavouriteStore(file, error, 1)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_version VALUES (99)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(OpenFavouriteStore(file, error, 1));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(FavouriteStore, MasksPasswordsInAddresses) {
    struct Case {
        const char* given;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {"postgresql://kim:s3cret@db.example/kubrin", "postgresql://kim:***@db.example/kubrin"},
             {"postgresql://kim@db/kubrin?password=s3cret&sslmode=require",
              "postgresql://kim@db/kubrin?password=***&sslmode=require"},
             {"postgresql:///kubrin?host=%2Ftmp", "postgresql:///kubrin?host=%2Ftmp"},
             {"favourites.db", "favourites.db"}})
        EXPECT_EQ(MaskPassword(c.given), c.shown);
}

}  // namespace
}  // namespace kubrin::server
