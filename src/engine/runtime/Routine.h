#pragma once
// Frame routines: C++20 coroutines that the engine resumes as frames pass.
//
//   Routine Blink(Ref<Node> lamp) {              // a function returning Routine is a routine
//       while (lamp) {
//           lamp->SetActive(!lamp->ActiveSelf());
//           co_await WaitForSeconds(0.5f);
//       }
//   }
//   RoutineHandle h = script.StartRoutine(Blink(node));   // runs at once up to its first wait
//
// Waits (every wait suspends at least until its next check):
//   co_await WaitForNextFrame();            the next frame, after the per-frame hooks
//   co_await WaitForSeconds(s);             scaled seconds (stops while the time scale is 0)
//   co_await WaitForSecondsRealtime(s);     real seconds
//   co_await WaitForEndOfFrame();           after this frame's rendering
//   co_await WaitUntil(pred);  WaitWhile(pred);
//   co_await waitObject;                    a WaitObject, until keepWaiting() is false
//   co_await Other(...);                    runs another routine to its end, as part of this one
//   co_await handle;                        until a routine started elsewhere ends
// All but the end-of-frame wait are checked once per frame, after the
// per-frame hooks (see Engine::Step for the whole order).
//
// New kinds of wait (a web fetch, a file writer) derive from WaitObject.
//
// A routine started by a script stops when the script is destroyed or its
// node stops being active in the hierarchy; disabling only the script leaves
// it running. A stopped routine's frame is destroyed at its current wait, so
// its locals are cleaned up. An exception leaving a routine is logged as an
// error and ends it.
//
// Lifetime: a member-function routine uses `this`; that is safe because the
// routine dies with its script. Anything else a routine refers to across a
// wait should be held by value or as a Ref.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"

namespace kubrin {

class Clock;
class Routines;
class Script;
class RoutinePromise;
struct WaitSpec;

namespace detail {
struct RoutineTask;
struct RoutineState;
}  // namespace detail

// [SECTION] Routine: the coroutine type

class [[nodiscard]] Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle handle) : mHandle(handle) {}
    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(mHandle); }
    bool IsDone() const { return !mHandle || mHandle.done(); }

    // `co_await Child()`: the child runs at once, inside the awaiting routine.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };
    Awaiter operator co_await() && { return Awaiter{mHandle}; }

private:
    friend class Routines;
    Handle Release() { return std::exchange(mHandle, {}); }

    Handle mHandle;
};

class RoutinePromise {
public:
    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Routine::Handle self) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { mError = std::current_exception(); }

private:
    friend class Routine;
    friend class Routines;
    friend struct detail::RoutineTask;
    friend void SuspendRoutine(Routine::Handle, WaitSpec);

    detail::RoutineTask* mTask = nullptr;     // the started routine this frame belongs to
    std::coroutine_handle<> mContinuation;   // the routine awaiting this one, if nested
    std::exception_ptr mError;
};

// [SECTION] Waits

// Base of waits polled once per frame; override keepWaiting().
class WaitObject {
public:
    virtual ~WaitObject() = default;
    virtual bool keepWaiting() = 0;
};

enum class WaitKind : std::uint8_t { NextFrame, Seconds, Realtime, EndOfFrame, Predicate, Object, Routine };

struct WaitSpec {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;                      // Seconds, Realtime
    std::function<bool()> keepWaiting;         // Predicate: wait while this is true
    WaitObject* object = nullptr;              // Object
    std::shared_ptr<detail::RoutineState> routine;  // Routine
};

// Records what the routine waits for; used by every awaiter below.
void SuspendRoutine(Routine::Handle handle, WaitSpec wait);

namespace detail {
struct SuspendOn {
    WaitSpec wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { SuspendRoutine(h, std::move(wait)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

namespace detail {
inline SuspendOn MakeWait(WaitKind kind, double seconds = 0.0) {
    SuspendOn on;
    on.wait.kind = kind;
    on.wait.seconds = seconds;
    return on;
}
}  // namespace detail

struct WaitForNextFrame : detail::SuspendOn {
    WaitForNextFrame() : SuspendOn(detail::MakeWait(WaitKind::NextFrame)) {}
};
struct WaitForSeconds : detail::SuspendOn {
    explicit WaitForSeconds(float seconds) : SuspendOn(detail::MakeWait(WaitKind::Seconds, seconds)) {}
};
struct WaitForSecondsRealtime : detail::SuspendOn {
    explicit WaitForSecondsRealtime(float seconds) : SuspendOn(detail::MakeWait(WaitKind::Realtime, seconds)) {}
};
struct WaitForEndOfFrame : detail::SuspendOn {
    WaitForEndOfFrame() : SuspendOn(detail::MakeWait(WaitKind::EndOfFrame)) {}
};
struct WaitUntil : detail::SuspendOn {
    explicit WaitUntil(std::function<bool()> done) : SuspendOn(detail::MakeWait(WaitKind::Predicate)) {
        if (done) wait.keepWaiting = [done = std::move(done)] { return !done(); };
    }
};
struct WaitWhile : detail::SuspendOn {
    explicit WaitWhile(std::function<bool()> keepWaiting) : SuspendOn(detail::MakeWait(WaitKind::Predicate)) {
        wait.keepWaiting = std::move(keepWaiting);
    }
};

// `co_await waitObject;` (the object must outlive the wait; a temporary in
// the co_await expression does).
inline detail::SuspendOn operator co_await(WaitObject& object) {
    detail::SuspendOn on = detail::MakeWait(WaitKind::Object);
    on.wait.object = &object;
    return on;
}
inline detail::SuspendOn operator co_await(WaitObject&& object) {
    return operator co_await(object);
}

// [SECTION] RoutineHandle: a started routine, seen from outside

class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

    // `co_await handle;` waits until the routine ends or is stopped.
    detail::SuspendOn operator co_await() const;

private:
    friend class Routines;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : mState(std::move(state)) {}
    std::shared_ptr<detail::RoutineState> mState;
};

// [SECTION] Routines: the engine's scheduler of started routines

class Routines {
public:
    explicit Routines(const Clock& clock);
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Runs the routine at once up to its first wait. With an owner, refused
    // (error, empty handle) while the owner's node is inactive, and stopped
    // with the owner.
    RoutineHandle Start(Routine routine, Script* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Script* owner);          // every routine the script started
    std::size_t Count() const;                   // routines still running
    std::size_t CountOwnedBy(const Script* owner) const;

    // Driven by the engine's frame.
    void ResumeFrame();        // next-frame, timed, predicate, object and routine waits
    void ResumeEndOfFrame();   // end-of-frame waits

private:
    friend void SuspendRoutine(Routine::Handle, WaitSpec);

    bool IsReady(const detail::RoutineTask& task) const;
    void Resume(detail::RoutineTask& task);
    void Kill(detail::RoutineTask& task);
    void Compact();
    struct WalkScope;  // entries stay in place while it lives; erased when the last one ends

    const Clock& mClock;
    std::vector<std::unique_ptr<detail::RoutineTask>> mTasks;  // in start order
    std::uint64_t mEndOfFramePass = 0;  // end-of-frame steps begun so far
    int mWalkDepth = 0;                 // tasks are only erased outside walks
    bool mHasDead = false;
    bool mShuttingDown = false;
};

}  // namespace kubrin
