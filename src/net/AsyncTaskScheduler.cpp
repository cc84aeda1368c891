/*
 * Runs registered tasks as frame routines, with one table entry per URL and a running count per
 * tag. Register links a task into the chain of its URL's entry, leaves it pending, or passes it to
 * StartItem. TaskRoutine awaits the work and then Remove, which a cancel reaches directly; Remove
 * notifies the chain and, after the idle time, calls StartNextOfTag. Items are pooled and reused,
 * so code that resumes later compares item->task with the task it began with.
 */
#include "net/AsyncTaskScheduler.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/KeptScript.h"

namespace kubrin {

AsyncTaskScheduler* AsyncTaskScheduler::sInstance = nullptr;
bool AsyncTaskScheduler::sApplicationIsQuitting = false;

namespace {

std::string TypeName(const AsyncTask& task) {
    const char* raw = typeid(task).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : raw;
    std::free(readable);
    return name;
}

// Parameters are taken by value: the coroutine frame must own them, since it outlives the call
// that made it.
Routine WaitThen(Routine routine, std::function<void()> action) {
    co_await std::move(routine);
    if (action) action();
}

Routine Delayed(std::function<void()> action, float delaySeconds) {
    // A negative delay matches neither branch, so the action runs without any wait.
    if (delaySeconds == 0.0f)
        co_await WaitForNextFrame();
    else if (delaySeconds > 0.0f)
        co_await WaitForSeconds(delaySeconds);
    if (action) action();
}

}  // namespace

void AsyncTaskAdapter::StartTask() {
    AsyncTaskScheduler::AddTask(shared_from_this(), false);
}

// [SECTION] The app-wide operations

AsyncTaskScheduler* AsyncTaskScheduler::Instance() {
    if (sApplicationIsQuitting) return nullptr;
    if (sInstance) return sInstance;
    if (!AddOnKeptNode<AsyncTaskScheduler>(NAME_OBJ)) Log::Error("AsyncTaskScheduler", "no engine to run tasks on");
    return sInstance;   // stored by Awake
}

void AsyncTaskScheduler::Awake() {
    sInstance = this;
    Singletons::Track(sInstance);
    // The quitting flag lasts until the engine's singletons are reset, so a
    // test's next engine starts with a scheduler again.
    Singletons::Register(&sApplicationIsQuitting, [] { sApplicationIsQuitting = false; });
}

void AsyncTaskScheduler::OnDestroy() {
    if (sInstance == this) NotifyApplicationIsQuitting();
}

void AsyncTaskScheduler::NotifyApplicationIsQuitting() {
    sApplicationIsQuitting = true;
    sInstance = nullptr;
}

void AsyncTaskScheduler::NotifyApplicationIsLaunching() {
    sApplicationIsQuitting = false;
}

void AsyncTaskScheduler::AddTask(std::shared_ptr<AsyncTask> task, bool unique) {
    if (!task) return;
    if (AsyncTaskScheduler* s = Instance()) s->Register(std::move(task), unique);
}

void AsyncTaskScheduler::CancelTask(const std::string& url) {
    // Uses sInstance rather than Instance(), so that a cancel does not create a scheduler that
    // would have nothing to cancel.
    if (sApplicationIsQuitting || !sInstance) return;
    sInstance->Cancel(url);
}

void AsyncTaskScheduler::PostDelayed(std::function<void()> action, float delaySeconds) {
    if (AsyncTaskScheduler* s = Instance()) s->StartRoutine(Delayed(std::move(action), delaySeconds));
}

void AsyncTaskScheduler::RunRoutine(Routine routine, std::function<void()> action) {
    if (AsyncTaskScheduler* s = Instance()) s->StartRoutine(WaitThen(std::move(routine), std::move(action)));
}

int32_t AsyncTaskScheduler::RunningCount(const std::string& tag) const {
    auto it = mTaskRunningCountWithTag.find(tag);
    return it == mTaskRunningCountWithTag.end() ? 0 : it->second;
}

// [SECTION] Registering

void AsyncTaskScheduler::Register(std::shared_ptr<AsyncTask> task, bool unique) {
    const std::string& url = task->url();
    const std::string& tag = task->taskTag();
    if (url.empty())
        throw std::invalid_argument("url is empty in " + TypeName(*task) + " tag=" + tag + " name=" + task->taskName());
    if (auto it = mTaskDic.find(url); it != mTaskDic.end()) {
        // The new task is dropped here without OnCancel or OnClear.
        if (unique) return;
        AsyncTask& head = *it->second->task;
        // The new task goes in right behind the head: head, A becomes head, B, A. A task that
        // already has a successor is refused, as linking it would lose its own chain.
        if (std::shared_ptr<AsyncTask> next = head.duplicatedTask()) {
            if (task->duplicatedTask()) throw std::logic_error("This is not a new task.");
            task->SetDuplicatedTask(std::move(next));
        }
        head.SetDuplicatedTask(std::move(task));
        return;
    }
    Item item;
    if (!mTaskPool.empty()) {
        item = std::move(mTaskPool.back());
        mTaskPool.pop_back();
    } else {
        item = std::make_shared<TaskItem>();
    }
    item->task = task;
    item->url = url;
    item->taskTag = tag;
    item->listenUpdate = task->listenUpdate();
    item->state = TASK_STATE_PENDING;
    // Entered before StartItem, because work that ends without waiting is removed inside that call
    // and must find its entry.
    mTaskDic[url] = item;
    if (!tag.empty()) {
        mAllTaskWithTag[tag].push_back(item);
        int32_t& running = mTaskRunningCountWithTag[tag];
        // The limit comes from the task being added. With limit 2, the first two raise the count
        // to 1 and 2, and a third finds 2 >= 2 and waits uncounted.
        const int32_t limit = task->taskCountLimit();
        if (limit > 0 && running >= limit) return;   // stays pending until the tag has room
        ++running;
    }
    StartItem(item);
}

// For a tagged item the caller has already raised the running count, which Remove lowers again.
void AsyncTaskScheduler::StartItem(const Item& item) {
    if (item->listenUpdate) mTasksListenUpdate.push_back(item);
    item->state = TASK_STATE_STARTED;
    std::shared_ptr<AsyncTask> task = item->task;
    RoutineHandle handle = StartRoutine(TaskRoutine(item, task));
    // A task whose work needed no wait has already been removed (and its item
    // maybe reused); only a still running one keeps the handle.
    if (item->task == task && item->state == TASK_STATE_STARTED) item->routine = handle;
}

void AsyncTaskScheduler::StartNextOfTag(const std::string& tag) {
    auto list = mAllTaskWithTag.find(tag);
    if (list == mAllTaskWithTag.end()) return;
    for (const Item& item : list->second) {
        if (item->state != TASK_STATE_PENDING) continue;
        // Raised before the start, since a task that ends at once lowers it inside StartItem.
        ++mTaskRunningCountWithTag[tag];
        StartItem(item);   // the copy keeps the item while the list changes
        return;
    }
}

// [SECTION] Running and removing

Routine AsyncTaskScheduler::TaskRoutine(Item item, std::shared_ptr<AsyncTask> task) {
    try {
        co_await task->DoTask();
    } catch (const std::exception& e) {
        // The task still leaves the scheduler, or its URL would stay taken.
        Log::Error("AsyncTaskScheduler", std::string(e.what()) + " (task " + task->taskName() + ", url " + item->url + ")");
    }
    if (item->task != task) co_return;   // cancelled meanwhile
    item->state = TASK_STATE_DONE;
    item->routine = {};
    co_await Remove(item, task, false);
}

void AsyncTaskScheduler::Cancel(const std::string& url) {
    auto it = mTaskDic.find(url);
    if (it == mTaskDic.end()) return;
    Item item = it->second;
    // The work stops where it waits; it must not go on to report or remove again.
    RoutineHandle routine = std::exchange(item->routine, {});
    StopRoutine(routine);
    // Remove may wait out the idle time, so it runs as a routine of its own and Cancel returns
    // without waiting.
    StartRoutine(Remove(item, item->task, true));
}

// The item and task are held by value, so both outlive the table entry erased below. Comparing
// them also catches an item that the pool has since given to another task.
Routine AsyncTaskScheduler::Remove(Item item, std::shared_ptr<AsyncTask> task, bool cancel) {
    if (!task || item->task != task) co_return;   // removed already
    // Erased before the callbacks, so OnCancel or OnClear can register the same URL again as a new
    // head.
    if (auto it = mTaskDic.find(item->url); it != mTaskDic.end() && it->second == item) mTaskDic.erase(it);
    if (item->listenUpdate) std::erase(mTasksListenUpdate, item);
    const std::string tag = item->taskTag;
    bool startNext = false;
    if (!tag.empty()) {
        if (auto list = mAllTaskWithTag.find(tag); list != mAllTaskWithTag.end()) std::erase(list->second, item);
        // A pending item was never counted, so removing it frees no slot and starts no successor.
        if (item->state == TASK_STATE_STARTED || item->state == TASK_STATE_DONE) {
            --mTaskRunningCountWithTag[tag];
            startNext = true;
        }
    }
    const float idle = task->taskIdleTime();
    bool duplicated = false;
    // The head gets false and every merged task true. A cancel calls OnCancel and then OnClear on
    // each; a normal end calls OnClear alone.
    for (std::shared_ptr<AsyncTask> t = task; t; t = t->duplicatedTask()) {
        if (cancel) t->OnCancel(duplicated);
        t->OnClear(duplicated);
        duplicated = true;
    }
    item->task.reset();
    item->routine = {};
    item->state = TASK_STATE_PENDING;
    if (mTaskPool.size() < TASK_POOL_MAX_SIZE) mTaskPool.push_back(std::move(item));
    if (!startNext) co_return;
    if (idle == 0.0f)
        co_await WaitForNextFrame();
    else if (idle > 0.0f)
        co_await WaitForSeconds(idle);
    StartNextOfTag(tag);
}

void AsyncTaskScheduler::Update() {
    // Copied: an update may cancel tasks.
    const std::vector<Item> listening = mTasksListenUpdate;
    for (const Item& item : listening) {
        // An earlier update in this loop may have removed the item, which resets its state and
        // task.
        if (item->state != TASK_STATE_STARTED || !item->task) continue;
        bool duplicated = false;
        for (std::shared_ptr<AsyncTask> t = item->task; t; t = t->duplicatedTask()) {
            t->OnTaskUpdate(duplicated);
            duplicated = true;
        }
    }
}

}  // namespace kubrin
