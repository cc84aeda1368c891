// Fuzzes the readers of texts the game keeps in its settings: the lifetime
// counters' JSON and the date texts. Any text must read without a crash;
// what reads as valid must come back the same after being written again.
#include <stdlib.h>

#include <string_view>

#include "FuzzSupport.h"
#include "engine/runtime/DateTime.h"
#include "player/AchievementData.h"

using namespace kubrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with summer time, so local conversions have gaps and repeats to meet.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    DateTime::ReloadTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    AchievementData counters;
    const bool readable = AchievementData::FromJson(text, counters);
    AchievementData again;
    KUBRIN_FUZZ_REQUIRE(AchievementData::FromJson(counters.ToJson(), again), "written counters unreadable: %s",
                        counters.ToJson().c_str());
    KUBRIN_FUZZ_REQUIRE(again == counters, "counters changed across a write (readable %d)", int(readable));

    DateTime date;
    if (DateTime::TryParse(text, date)) {
        KUBRIN_FUZZ_REQUIRE(date.Year() >= 1 && date.Year() <= 9999, "year %d", date.Year());
        DateTime back;
        KUBRIN_FUZZ_REQUIRE(DateTime::TryParse(date.ToString(), back), "written date unreadable: %s",
                            date.ToString().c_str());
        const int64_t whole = date.Ticks() - date.Ticks() % DateTime::TicksPerSecond;
        KUBRIN_FUZZ_REQUIRE(back.Ticks() == whole, "date changed across a write: %s", date.ToString().c_str());
        // Through the stored time-stamp form and back, in the local zone.
        const DateTime stamped = DateTime::FromBinary(date.ToBinary());
        KUBRIN_FUZZ_REQUIRE(stamped.Ticks() <= DateTime::MaxTicks, "time stamp out of range");
    }
    if (size >= 8) {
        int64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= int64_t(data[i]) << (8 * i);
        const DateTime stamp = DateTime::FromBinary(bits);
        KUBRIN_FUZZ_REQUIRE(stamp.Ticks() >= 0 && stamp.Ticks() <= DateTime::MaxTicks, "ticks %lld",
                            static_cast<long long>(stamp.Ticks()));
        (void)stamp.ToString();
    }
    return 0;
}
