#pragma once
// AsyncTaskScheduler: the app's one runner of background work, a script on a
// kept node "AsyncTaskScheduler" made on first use.
//
//   AsyncTaskScheduler::AddTask(task, false);          // register by URL; start when its tag has room
//   AsyncTaskScheduler::CancelTask(url);               // OnCancel + OnClear down the chain
//   AsyncTaskScheduler::PostDelayed(action, 0.0f);     // 0: next frame; > 0: after that many seconds; < 0: now
//   AsyncTaskScheduler::RunRoutine(Work(), done);      // done runs once Work() has run to its end
//
// Identical URLs are merged: a task registered while another of its URL is
// there joins that one's chain (head, newest, ..., oldest) and is served by
// the head's work. Per tag, at most taskCountLimit tasks run at once; when
// one ends, the first pending task of the tag starts after the ended task's
// idle time (the next frame for 0, at once for a negative time). Every
// static call does nothing once the application is quitting (the node was
// destroyed); no new scheduler is made then.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Script.h"
#include "net/AsyncTask.h"

namespace kubrin {

class AsyncTaskScheduler : public Script {
public:
    static constexpr int32_t TASK_STATE_PENDING = 0;
    static constexpr int32_t TASK_STATE_STARTED = 1;
    static constexpr int32_t TASK_STATE_DONE = 2;
    static constexpr std::size_t TASK_POOL_MAX_SIZE = 256;
    static constexpr const char* NAME_OBJ = "AsyncTaskScheduler";

    struct TaskItem {
        std::shared_ptr<AsyncTask> task;   // head of the chain
        std::string url;
        std::string taskTag;
        bool listenUpdate = false;
        int32_t state = TASK_STATE_PENDING;
        RoutineHandle routine;             // the task routine while it runs
    };

    // [SECTION] The app-wide operations
    static void AddTask(std::shared_ptr<AsyncTask> task, bool unique);
    static void CancelTask(const std::string& url);
    static void PostDelayed(std::function<void()> action, float delaySeconds);
    static void RunRoutine(Routine routine, std::function<void()> action = {});
    static void NotifyApplicationIsQuitting();
    // The app (re)starts: static calls work again and make a scheduler on first use.
    static void NotifyApplicationIsLaunching();
    static bool ApplicationIsQuitting() { return sApplicationIsQuitting; }
    // Made on first use; null when quitting or without an engine.
    static AsyncTaskScheduler* Instance();

    // [SECTION] What it holds (tests, diagnostics)
    bool IsRegistered(const std::string& url) const { return mTaskDic.count(url) != 0; }
    int32_t RunningCount(const std::string& tag) const;
    std::size_t PoolSize() const { return mTaskPool.size(); }
    std::size_t ListeningCount() const { return mTasksListenUpdate.size(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    void Update() override;

private:
    using Item = std::shared_ptr<TaskItem>;

    void Register(std::shared_ptr<AsyncTask> task, bool unique);
    void Cancel(const std::string& url);
    void StartItem(const Item& item);
    void StartNextOfTag(const std::string& tag);
    Routine TaskRoutine(Item item, std::shared_ptr<AsyncTask> task);
    Routine Remove(Item item, std::shared_ptr<AsyncTask> task, bool cancel);

    static AsyncTaskScheduler* sInstance;
    static bool sApplicationIsQuitting;

    std::unordered_map<std::string, Item> mTaskDic;
    std::map<std::string, std::vector<Item>> mAllTaskWithTag;
    std::map<std::string, int32_t> mTaskRunningCountWithTag;
    std::vector<Item> mTasksListenUpdate;
    std::vector<Item> mTaskPool;
};

}  // namespace kubrin
