#include "engine/runtime/Routine.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

namespace detail {

// What a routine's handles see; outlives the task.
struct RoutineState {
    RoutineTask* task = nullptr;  // null once the routine ended or was stopped
    Routines* routines = nullptr;
};

// One started routine: the outermost coroutine frame, the innermost one that
// is suspended, and what it waits for.
struct RoutineTask {
    Routine::Handle root;
    Routine::Handle leaf;        // where to resume
    Routines* routines = nullptr;
    // Owner
    Ref<Script> owner;
    bool owned = false;
    // Wait
    WaitSpec wait;
    double until = 0.0;            // seconds on the wait's clock
    std::int64_t waitFrame = 0;    // frame in which the wait began
    std::uint64_t waitPass = 0;    // end-of-frame steps begun when the wait began
    // State
    bool running = false;          // inside resume(): must not be destroyed now
    bool stopRequested = false;
    bool dead = false;             // finished or stopped; erased after the walk
    std::shared_ptr<RoutineState> state;
};

}  // namespace detail

using detail::RoutineState;
using detail::RoutineTask;

// [SECTION] Routine

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (mHandle) mHandle.destroy();
        mHandle = std::exchange(other.mHandle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (mHandle) mHandle.destroy();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    child.promise().mTask = parent.promise().mTask;
    child.promise().mContinuation = parent;
    return child;  // run the child now; it hands control back when it ends
}

void Routine::Awaiter::await_resume() const {
    if (child && child.promise().mError) std::rethrow_exception(child.promise().mError);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
    if (auto next = self.promise().mContinuation) return next;
    return std::noop_coroutine();
}

// [SECTION] Waits

void SuspendRoutine(Routine::Handle handle, WaitSpec wait) {
    RoutineTask* task = handle.promise().mTask;
    if (!task) {
        // Only a routine that was started (or awaited by one) can wait.
        Log::Error("Routine", "a routine waited without being started; start it with StartRoutine");
        return;
    }
    const Clock& clock = task->routines->mClock;
    task->leaf = handle;
    task->waitFrame = clock.FrameCount();
    task->waitPass = task->routines->mEndOfFramePass;
    if (wait.kind == WaitKind::Seconds) task->until = clock.TimeAsDouble() + wait.seconds;
    if (wait.kind == WaitKind::Realtime) task->until = clock.RealtimeSinceStartupAsDouble() + wait.seconds;
    task->wait = std::move(wait);
}

bool RoutineHandle::IsRunning() const {
    return mState && mState->task != nullptr;
}

detail::SuspendOn RoutineHandle::operator co_await() const {
    detail::SuspendOn on = detail::MakeWait(WaitKind::Routine);
    on.wait.routine = mState;
    return on;
}

// [SECTION] Routines

struct Routines::WalkScope {
    explicit WalkScope(Routines& r) : routines(r) { ++routines.mWalkDepth; }
    ~WalkScope() {
        --routines.mWalkDepth;
        routines.Compact();
    }
    Routines& routines;
};

Routines::Routines(const Clock& clock) : mClock(clock) {}

Routines::~Routines() {
    mShuttingDown = true;
    WalkScope walk(*this);
    for (std::size_t i = 0; i < mTasks.size(); ++i) Kill(*mTasks[i]);
}

