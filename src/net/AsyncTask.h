#pragma once
// AsyncTask: a unit of work the scheduler runs, keyed by URL.
//
//   url             the key: one registered task per URL; later ones with the same
//                   URL join its chain of merged requests (duplicatedTask)
//   taskTag         concurrency group ("" for none)
//   taskCountLimit  most tasks of the tag running at once; <= 0: no limit
//   taskIdleTime    seconds to pause after this task before the next of its tag
//   taskName        for messages
//   listenUpdate    wants OnTaskUpdate every frame while started
//   DoTask          the work, as a frame routine
//   OnCancel, OnClear    at removal; isDuplicatedTask is false for the chain's head
//
// AsyncTaskAdapter keeps these in plain fields (m + the name) and hands
// itself to the scheduler with StartTask. Tasks are shared: make them with
// std::make_shared.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/Routine.h"

namespace kubrin {

class AsyncTask : public std::enable_shared_from_this<AsyncTask> {
public:
    virtual ~AsyncTask() = default;
    virtual const std::string& url() const = 0;
    virtual const std::string& taskTag() const = 0;
    virtual int32_t taskCountLimit() const = 0;
    virtual float taskIdleTime() const = 0;
    virtual const std::string& taskName() const = 0;
    virtual std::shared_ptr<AsyncTask> duplicatedTask() const = 0;
    virtual void SetDuplicatedTask(std::shared_ptr<AsyncTask> task) = 0;
    virtual bool listenUpdate() const = 0;
    virtual void SetListenUpdate(bool listen) = 0;
    virtual void OnTaskUpdate(bool isDuplicatedTask) = 0;
    virtual Routine DoTask() = 0;
    virtual void OnCancel(bool isDuplicatedTask) = 0;
    virtual void OnClear(bool isDuplicatedTask) = 0;
};

class AsyncTaskAdapter : public AsyncTask {
public:
    explicit AsyncTaskAdapter(std::string url = {}) : mUrl(std::move(url)) {}

    const std::string& url() const override { return mUrl; }
    const std::string& taskTag() const override { return mTaskTag; }
    int32_t taskCountLimit() const override { return mTaskCountLimit; }
    float taskIdleTime() const override { return mTaskIdleTime; }
    const std::string& taskName() const override { return mTaskName; }
    std::shared_ptr<AsyncTask> duplicatedTask() const override { return mDuplicatedTask; }
    void SetDuplicatedTask(std::shared_ptr<AsyncTask> task) override { mDuplicatedTask = std::move(task); }
    bool listenUpdate() const override { return mListenUpdate; }
    void SetListenUpdate(bool listen) override { mListenUpdate = listen; }
    void OnTaskUpdate(bool) override {}
    void OnCancel(bool) override {}
    void OnClear(bool) override {}

    // AddTask(this, unique = false).
    void StartTask();

    std::shared_ptr<AsyncTask> mDuplicatedTask;
    bool mListenUpdate = false;
    std::string mTaskTag;
    int32_t mTaskCountLimit = 0;
    float mTaskIdleTime = 0.0f;   // seconds
    std::string mTaskName;
    std::string mUrl;
};

}  // namespace kubrin
