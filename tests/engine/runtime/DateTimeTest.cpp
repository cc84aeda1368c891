/*
 * Checks the DateTime value type through its public calls: building from parts, zone conversion,
 * the packed 64-bit form, text and the current time. Expected values come from the Utc and Local
 * helpers, so a case mostly compares whole dates. Cases whose result depends on the zone open a
 * ZoneScope first, because the conversions use the zone in force when they are called. The last
 * case swaps the tick source behind UtcNow and has to reset it, or later code would see a frozen
 * clock.
 */
#include <gtest/gtest.h>

#include "engine/ZoneFixture.h"
#include "engine/runtime/DateTime.h"
#include "engine/runtime/Singletons.h"

using namespace kubrin;
using kubrin::fixture::Local;
using kubrin::fixture::Utc;

namespace {

TEST(DateTimeTest, FieldsAndTheEpochAgree) {
    const DateTime epoch = Utc(1970, 1, 1);
    EXPECT_EQ(epoch.Ticks(), DateTime::UnixEpochTicks);
    const DateTime t = Local(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.Hour(), 23);
    EXPECT_EQ(t.Minute(), 59);
    EXPECT_EQ(t.Second(), 58);
    EXPECT_EQ(t.Date(), Local(2024, 2, 29));
    // Ticks count from the start of year 1, and a local date is not shifted by its zone offset
    // when it is built.
    EXPECT_EQ(Local(1, 1, 1).Ticks(), 0);
    // A date that does not exist gives an empty result; it does not roll over into 1 March or the
    // next year.
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2024, 13, 1));
}

// Fails when the zone is not applied: in UTC every local time equals its UTC one.
TEST(DateTimeTest, LocalTimeFollowsTheZoneAndItsSummerTime) {
    // The rows rely on this zone being one hour ahead of UTC in winter and two in summer: 12:00
    // UTC reads 13:00 in January and 14:00 in July.
    fixture::ZoneScope zone(fixture::CENTRAL_EUROPE);
    struct Case {
        DateTime utc, local;
    } cases[] = {
        {Utc(2026, 1, 15, 12), Local(2026, 1, 15, 13)},
        {Utc(2026, 7, 1, 12), Local(2026, 7, 1, 14)},
        {Utc(2026, 3, 29, 0, 59), Local(2026, 3, 29, 1, 59)},   // the last minute of winter time
        {Utc(2026, 3, 29, 1, 0), Local(2026, 3, 29, 3, 0)},     // 02:00 jumps to 03:00
        {Utc(2026, 10, 25, 0, 30), Local(2026, 10, 25, 2, 30)}, // the repeated hour, first pass
        {Utc(2026, 10, 25, 1, 30), Local(2026, 10, 25, 2, 30)}, // and its second pass
        {Utc(2026, 12, 31, 23, 30), Local(2027, 1, 1, 0, 30)},  // over midnight and the year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc.ToString());
        EXPECT_EQ(c.utc.ToLocalTime(), c.local);
        EXPECT_EQ(c.utc.ToLocalTime().Kind(), DateTimeKind::Local);
    }
    // Back to UTC: the repeated hour counts as standard time, the skipped
    // hour uses the offset before the change.
    EXPECT_EQ(Local(2026, 10, 25, 2, 30).ToUniversalTime(), Utc(2026, 10, 25, 1, 30));
    // 02:30 does not exist on this day. With the winter offset of one hour it becomes 01:30 UTC,
    // which reads back as 03:30 local, so this conversion does not round trip.
    EXPECT_EQ(Local(2026, 3, 29, 2, 30).ToUniversalTime(), Utc(2026, 3, 29, 1, 30));
    EXPECT_EQ(Local(2026, 7, 1, 14).ToUniversalTime(), Utc(2026, 7, 1, 12));
}

TEST(DateTimeTest, TheBinaryFormKeepsTheKindInTheTopBits) {
    fixture::ZoneScope zone(fixture::CENTRAL_EUROPE);
    // The odd tick count shows that the round trip keeps single ticks and not just whole seconds.
    const DateTime local = Local(2026, 7, 1, 14, 0, 0).AddTicks(1234567);
    const int64_t binary = local.ToBinary();
    EXPECT_EQ(uint64_t(binary) >> 62, 2u);
    EXPECT_EQ(binary & ((int64_t(1) << 62) - 1), Utc(2026, 7, 1, 12).AddTicks(1234567).Ticks());   // stored as UTC
    EXPECT_EQ(DateTime::FromBinary(binary), local);
    const DateTime utc = Utc(2026, 7, 1, 12);
    EXPECT_EQ(uint64_t(utc.ToBinary()) >> 62, 1u);
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()).Kind(), DateTimeKind::Utc);
    // Whatever the bits, a date comes back.
    for (int64_t v : {int64_t(-1), INT64_MIN, INT64_MAX, int64_t(0)})
        EXPECT_LE(DateTime::FromBinary(v).Ticks(), DateTime::MaxTicks);
}

TEST(DateTimeTest, TextRoundTripsAndTheFormsItAccepts) {
    const DateTime t = Local(2027, 1, 4, 9, 5, 7);
    // Month, day and hour are written without padding, minute and second with two digits.
    EXPECT_EQ(t.ToString(), "2027-1-4 9:05:07");
    DateTime back;
    ASSERT_TRUE(DateTime::TryParse(t.ToString(), back));
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    struct Case {
        const char* text;
        // An empty optional marks text that must be refused.
        std::optional<DateTime> want;
    } cases[] = {
        {"1900-1-1", Local(1900, 1, 1)},
        {" 2026-12-17 ", Local(2026, 12, 17)},
        {"2026/12/17 23:59", Local(2026, 12, 17, 23, 59)},
        {"2026-12-17T08:30:15.5", Local(2026, 12, 17, 8, 30, 15).AddTicks(DateTime::TicksPerSecond / 2)},
        {"", std::nullopt},
        {"1900-1", std::nullopt},
        {"1900-13-1", std::nullopt},
        {"2023-2-29", std::nullopt},
        {"1900-1-1 24:00", std::nullopt},
        {"1900-1/1", std::nullopt},
        {"1900-1-1x", std::nullopt},
        {"0-1-1", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a known date to show that a refused text leaves the output alone: after
        // "1900-13-1" it still holds 2000-1-1.
        DateTime parsed = Local(2000, 1, 1);
        EXPECT_EQ(DateTime::TryParse(c.text, parsed), c.want.has_value());
        EXPECT_EQ(parsed, c.want.value_or(Local(2000, 1, 1)));
    }
}

TEST(DateTimeTest, TheWallClockCanBeSetAndTheResetRestoresIt) {
    fixture::ZoneScope zone(fixture::CENTRAL_EUROPE);
    DateTime::SetUtcTicksSource([] { return Utc(2026, 12, 31, 23, 30).Ticks(); });
    EXPECT_EQ(DateTime::UtcNow(), Utc(2026, 12, 31, 23, 30));
    EXPECT_EQ(DateTime::Now(), Local(2027, 1, 1, 0, 30));
    Singletons::ResetAll();
    // This reads the machine's own clock again, so it needs that clock to stand in 2026 or later.
    EXPECT_GT(DateTime::UtcNow().Year(), 2025);
    EXPECT_NE(DateTime::UtcNow(), Utc(2026, 12, 31, 23, 30));
}

}  // namespace