RoutineHandle Routines::Start(Routine routine, Script* owner) {
    if (!routine.IsValid() || routine.IsDone() || mShuttingDown) return {};
    if (owner && (owner->IsDestroyed() || !owner->GetNode().ActiveInHierarchy())) {
        Log::Error("Routine", "cannot start a routine on '" + owner->Name() +
                                  "' while its node is inactive or destroyed");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    task->root = routine.Release();
    task->leaf = task->root;
    task->routines = this;
    task->owner = owner;
    task->owned = owner != nullptr;
    task->state = std::make_shared<RoutineState>(RoutineState{task.get(), this});
    task->root.promise().mTask = task.get();
    RoutineTask& ref = *task;
    mTasks.push_back(std::move(task));
    RoutineHandle handle(ref.state);
    WalkScope walk(*this);  // Resume may start or stop others; keep entries in place
    Resume(ref);
    return handle;
}

void Routines::Stop(const RoutineHandle& handle) {
    if (!handle.mState || !handle.mState->task || handle.mState->routines != this) return;
    WalkScope walk(*this);
    Kill(*handle.mState->task);
}

void Routines::StopAll(const Script* owner) {
    if (!owner) return;
    WalkScope walk(*this);
    for (std::size_t i = 0; i < mTasks.size(); ++i) {
        RoutineTask& task = *mTasks[i];
        if (!task.dead && task.owned && task.owner.Get() == owner) Kill(task);
    }
}

std::size_t Routines::Count() const {
    return static_cast<std::size_t>(
        std::count_if(mTasks.begin(), mTasks.end(), [](const auto& t) { return !t->dead; }));
}

std::size_t Routines::CountOwnedBy(const Script* owner) const {
    return static_cast<std::size_t>(std::count_if(mTasks.begin(), mTasks.end(), [owner](const auto& t) {
        return !t->dead && t->owned && t->owner.Get() == owner;
    }));
}

bool Routines::IsReady(const RoutineTask& task) const {
    // Waits begun in this frame are first checked in the next one.
    if (task.waitFrame >= mClock.FrameCount()) return false;
    switch (task.wait.kind) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return mClock.TimeAsDouble() >= task.until;
        case WaitKind::Realtime: return mClock.RealtimeSinceStartupAsDouble() >= task.until;
        case WaitKind::EndOfFrame: return false;
        case WaitKind::Predicate: return !task.wait.keepWaiting || !task.wait.keepWaiting();
        case WaitKind::Object: return !task.wait.object || !task.wait.object->keepWaiting();
        case WaitKind::Routine: return !task.wait.routine || task.wait.routine->task == nullptr;
    }
    return true;
}

void Routines::ResumeFrame() {
    WalkScope walk(*this);
    const std::size_t count = mTasks.size();  // routines started meanwhile wait for their next frame
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *mTasks[i];
        if (task.dead || task.running) continue;
        if (task.owned && !task.owner) {  // owner gone without stopping it
            Kill(task);
            continue;
        }
        bool ready = false;
        try {
            ready = IsReady(task);
        } catch (const std::exception& e) {
            Log::Error("Routine", std::string("a wait condition failed: ") + e.what());
            Kill(task);
            continue;
        }
        if (ready) Resume(task);
    }
}

void Routines::ResumeEndOfFrame() {
    const std::uint64_t pass = ++mEndOfFramePass;
    WalkScope walk(*this);
    const std::size_t count = mTasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *mTasks[i];
        if (task.dead || task.running || task.wait.kind != WaitKind::EndOfFrame) continue;
        if (task.owned && !task.owner) {
            Kill(task);
            continue;
        }
        if (task.waitPass < pass) Resume(task);
    }
}

void Routines::Resume(RoutineTask& task) {
    Routine::Handle leaf = std::exchange(task.leaf, {});
    task.wait = {};
    task.running = true;
    leaf.resume();
    task.running = false;
    if (task.root.done()) {
        if (std::exception_ptr error = task.root.promise().mError) {
            std::string where = task.owned && task.owner ? task.owner->Name() : std::string("Routine");
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(where, e.what());
            } catch (...) {
                Log::Error(where, "a routine ended with an unknown exception");
            }
        }
        Kill(task);
    } else if (task.stopRequested) {
        Kill(task);
    } else if (!task.leaf) {
        // Suspended on something that is not a routine wait: nothing will resume it.
        Log::Error("Routine", "a routine awaited something the engine cannot resume; it is stopped");
        Kill(task);
    }
}

void Routines::Kill(RoutineTask& task) {
    if (task.dead) return;
    if (task.running) {  // stopped from inside itself: finish the resume first
        task.stopRequested = true;
        return;
    }
    task.dead = true;
    task.state->task = nullptr;
    Routine::Handle root = std::exchange(task.root, {});
    task.leaf = {};
    task.wait = {};
    mHasDead = true;
    if (root) root.destroy();  // runs the locals' destructors, which may start or stop others
}

void Routines::Compact() {
    if (mWalkDepth > 0 || !mHasDead) return;
    std::erase_if(mTasks, [](const auto& t) { return t->dead; });
    mHasDead = false;
}

}  // namespace kubrin
