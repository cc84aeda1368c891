/*
 * Holds one-shot and repeating timers in a single list and runs the due ones once per step. The
 * public adders fill in an entry and pass it to one common function, which assigns the id and due
 * time. Cancelling only marks an entry; erasing is left to a compaction that does nothing while a
 * step is running, so actions may add or cancel timers freely.
 */
#include "engine/runtime/Timers.h"

#include <algorithm>
#include <exception>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Script.h"

namespace kubrin {

namespace {
constexpr double kMinimumInterval = 1e-5;  // seconds; keeps a repeating timer from spinning
}

Timers::Timers(const Clock& clock) : mClock(clock) {}

// The owned flag tells a timer that never had an owner from one whose owner is gone; both have an
// empty reference, but only the second is dead.
bool Timers::IsLive(const Entry& e) {
    return !e.cancelled && (!e.owned || e.owner);
}

double Timers::Now(TimerClock clock) const {
    return clock == TimerClock::Realtime ? mClock.RealtimeSinceStartupAsDouble() : mClock.TimeAsDouble();
}

TimerId Timers::Add(Entry entry, float delaySeconds) {
    if (!entry.action) return {};
    entry.id = TimerId{++mLastId};
    entry.due = Now(entry.clock) + delaySeconds;
    // Steps are numbered from 1, so 0 never matches the current one.
    entry.pass = mRunDepth > 0 ? mPass : 0;
    const TimerId id = entry.id;
    mEntries.push_back(std::move(entry));
    return id;
}

TimerId Timers::After(float delaySeconds, std::function<void()> action, TimerClock clock) {
    Entry e;
    e.action = std::move(action);
    e.clock = clock;
    return Add(std::move(e), delaySeconds);
}

TimerId Timers::Every(float delaySeconds, float intervalSeconds, std::function<void()> action, TimerClock clock) {
    Entry e;
    e.action = std::move(action);
    e.clock = clock;
    // Run treats an interval of 0 as one-shot, so the floor also keeps a zero or negative interval
    // repeating.
    e.interval = std::max(static_cast<double>(intervalSeconds), kMinimumInterval);
    return Add(std::move(e), delaySeconds);
}

TimerId Timers::AddOwned(const Script& owner, std::string name, float delaySeconds, float intervalSeconds,
                         std::function<void()> action) {
    Entry e;
    e.action = std::move(action);
    e.owner = const_cast<Script*>(&owner);
    e.owned = true;
    e.name = std::move(name);
    // Unlike in Every, zero or less leaves the timer one-shot.
    if (intervalSeconds > 0.0f) e.interval = std::max(static_cast<double>(intervalSeconds), kMinimumInterval);
    return Add(std::move(e), delaySeconds);
}

bool Timers::Cancel(TimerId id) {
    for (Entry& e : mEntries) {
        if (e.id == id && IsLive(e)) {
            e.cancelled = true;
            Compact();
            return true;
        }
    }
    return false;
}

std::size_t Timers::Count() const {
    return static_cast<std::size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return IsLive(e); }));
}

void Timers::CancelOwned(const Script& owner, std::string_view name) {
    for (Entry& e : mEntries) {
        if (e.owned && e.owner.Get() == &owner && (name.empty() || e.name == name)) e.cancelled = true;
    }
    Compact();
}

bool Timers::IsOwnedPending(const Script& owner, std::string_view name) const {
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
        return IsLive(e) && e.owned && e.owner.Get() == &owner && (name.empty() || e.name == name);
    });
}

void Timers::Run() {
    const std::uint64_t pass = ++mPass;
    ++mRunDepth;
    // Pick the due ones first: actions may add or cancel timers.
    std::vector<std::pair<double, TimerId>> due;
    for (const Entry& e : mEntries) {
        if (IsLive(e) && e.pass != pass && Now(e.clock) >= e.due) due.emplace_back(e.due, e.id);
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.value < b.second.value;
    });
    for (const auto& [when, id] : due) {
        // Looked up again by id, because an earlier action may have cancelled this timer or moved
        // the entries by adding one.
        auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.id == id; });
        if (it == mEntries.end() || !IsLive(*it)) continue;
        std::function<void()> action;
        if (it->interval > 0.0) {
            // Counted from the due time, not from now, so late steps cause no drift: due 1.0 with
            // interval 0.5, run at 1.2, is next due at 1.5. After a long stall it catches up one
            // run per step.
            it->due += it->interval;
            action = it->action;  // the entry may move while the action runs
        } else {
            // Marked before the action runs, so from inside it the timer no longer counts as
            // pending.
            it->cancelled = true;
            action = std::move(it->action);
        }
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error("Timer", e.what());
        }
    }
    // Must drop before Compact, which returns early while the depth is above zero.
    --mRunDepth;
    Compact();
}

void Timers::Compact() {
    if (mRunDepth > 0) return;
    std::erase_if(mEntries, [](const Entry& e) { return !IsLive(e); });
}

}  // namespace kubrin
