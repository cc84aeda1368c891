/*
 * Drives the task scheduler, file downloads and texture loads frame by frame. Tasks are keyed by
 * URL: the first with a URL does the work, and later ones join its chain and share the outcome.
 * StepTask ends on command and journals what happens to it, so the tests can see who started, who
 * ended and in which order. The download tests fetch from a loopback server into a temporary
 * folder and collect each report as text. Work that waits moves on when a frame runs, so the
 * number and length of frames between two checks is part of what is tested.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/io/ImageCodec.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Scene.h"
#include "net/AsyncTaskScheduler.h"
#include "net/TextureItem.h"
#include "net/WebFetchTask.h"
#include "NetFixture.h"
#include "host/HostTestDir.h"
#include "support/LoopbackServer.h"

namespace kubrin {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;
using Journal = std::vector<std::string>;

// A task that runs until told to finish, and writes down what happens to it.
class StepTask : public AsyncTaskAdapter {
public:
    // The name, tag, limit and idle time are base class fields that are filled in here, before the
    // task is added.
    StepTask(std::string url, std::string name, Journal& journal, std::string tag = {}, int32_t limit = 0,
             float idle = 0.0f)
        : AsyncTaskAdapter(std::move(url)), mJournal(journal) {
        mTaskName = std::move(name);
        mTaskTag = std::move(tag);
        mTaskCountLimit = limit;
        mTaskIdleTime = idle;
    }
    // Looked at when the routine resumes, so setting it takes effect in the next frame and not at
    // once.
    bool finish = false;
    // Set before the first wait. The tests find it true right after AddTask, so a task that may
    // start runs up to its first wait inside that call.
    bool started = false;
    Routine DoTask() override { return Run(); }
    // The flag is true for a task that joined another's chain, and the journal marks it with
    // "dup".
    void OnCancel(bool d) override { mJournal.push_back("cancel " + mTaskName + (d ? " dup" : "")); }
    void OnClear(bool d) override { mJournal.push_back("clear " + mTaskName + (d ? " dup" : "")); }

private:
    // The "end" line is written when the routine resumes and finds finish set; a cancelled task is
    // not resumed and leaves no such line.
    Routine Run() {
        started = true;
        while (!finish) co_await WaitForNextFrame();
        mJournal.push_back("end " + mTaskName);
    }
    // Refers to the test's journal, which has to outlive the task.
    Journal& mJournal;
};

std::shared_ptr<StepTask> Step(std::string url, std::string name, Journal& j, std::string tag = {}, int32_t limit = 0,
                               float idle = 0.0f) {
    return std::make_shared<StepTask>(std::move(url), std::move(name), j, std::move(tag), limit, idle);
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}
using TempDir = kubrin::testing::TestDir;

class SchedulerTest : public test::NetFixture {
protected:
    Journal journal;
    AsyncTaskScheduler& Scheduler() { return *AsyncTaskScheduler::Instance(); }
    // Counts tasks that have ever started, ended ones included, because started is not set back.
    int Started(const std::vector<std::shared_ptr<StepTask>>& tasks) {
        return int(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return t->started; }));
    }
};

// [SECTION] Tags, limits and idle times

TEST_F(SchedulerTest, ATagWithLimitFourRunsFourOfTenAndEachEndStartsOneAfterTheIdleTime) {
    std::vector<std::shared_ptr<StepTask>> tasks;
    for (int i = 0; i < 10; ++i) {
        tasks.push_back(Step("task://" + std::to_string(i), std::to_string(i), journal, "Thumbs", 4, 0.5f));
        AsyncTaskScheduler::AddTask(tasks.back(), false);
    }
    EXPECT_EQ(Started(tasks), 4);
    EXPECT_EQ(Scheduler().RunningCount("Thumbs"), 4);
    tasks[0]->finish = true;
    tasks[1]->finish = true;
    Frame(0.1f);   // both end here; their idle time begins
    // An ended task leaves the running count at once, but its place stays closed until its idle
    // time is over: two run, and no waiting task moves up yet.
    EXPECT_EQ(Scheduler().RunningCount("Thumbs"), 2);
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_EQ(Started(tasks), 4);   // 0.4 s: still idle
    // These two frames bring the time since the end to 0.5 s without the ending frame and 0.6 s
    // with it, so the idle time is over whichever way it is counted.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Started(tasks), 6);   // one more for each end, in registration order
    EXPECT_TRUE(tasks[4]->started && tasks[5]->started);
    EXPECT_EQ(Scheduler().RunningCount("Thumbs"), 4);
    for (int i = 0; i < 20; ++i) Frame(0.1f);
    EXPECT_EQ(Started(tasks), 6);   // nothing ended meanwhile, nothing more started
}

TEST_F(SchedulerTest, TheNextTaskOfATagStartsAfterTheEndedTasksIdleTime) {
    struct Case {
        float idle;
        int frameOffset;   // frames after the one in which the first task ended
    };
    // A negative idle time lets the next task start in the very frame the first ends, zero makes
    // it wait one frame, and 0.1 s takes six, as 6/60 = 0.1.
    const Case cases[] = {{-1.0f, 0}, {0.0f, 1}, {0.1f, 6}};   // 0.1 s at 1/60 s frames
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        // The idle time is part of the URL, so no case meets a URL used by another.
        auto first = Step("idle://a" + std::to_string(c.idle), "a", journal, "One", 1, c.idle);
        auto second = Step("idle://b" + std::to_string(c.idle), "b", journal, "One", 1, c.idle);
        AsyncTaskScheduler::AddTask(first, false);
        AsyncTaskScheduler::AddTask(second, false);
        EXPECT_FALSE(second->started);
        first->finish = true;
        Frame();   // the first ends in this frame
        int frames = 0;
        // The cap turns a task that does not start into a failed comparison instead of an endless
        // loop.
        while (!second->started && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frameOffset);
        // The cases share the tag and its limit of one, so this task must end as well before the
        // next case can start its first.
        second->finish = true;
        Frame();
        Frame();
    }
}

TEST_F(SchedulerTest, ATagWithoutALimitCountsButNeverHoldsBack) {
    std::vector<std::shared_ptr<StepTask>> tasks;
    // A limit of 0 means no limit, so the ten start as they are added, while the running count is
    // still kept.
    for (int i = 0; i < 10; ++i) {
        tasks.push_back(Step("free://" + std::to_string(i), std::to_string(i), journal, "Free", 0));
        AsyncTaskScheduler::AddTask(tasks.back(), false);
    }
    EXPECT_EQ(Started(tasks), 10);
    EXPECT_EQ(Scheduler().RunningCount("Free"), 10);
    for (auto& t : tasks) t->finish = true;
    Frame();
    EXPECT_EQ(Scheduler().RunningCount("Free"), 0);
}

// [SECTION] Merging, cancelling, errors

TEST_F(SchedulerTest, CancelRunsCancelAndClearDownTheChainAndFreesTheUrl) {
    auto a = Step("same://x", "A", journal);
    auto b = Step("same://x", "B", journal);
    auto c = Step("same://x", "C", journal);
    AsyncTaskScheduler::AddTask(a, false);
    AsyncTaskScheduler::AddTask(b, false);
    AsyncTaskScheduler::AddTask(c, false);
    AsyncTaskScheduler::AddTask(Step("same://x", "unique", journal), true);   // dropped without a word
    EXPECT_TRUE(a->started);
    EXPECT_FALSE(b->started || c->started);   // served by the head
    AsyncTaskScheduler::CancelTask("same://x");
    // A newcomer is linked directly behind the head, so adding A, B, C gives the chain A, C, B.
    // Cancelling walks it in that order, and each task gets its cancel and its clear before the
    // next one's turn.
    EXPECT_EQ(journal, (Journal{"cancel A", "clear A", "cancel C dup", "clear C dup", "cancel B dup", "clear B dup"}));
    EXPECT_FALSE(Scheduler().IsRegistered("same://x"));
    a->finish = true;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(journal.size(), 6u);   // the cancelled work stopped where it waited
    // Cancelling released the URL, so this task becomes a head and starts, rather than joining the
    // old chain.
    auto again = Step("same://x", "again", journal);
    AsyncTaskScheduler::AddTask(again, false);
    EXPECT_TRUE(again->started);
}

TEST_F(SchedulerTest, ProgrammingErrorsRaiseTheirMessages) {
    // Returns the text of the error, or a fixed text if none came, so a missing error shows up as
    // a readable mismatch.
    auto message = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    };
    auto named = Step("", "nameless", journal, "Tag");
    EXPECT_EQ(message([&] { AsyncTaskScheduler::AddTask(named, false); }),
              "url is empty in kubrin::(anonymous namespace)::StepTask tag=Tag name=nameless");
    // A task that brings a chain of its own cannot join a chain.
    AsyncTaskScheduler::AddTask(Step("chain://x", "head", journal), false);
    AsyncTaskScheduler::AddTask(Step("chain://x", "second", journal), false);
    auto chained = Step("chain://x", "chained", journal);
    chained->SetDuplicatedTask(Step("chain://x", "other", journal));
    EXPECT_EQ(message([&] { AsyncTaskScheduler::AddTask(chained, false); }), "This is not a new task.");
    // The constructors themselves refuse bad arguments, so nothing has to be added to the
    // scheduler to see these errors.
    EXPECT_EQ(message([] { FileDownloadTask("", "/tmp/x", {}, {}); }), "FileDownloadTask: Invalid url: ");
    EXPECT_EQ(message([] { FileDownloadTask("http://127.0.0.1/a", "", {}, {}); }),
              "FileDownloadTask: Invalid save path for url: http://127.0.0.1/a");
    EXPECT_EQ(message([] { TextureLoadTask("", "/tmp/a.png", false, false, {}); }), "Invalid key.");
    WebFetchTask fetch("file:///nonexistent");
    // A fetch task can be started once: the second DoTask throws at the call, with no frame run in
    // between.
    Routine first = fetch.DoTask();
    EXPECT_EQ(message([&] { Routine second = fetch.DoTask(); }), "This task is already started, url=file:///nonexistent");
}

TEST_F(SchedulerTest, PostDelayedWaitsAFrameSecondsOrNothing) {
    std::vector<std::string> ran;
    // Zero waits for the next frame, a positive delay for that many seconds, and a negative one
    // runs the function inside the call, as the check before any frame shows.
    AsyncTaskScheduler::PostDelayed([&] { ran.push_back("zero"); }, 0.0f);
    AsyncTaskScheduler::PostDelayed([&] { ran.push_back("half"); }, 0.5f);
    AsyncTaskScheduler::PostDelayed([&] { ran.push_back("now"); }, -1.0f);
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    Frame(0.25f);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "zero"}));
    Frame(0.2f);
    EXPECT_EQ(ran.size(), 2u);
    // The frames add up to 0.25, 0.45 and now 0.55 s, so the half second is passed here and not
    // before.
    Frame(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "zero", "half"}));

    bool done = false;
    // The counter is a reference parameter to a variable of the test, so it stays valid while the
    // routine is suspended between frames.
    auto work = [](int& steps) -> Routine {
        for (; steps < 3; ++steps) co_await WaitForNextFrame();
    };
    int steps = 0;
    // The routine waits three times. Each frame raises steps by one, and the third ends the loop
    // and calls the completion in that same frame.
    AsyncTaskScheduler::RunRoutine(work(steps), [&] { done = steps == 3; });
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);
}

TEST_F(SchedulerTest, ThePoolKeepsAtMost256SpareItems) {
    std::vector<std::shared_ptr<StepTask>> tasks;
    // The tasks have no tag, so nothing holds them back and 300 items are in use together. When
    // they end in one frame, 256 are kept and 44 are let go; the next task takes one and leaves
    // 255.
    for (int i = 0; i < 300; ++i) {
        tasks.push_back(Step("pool://" + std::to_string(i), "p", journal));
        AsyncTaskScheduler::AddTask(tasks.back(), false);
    }
    for (auto& t : tasks) t->finish = true;
    Frame();
    EXPECT_EQ(Scheduler().PoolSize(), AsyncTaskScheduler::TASK_POOL_MAX_SIZE);
    AsyncTaskScheduler::AddTask(Step("pool://again", "p", journal), false);   // reuses one
    EXPECT_EQ(Scheduler().PoolSize(), AsyncTaskScheduler::TASK_POOL_MAX_SIZE - 1);
}

TEST_F(SchedulerTest, NothingRunsOnceTheSchedulerIsGone) {
    AsyncTaskScheduler* scheduler = AsyncTaskScheduler::Instance();
    ASSERT_TRUE(scheduler);
    DestroyImmediate(&scheduler->GetNode());
    EXPECT_TRUE(AsyncTaskScheduler::ApplicationIsQuitting());
    auto late = Step("late://x", "late", journal);
    AsyncTaskScheduler::AddTask(late, false);
    bool ran = false;
    // A negative delay would run during the call, so no frame is needed to see that the function
    // was dropped.
    AsyncTaskScheduler::PostDelayed([&] { ran = true; }, -1.0f);
    EXPECT_FALSE(late->started);
    EXPECT_FALSE(ran);
    // Asking for the instance now gives null and does not build a new scheduler, which the search
    // in the scene confirms.
    EXPECT_EQ(AsyncTaskScheduler::Instance(), nullptr);
    EXPECT_EQ(engine->GetScene().Find("AsyncTaskScheduler"), nullptr);
}

// [SECTION] Downloads

class DownloadTest : public SchedulerTest {
protected:
    LoopbackServer server;
    TempDir dir;
    // One entry per report, made of the task's label, the code and "dup" for a task served without
    // its own fetch, such as "B 200 dup".
    std::vector<std::string> saved;

    // The callback writes into the fixture through this, while the label is copied because the
    // caller's string may be gone when the report comes.
    std::shared_ptr<FileDownloadTask> Download(const std::string& path, const fs::path& file, const std::string& who,
                                               FileDownloadTask::ProgressAction progress = {}) {
        return std::make_shared<FileDownloadTask>(
            server.Url(path), file.string(), std::move(progress),
            [this, who](int32_t code, const std::string&, bool dup) {
                saved.push_back(who + " " + std::to_string(code) + (dup ? " dup" : ""));
            });
    }
    // False means the reports did not come in time, so callers assert on it before reading saved.
    bool Until(std::size_t count) {
        return FramesUntil([&] { return saved.size() >= count; });
    }
};

TEST_F(DownloadTest, DuplicateUrlsShareOneFetchAndReportInChainOrder) {
    server.Reply("/bundle", 200, std::string(3000, 'm'));
    // The models folder does not exist yet; the download has to create it.
    const fs::path file = dir.Path() / "models" / "1001.bundle";
    std::vector<float> progress;
    auto a = Download("/bundle", file, "A", [&](float p) { progress.push_back(p); });
    auto b = Download("/bundle", file, "B");
    auto c = Download("/bundle", file, "C");
    a->StartDownload(false);
    b->StartDownload(false);
    c->StartDownload(false);
    EXPECT_TRUE(FileDownloadTask::IsUrlDowndloading(server.Url("/bundle")));
    ASSERT_TRUE(Until(3));
    // The head reports first and the others follow in chain order, the last one added before the
    // one added earlier.
    EXPECT_EQ(saved, (std::vector<std::string>{"A 200", "C 200 dup", "B 200 dup"}));
    EXPECT_EQ(server.Hits("/bundle"), 1);
    EXPECT_EQ(fs::file_size(file), 3000u);
    EXPECT_FALSE(FileDownloadTask::IsUrlDowndloading(server.Url("/bundle")));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(DownloadTest, AnExistingFileIsReportedAtOnceWithoutADownload) {
    const fs::path file = dir.Path() / "have.bundle";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the download looks for it.
    std::ofstream(file) << "old";
    server.Reply("/have", 200, "new");
    Download("/have", file, "kept")->StartDownload(false);
    // With overwriting off, an existing file is reported during the call itself, with 200 and the
    // dup flag; the frames that follow show that no request comes later either.
    EXPECT_EQ(saved, std::vector<std::string>{"kept 200 dup"});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(server.Hits("/have"), 0);
    // Overwriting skips that check and fetches anew, so this report has no dup flag and the file
    // holds the new text.
    Download("/have", file, "overwritten")->StartDownload(true);
    ASSERT_TRUE(Until(2));
    EXPECT_EQ(saved.back(), "overwritten 200");
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

TEST_F(DownloadTest, FailuresReportNoSuccessAndLeaveNoFile) {
    server.Reply("/empty", 200, "");
    server.Reply("/missing", 404, "not here");
    server.Cut("/cut", 50000, 20000);
    struct Case {
        std::string path;
        std::string report;
    };
    // An answer with an error status reports that status, while an empty body and a broken
    // transfer report -1, even though the empty one came with 200.
    const Case cases[] = {{"/empty", "x -1"}, {"/missing", "x 404"}, {"/cut", "x -1"}};
    for (const Case& c : cases) {
        saved.clear();
        Download(c.path, dir.Path() / "target.bin", "x")->StartDownload(false);
        ASSERT_TRUE(Until(1)) << c.path;
        EXPECT_EQ(saved.at(0), c.report) << c.path;
        // The whole folder is checked, so a partial file under another name would show too. The
        // cases also share the target, and a file left by one would be reported as present by the
        // next.
        EXPECT_TRUE(Names(dir.Path()).empty()) << c.path;
    }
}

TEST_F(DownloadTest, AWriteThatFailsMidwayLeavesNoFileAndTheNextDownloadSucceeds) {
    server.Reply("/big", 200, std::string(20000, 'z'));
    const fs::path file = dir.Path() / "big.bin";
    rlimit saved_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error the download can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    // Lowering just the soft limit keeps it possible to raise it again afterwards without special
    // rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Log::Capture log;
    Download("/big", file, "first")->StartDownload(false);
    // Kept in a variable because a failed ASSERT returns from the test, and the limit and the
    // signal handler must be put back first.
    const bool reported = Until(1);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(reported);
    EXPECT_EQ(saved.at(0), "first -1");
    EXPECT_TRUE(Names(dir.Path()).empty());
    EXPECT_TRUE(log.Contains("failed after 4096 of 20000 bytes"));
    // Overwriting is off, so this works because the first attempt left neither a file nor a
    // registered URL behind.
    Download("/big", file, "second")->StartDownload(false);
    ASSERT_TRUE(Until(2));
    EXPECT_EQ(saved.at(1), "second 200");
    EXPECT_EQ(fs::file_size(file), 20000u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"big.bin"});
}

TEST_F(DownloadTest, ACancelledDownloadReportsNothingAndIsNoLongerDownloading) {
    server.Hang("/hang");
    auto a = Download("/hang", dir.Path() / "h.bin", "A");
    a->StartDownload(false);
    // Waits until the request has reached the server, so the cancel meets a transfer that is under
    // way.
    ASSERT_TRUE(FramesUntil([&] { return server.Hits("/hang") == 1; }));
    AsyncTaskScheduler::CancelTask(server.Url("/hang"));
    EXPECT_TRUE(a->Cancled());
    EXPECT_FALSE(FileDownloadTask::IsUrlDowndloading(server.Url("/hang")));
    // Gives a late report ten frames to turn up.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(saved.empty());
}

TEST(FileDownloadTaskPaths, CacheFileIsTheMd5OfTheUrl) {
    Paths::Set(fs::temp_directory_path() / "kubrin-d", fs::temp_directory_path() / "kubrin-c");
    // The name is the plain MD5 of the URL in hex, with no extension, placed in the second folder
    // given to Paths; the digest of "abc" is a published test value.
    EXPECT_EQ(FileDownloadTask::GetCacheFilePath("abc"),
              (fs::temp_directory_path() / "kubrin-c" / "900150983cd24fb0d6963f7d28e17f72").string());
    EXPECT_EQ(FileDownloadTask::GetCacheFilePath(""), "");
}

// [SECTION] Texture loads

TEST_F(SchedulerTest, ALocalPictureLoadsIntoOneItemForTheWholeChain) {
    TempDir dir;
    // Three bytes per pixel: the second pixel is 40, 50, 60, so the green value read at (1, 0)
    // below has to be 50.
    const uint8_t px[] = {10, 20, 30, 40, 50, 60};   // 2 x 1 RGB
    std::vector<uint8_t> png;
    std::string err;
    ASSERT_TRUE(ImageCodec::EncodePNG(px, 2, 1, 3, png, err)) << err;
    const fs::path file = dir.Path() / "thumb.png";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ofstream(dir.Path() / "not-a-picture.png") << "text";

    std::vector<std::pair<std::shared_ptr<TextureItem>, bool>> loaded;
    auto onLoad = [&](std::shared_ptr<TextureItem> item, bool dup) { loaded.emplace_back(std::move(item), dup); };
    auto head = std::make_shared<TextureLoadTask>("thumb-1001", file.string(), false, true, onLoad);
    auto dup = std::make_shared<TextureLoadTask>("thumb-1001", file.string(), false, true, onLoad);
    // The scheduler's key comes from the file path, so two loads of one file share a URL and form
    // a chain.
    EXPECT_EQ(head->url(), "file://" + file.string());
    head->StartLoad();
    dup->StartLoad();
    std::make_shared<TextureLoadTask>("bad", (dir.Path() / "not-a-picture.png").string(), false, false, onLoad)->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return loaded.size() >= 2; }));
    // The bad file may take longer than the good one, so it gets ten more frames before its
    // silence counts.
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(loaded.size(), 2u);   // the file that is not a picture reports nothing
    EXPECT_FALSE(loaded[0].second);
    EXPECT_TRUE(loaded[1].second);
    // Both callbacks receive the same item, so the picture is not held twice for one chain.
    EXPECT_EQ(loaded[0].first, loaded[1].first);
    EXPECT_EQ(loaded[0].first->key(), "thumb-1001");
    ASSERT_TRUE(loaded[0].first->mainTexture());
    EXPECT_EQ(loaded[0].first->mainTexture()->GetPixel32(1, 0).g, 50);
    EXPECT_EQ(loaded[0].first->mShaderName, "UI/Default");
}

}  // namespace
}  // namespace kubrin
