#pragma once
// A fresh data folder per test, a wall clock that moves only when told (in
// Central European time, so midnights and summer time are known), and a
// recording host. Restart() drops every singleton, as a new start of the
// game would, and keeps the folder and the clock.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "host/HostTestDir.h"
#include "engine/ZoneFixture.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "ui/Observable.h"

namespace kubrin::fixture {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singletons::ResetAll();
        Install();
    }
    void TearDown() override {
        AppUtils::SetHost(nullptr);
        Singletons::ResetAll();
    }
    void Restart() {
        Singletons::ResetAll();
        Install();
    }
    void SetLocalNow(const DateTime& local) { mUtcTicks = local.ToUniversalTime().Ticks(); }
    void AdvanceMinutes(int64_t minutes) { mUtcTicks += minutes * DateTime::TicksPerMinute; }
    const std::filesystem::path& Dir() const { return mDir.Path(); }

    kubrin::testing::TestDir mDir;
    ZoneScope mZone{CENTRAL_EUROPE};
    RecordingHost mHost;
    Log::Capture mLog;
    int64_t mUtcTicks = Local(2027, 1, 4, 10, 0).ToUniversalTime().Ticks();

private:
    void Install() {
        Paths::Set(mDir.Path(), mDir.Path() / "cache");
        DateTime::SetUtcTicksSource([this] { return mUtcTicks; });
        AppUtils::SetHost(&mHost);
    }
};

// Counts notifications per branch and keeps their arguments.
struct BranchSpy : Observer {
    std::map<int32_t, int> counts;
    std::vector<std::any> args;
    void OnUpdate(Observable& source, const std::any& arg) override {
        ++counts[source.ID()];
        args.push_back(arg);
    }
    int Count(int32_t tag) const {
        auto it = counts.find(tag);
        return it == counts.end() ? 0 : it->second;
    }
};

}  // namespace kubrin::fixture
