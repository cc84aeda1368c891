#include <gtest/gtest.h>

#include "engine/runtime/Singletons.h"
#include "engine/ZoneFixture.h"
#include "net/TimeUtil.h"

using namespace kubrin;
using kubrin::fixture::Local;
using kubrin::fixture::Utc;

namespace {

TEST(TimeUtilTest, FormatTimeStrLeavesOutZeroParts) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {{3661, "1h 1m 1s"}, {3600, "1h"}, {0, ""}, {59, "59s"}, {60, "1m"}, {7260, "2h 1m"}, {90061, "25h 1m 1s"}};
    for (const Case& c : cases) EXPECT_EQ(TimeUtil::GetFormatTimeStr(c.seconds), c.text) << c.seconds;
}

TEST(TimeUtilTest, DayHashPacksYearMonthAndDay) {
    EXPECT_EQ(TimeUtil::GetDayHash(Local(2026, 12, 17, 23, 59)), 2026 * 512 + 12 * 32 + 17);
    // Later days hash higher, also over a month or year end.
    EXPECT_LT(TimeUtil::GetDayHash(Local(2026, 1, 31)), TimeUtil::GetDayHash(Local(2026, 2, 1)));
    EXPECT_LT(TimeUtil::GetDayHash(Local(2026, 12, 31)), TimeUtil::GetDayHash(Local(2027, 1, 1)));
}

TEST(TimeUtilTest, CalendarDaysCountMidnightsNotHours) {
    struct Case {
        DateTime a, b;
        int32_t days;
    } cases[] = {
        {Local(2027, 1, 5, 0, 1), Local(2027, 1, 4, 23, 59), 1},   // two minutes, one midnight
        {Local(2027, 1, 4, 23, 59), Local(2027, 1, 4, 0, 0), 0},
        {Local(2027, 1, 3, 12), Local(2027, 1, 4, 11), -1},        // the clock went back
        {Local(2028, 3, 1), Local(2028, 2, 28), 2},                // a leap day between
        {Local(2027, 1, 4), DateTime::MinValue(), 739984},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::GetCalendarDaysOffset(c.a, c.b), c.days) << c.a.ToString() << " - " << c.b.ToString();
}

TEST(TimeUtilTest, TimeStampsInMillisecondsSince1970) {
    fixture::ZoneScope zone(fixture::CENTRAL_EUROPE);
    DateTime::SetUtcTicksSource([] { return Utc(2027, 1, 4, 10, 0).AddTicks(12345678).Ticks(); });
    EXPECT_EQ(TimeUtil::GetCurrentTimeStamp(), 1799056800000 + 1234);
    // A local date gives local wall-clock milliseconds (one hour more in winter here).
    EXPECT_EQ(TimeUtil::ConvertToTimeStamp(DateTime::Now()), 1799056800000 + 3600000 + 1234);
    EXPECT_EQ(TimeUtil::ConvertToTimeStamp(Utc(1970, 1, 1)), 0);
    EXPECT_EQ(TimeUtil::ConvertToTimeStamp(Utc(1969, 12, 31, 23, 59, 59)), -1000);
    Singletons::ResetAll();
}

}  // namespace
