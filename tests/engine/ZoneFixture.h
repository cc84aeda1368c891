#pragma once
// Runs a test in a time zone given as a POSIX rule (no tzdata needed), and
// puts the process's zone back afterwards.
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/runtime/DateTime.h"

namespace kubrin::fixture {

// Central Europe: UTC+1, summer time UTC+2 from the last Sunday of March
// 02:00 to the last Sunday of October 03:00.
inline constexpr const char* CENTRAL_EUROPE = "CET-1CEST,M3.5.0,M10.5.0/3";

class ZoneScope {
public:
    explicit ZoneScope(const char* rule) {
        if (const char* old = ::getenv("TZ")) mOld = old;
        ::setenv("TZ", rule, 1);
        DateTime::ReloadTimeZone();
    }
    ~ZoneScope() {
        if (mOld) ::setenv("TZ", mOld->c_str(), 1);
        else ::unsetenv("TZ");
        DateTime::ReloadTimeZone();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> mOld;
};

inline DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, DateTimeKind::Local);
}
inline DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

}  // namespace kubrin::fixture
