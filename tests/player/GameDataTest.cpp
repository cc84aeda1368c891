/*
 * Checks the typed key and value store behind the game's settings: the defaults for missing keys,
 * the form each type is stored in, and what a read gives when the stored value is of another kind.
 * Several tests write through one accessor and read through another, which exposes the stored
 * form: a bool is an integer, a long is decimal text, a time stamp is a long. Version raising, key
 * spelling and a refused write are covered too.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "PlayerFixture.h"
#include "engine/storage/SettingsStore.h"
#include "player/GameData.h"
#include "player/GameDataUpdater.h"
#include "player/KeyDef.h"

using namespace kubrin;
using kubrin::fixture::Local;
using kubrin::fixture::Utc;

namespace {

class GameDataTest : public fixture::PlayerTest {};

// The grant hangs on GD_INITED, not on the coins. With the coins deleted and the mark left in
// place, a restart must not grant 1500 again.
TEST_F(GameDataTest, TheFirstStartGrantsTheInitialCoinsOnce) {
    GameData& data = GameData::GetInstance();
    EXPECT_EQ(data.GetInt(KeyDef::GD_COINS), 1500);
    EXPECT_EQ(data.GetInt(KeyDef::GD_INITED), 1);
    data.DeleteKey(KeyDef::GD_COINS);
    Restart();
    EXPECT_FALSE(GameData::GetInstance().HasKey(KeyDef::GD_COINS));
}

TEST_F(GameDataTest, MissingValuesGiveTheirDefaultsButALongGivesZero) {
    GameData& data = GameData::GetInstance();
    EXPECT_EQ(data.GetInt("missing"), 0);
    EXPECT_EQ(data.GetInt("missing", -1), -1);
    EXPECT_FALSE(data.GetBool("missing"));
    EXPECT_TRUE(data.GetBool("missing", true));
    EXPECT_EQ(data.GetString("missing"), "");
    EXPECT_EQ(data.GetString("missing", "en"), "en");
    EXPECT_EQ(data.GetFloat("missing"), 0.0f);
    EXPECT_EQ(data.GetFloat("missing", 0.75f), 0.75f);
    // Unlike the other getters, GetLong ignores the default it is given: even with 5 the answer is
    // 0.
    EXPECT_EQ(data.GetLong("missing"), 0);
    EXPECT_EQ(data.GetLong("missing", 5), 0);
}

TEST_F(GameDataTest, LongsAreDecimalTextAndUnparsableTextReadsZero) {
    GameData& data = GameData::GetInstance();
    // Both ends of the 64-bit range must survive the way through text.
    for (int64_t v : {std::numeric_limits<int64_t>::min(), int64_t(-1), int64_t(0), std::numeric_limits<int64_t>::max()}) {
        data.SetLong("long", v);
        EXPECT_EQ(data.GetString("long"), std::to_string(v));
        EXPECT_EQ(data.GetLong("long", 5), v);
    }
    data.SetString("spaced", " 42 ");
    EXPECT_EQ(data.GetLong("spaced"), 42);
    // Spaces around a number are accepted, but not trailing letters, an exponent, a hex prefix, a
    // space after the sign or a value beyond 64 bits. The default of 5 makes sure that the 0 comes
    // from the parsing rule.
    for (const char* text : {"", "12a", "1e3", "0x10", "- 1", "99999999999999999999"}) {
        data.SetString("bad", text);
        EXPECT_EQ(data.GetLong("bad", 5), 0) << '"' << text << '"';
    }
    data.SetInt("an int", 7);   // a long is text: an integer is another kind
    EXPECT_EQ(data.GetLong("an int", 5), 0);
}

TEST_F(GameDataTest, BoolsAreIntegersAndAnyNonZeroIsTrue) {
    GameData& data = GameData::GetInstance();
    data.SetBool("flag", true);
    EXPECT_EQ(data.GetInt("flag"), 1);
    data.SetBool("flag", false);
    // The default of 9 shows that false is stored as 0 rather than by removing the key.
    EXPECT_EQ(data.GetInt("flag", 9), 0);
    data.SetInt("flag", -3);
    EXPECT_TRUE(data.GetBool("flag"));
    data.SetString("flag", "1");   // another kind: the default
    EXPECT_FALSE(data.GetBool("flag"));
}

TEST_F(GameDataTest, MaxIntAndAddIntCountAMissingKeyAsZero) {
    GameData& data = GameData::GetInstance();
    data.MaxInt("max", 3);
    EXPECT_EQ(data.GetInt("max"), 3);
    data.MaxInt("max", 2);
    EXPECT_EQ(data.GetInt("max"), 3);
    // A missing key counts as 0 and -4 is not above it, so nothing is written and the key stays
    // absent.
    data.MaxInt("negative", -4);   // not above the missing 0
    EXPECT_FALSE(data.HasKey("negative"));
    // 0 - 2 gives -2, then -2 + 5 gives 3; unlike MaxInt, a negative result is stored.
    data.AddInt("add", -2);
    EXPECT_EQ(data.GetInt("add"), -2);
    data.AddInt("add", 5);
    EXPECT_EQ(data.GetInt("add"), 3);
}

TEST_F(GameDataTest, TheVersionCheckRaisesOnlyOldVersions) {
    struct Case {
        std::optional<int32_t> stored;
        int32_t after;
    } cases[] = {{std::nullopt, 2}, {0, 2}, {1, 2}, {-5, 2}, {2, 2}, {7, 7}};
    // Anything below 2, a missing version included, becomes 2. A higher one such as 7 is left
    // alone, so data from a newer game is not marked down.
    for (const Case& c : cases) {
        GameData& data = GameData::GetInstance();
        if (c.stored) data.SetInt(KeyDef::GD_VERSION, *c.stored);
        else data.DeleteKey(KeyDef::GD_VERSION);
        GameDataUpdater::CheckGameDataVersionUpdate();
        EXPECT_EQ(data.GetInt(KeyDef::GD_VERSION), c.after) << c.stored.value_or(-99);
    }
}

TEST_F(GameDataTest, KeysAreSpelledAsStored) {
    // The odd spellings are the keys in players' saved data. Correcting one would make the value
    // stored under it read as missing.
    EXPECT_STREQ(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT, "unlcok_by_video_count");
    EXPECT_STREQ(KeyDef::GD_LAST_UNLOCK_BY_VIDEO_TIME, "last_unlcok_by_video_time");
    EXPECT_STREQ(KeyDef::GD_RATE_FIRST_SHOW, "rate_should_first_show");
    EXPECT_STREQ(KeyDef::GD_LAST_SHOW_VERSION_UPDATE_DATE, "last_version_update_date");
    // Achievement names follow their prefix directly, while chest names have an underscore in
    // front.
    EXPECT_EQ(KeyDef::Key(KeyDef::GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_TIME_PREFIX, ACHIEVEMENTS_TYPE::DAILY_LOGIN),
              "last_collect_achievement_time_prefixDAILY_LOGIN");
    EXPECT_EQ(KeyDef::Key(KeyDef::GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_FINISH_PREFIX, ACHIEVEMENTS_TYPE::FILL_VOXEL),
              "last_collect_achievement_finish_prefixFILL_VOXEL");
    EXPECT_EQ(KeyDef::Key(KeyDef::GD_LUCKY_LAST_CHEST_OPEN_RECORD_TIME_PREFIX, CHEST_TYPE::FREE_CHEST),
              "last_chest_open_record_time_prefix_FREE_CHEST");
    EXPECT_EQ(KeyDef::Key(KeyDef::GD_LUCKY_LAST_CHEST_OPEN_RECORD_TIME_PREFIX, CHEST_TYPE::GOLD_CHEST),
              "last_chest_open_record_time_prefix_GOLD_CHEST");
}

// Written in summer (or as UTC), read back in winter and the other way:
// the wall clock comes back, and the stored ticks are UTC with the kind bits.
TEST_F(GameDataTest, TimeStampsReadBackAsLocalTimeAcrossSummerTime) {
    GameData& data = GameData::GetInstance();
    // The top two bits hold the kind, 2 for local and 1 for UTC, and the lower 62 the UTC ticks.
    // Noon local time on 1 July is UTC+2, so 10:00 UTC is stored. The two March rows lie one
    // minute apart, on either side of the change to summer time. The clock stands in January, so
    // the offset must come from the stamp's own date.
    struct Case {
        DateTime written, read;
        int64_t storedUtcTicks;
        unsigned kindBits;
    } cases[] = {
        {Local(2026, 3, 29, 1, 59), Local(2026, 3, 29, 1, 59), Utc(2026, 3, 29, 0, 59).Ticks(), 2},
        {Local(2026, 3, 29, 3, 0), Local(2026, 3, 29, 3, 0), Utc(2026, 3, 29, 1, 0).Ticks(), 2},
        {Local(2026, 7, 1, 12, 0), Local(2026, 7, 1, 12, 0), Utc(2026, 7, 1, 10, 0).Ticks(), 2},
        {Utc(2026, 7, 1, 10, 0), Local(2026, 7, 1, 12, 0), Utc(2026, 7, 1, 10, 0).Ticks(), 1},
        {Utc(2026, 10, 25, 1, 30), Local(2026, 10, 25, 2, 30), Utc(2026, 10, 25, 1, 30).Ticks(), 1},
        {Utc(2026, 12, 1, 10, 0), Local(2026, 12, 1, 11, 0), Utc(2026, 12, 1, 10, 0).Ticks(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.ToString());
        data.SetTimeStamp("stamp", c.written);
        // Unsigned before the shift: kind 2 sets the sign bit, and shifting a negative number
        // right would fill the top with ones.
        const uint64_t raw = uint64_t(data.GetLong("stamp"));
        EXPECT_EQ(raw >> 62, c.kindBits);
        EXPECT_EQ(int64_t(raw & ((uint64_t(1) << 62) - 1)), c.storedUtcTicks);
        const DateTime read = data.GetTimeStamp("stamp");
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(read.Kind(), DateTimeKind::Local);
    }
}

TEST_F(GameDataTest, DateTextsRoundTripAndTheDefaultParses) {
    GameData& data = GameData::GetInstance();
    EXPECT_EQ(data.GetDateText(KeyDef::GD_DAILY_LOGIN_DRAW_CARD_LAST_DATE), Local(1900, 1, 1));
    // The fixture's clock stands still on a whole second, so the round trip is exact here but says
    // nothing about fractions of a second.
    const DateTime now = DateTime::Now();
    data.SetDateText(KeyDef::GD_DAILY_LOGIN_DRAW_CARD_LAST_DATE, now);
    EXPECT_EQ(data.GetDateText(KeyDef::GD_DAILY_LOGIN_DRAW_CARD_LAST_DATE), now);
    data.SetString(KeyDef::GD_SHOP_WATCH_VIDEO_LAST_TIME, "not a date");
    EXPECT_EQ(data.GetDateText(KeyDef::GD_SHOP_WATCH_VIDEO_LAST_TIME), Local(1900, 1, 1));
    EXPECT_EQ(data.GetString(KeyDef::GD_SHOP_WATCH_VIDEO_LAST_TIME), "not a date");   // left for a look
}

TEST_F(GameDataTest, ARefusedWriteFailsWithTheStoreMessage) {
    // A data "directory" that is a file: the store cannot be made there.
    const auto blocked = Dir() / "blocked";
    { std::ofstream(blocked) << "x"; }
    // Must come before the first GetInstance() of this test, while no store has been opened in the
    // usual folder.
    Paths::Set(blocked, Dir() / "cache");
    try {
        GameData::GetInstance();   // the first start's coins cannot be stored
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not store preference value");
    }
}

}  // namespace
