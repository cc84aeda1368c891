#pragma once
// Timers: actions run after a delay, once or repeatedly, in the frame's
// timer step (after LateUpdate; see Engine::Step). Script::Invoke builds on
// them.
//
//   TimerId id = engine.GetTimers().After(6.0f, [] { ... });
//   engine.GetTimers().Every(0.0f, 1.0f, [] { ... }, TimerClock::Realtime);
//   engine.GetTimers().Cancel(id);
//
// A timer is due in the first timer step at which its clock reached
// start + delay; timers due in the same step run in order of due time, then
// of creation. One added during the timer step waits for the next frame. A
// repeating timer runs at most once per frame.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace kubrin {

class Clock;
class Script;

enum class TimerClock { Scaled, Realtime };

struct TimerId {
    std::uint64_t value = 0;  // 0: no timer
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TimerId, TimerId) = default;
};

class Timers {
public:
    explicit Timers(const Clock& clock);

    TimerId After(float delaySeconds, std::function<void()> action, TimerClock clock = TimerClock::Scaled);
    // First after delaySeconds, then every intervalSeconds (at least 1e-5 s).
    TimerId Every(float delaySeconds, float intervalSeconds, std::function<void()> action,
                  TimerClock clock = TimerClock::Scaled);
    bool Cancel(TimerId id);               // false when not pending
    std::size_t Count() const;             // pending timers

    // Timers owned by a script: named, and dropped when the script is destroyed.
    TimerId AddOwned(const Script& owner, std::string name, float delaySeconds, float intervalSeconds,
                     std::function<void()> action);
    void CancelOwned(const Script& owner, std::string_view name = {});  // empty name: all of them
    bool IsOwnedPending(const Script& owner, std::string_view name = {}) const;

    // The frame's timer step.
    void Run();

private:
    struct Entry {
        TimerId id;
        std::function<void()> action;
        TimerClock clock = TimerClock::Scaled;
        double due = 0.0;        // seconds on its clock
        double interval = 0.0;   // seconds; 0: once
        // Owner
        Ref<Script> owner;
        bool owned = false;
        std::string name;
        std::uint64_t pass = 0;  // timer step during which it was added
        bool cancelled = false;
    };

    double Now(TimerClock clock) const;
    TimerId Add(Entry entry, float delaySeconds);
    static bool IsLive(const Entry& e);
    void Compact();

    const Clock& mClock;
    std::vector<Entry> mEntries;
    std::uint64_t mLastId = 0;
    std::uint64_t mPass = 0;   // timer steps begun
    int mRunDepth = 0;         // entries only erased outside Run
};

}  // namespace kubrin
