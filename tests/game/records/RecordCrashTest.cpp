// A child process saves records, appends filled voxels, clears models and
// unlocks models as fast as it can, telling the parent through a pipe after
// every write that returned; the parent kills it (SIGKILL) at a random moment
// and checks that the files read back with every acknowledged write in them.
// The at most one write in flight may be absent, whole or (for a batch of
// voxels) partly there, but never shifts or spoils anything else. The next
// trial goes on from the files the killed child left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecordManager.h"
#include "game/records/UnlockModelData.h"

using namespace kubrin;
using namespace kubrin::testing;

namespace {

constexpr int TRIALS = 250;
constexpr int OPS_PER_TRIAL = 3000;
constexpr int MODELS = 4;

struct Values {
    int32_t total = 0, filled = 0, flags = 0;
    bool operator==(const Values&) const = default;
};

enum class Kind { Save, Append, Clear, Unlock };

struct Op {
    Kind kind;
    int32_t id = 0;  // record id or model number
    Values values;
    std::vector<int32_t> items;
    std::string unlockId;
};

struct State {
    std::map<int32_t, Values> records;
    std::map<int32_t, std::vector<int32_t>> voxels;
    std::vector<std::string> unlocks;

    void Apply(const Op& op) {
        switch (op.kind) {
            case Kind::Save: records[op.id] = op.values; break;
            case Kind::Append: {
                auto& v = voxels[op.id];
                v.insert(v.end(), op.items.begin(), op.items.end());
                break;
            }
            case Kind::Clear: voxels[op.id].clear(); break;
            case Kind::Unlock:
                if (std::find(unlocks.begin(), unlocks.end(), op.unlockId) == unlocks.end())
                    unlocks.push_back(op.unlockId);
                break;
        }
    }
};

std::vector<Op> MakeOps(uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Op> ops(OPS_PER_TRIAL);
    for (Op& op : ops) {
        int roll = pick(0, 99);
        if (roll < 40) {
            op.kind = Kind::Save;
            op.id = pick(1, 30);
            op.values = {pick(0, 100000), pick(0, 100000), pick(0, 15)};
        } else if (roll < 80) {
            op.kind = Kind::Append;
            op.id = pick(1, MODELS);
            // Now and then a batch larger than the recorder's 64 KiB buffer.
            op.items.resize(pick(0, 299) == 0 ? 33000 : pick(1, 40));
            for (auto& item : op.items) item = pick(0, 65535);
        } else if (roll < 82) {
            op.kind = Kind::Clear;
            op.id = pick(1, MODELS);
        } else {
            op.kind = Kind::Unlock;
            int n = pick(0, 399);
            op.unlockId = std::to_string(n) + "." + std::string(static_cast<size_t>(n % 23), char('a' + n % 26));
        }
    }
    return ops;
}

[[noreturn]] void RunChild(const std::filesystem::path& dir, const std::vector<Op>& ops, int ackFd) {
    Log::Capture quiet;
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    UnlockModelData unlocks(dir);
    // One recorder per model: the game switches files only when a model opens.
    std::vector<std::unique_ptr<IntegerFileRecorder>> voxels;
    for (int32_t m = 0; m <= MODELS; ++m) {
        voxels.push_back(std::make_unique<IntegerFileRecorder>(dir / "FilledVoxels", 2));
        voxels.back()->SetFileName(std::to_string(m));
    }
    for (uint32_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        bool ok = true;
        switch (op.kind) {
            case Kind::Save: {
                auto r = manager.GetRecord(op.id);
                r->voxelTotal = op.values.total;
                r->voxelFilled = op.values.filled;
                r->flags = op.values.flags;
                ok = r->Save();
                break;
            }
            case Kind::Append: ok = voxels[op.id]->Append(op.items); break;
            case Kind::Clear: voxels[op.id]->ClearRecord(); break;
            case Kind::Unlock: ok = unlocks.UnlockNew(op.unlockId); break;
        }
        if (!ok) _exit(3);
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
}

// What the files hold now, through the game's own readers (which also mend
// torn tails, as the next start of the game would).
State ReadBack(const std::filesystem::path& dir) {
    State s;
    ModelRecordManager::Destroy();
    for (auto& r : ModelRecordManager::GetInstance().GetAllRecords())
        s.records[r->id] = {r->voxelTotal, r->voxelFilled, r->flags};
    ModelRecordManager::Destroy();
    IntegerFileRecorder voxels(dir / "FilledVoxels", 2);
    for (int32_t m = 1; m <= MODELS; ++m) {
        voxels.SetFileName(std::to_string(m));
        s.voxels[m] = voxels.Read();
    }
    s.unlocks = UnlockModelData(dir).UnlockIDs();
    return s;
}

::testing::AssertionResult Survived(const State& before, const Op* inFlight, const State& actual) {
    // Records: every acknowledged value, except that the record being written
    // may hold the new value (field by field, if the write was cut).
    for (const auto& [id, want] : before.records) {
        auto found = actual.records.find(id);
        if (found == actual.records.end())
            return ::testing::AssertionFailure() << "record " << id << " lost";
        const Values& got = found->second;
        if (got == want) continue;
        if (inFlight && inFlight->kind == Kind::Save && inFlight->id == id) {
            const Values& next = inFlight->values;
            if ((got.total == want.total || got.total == next.total) &&
                (got.filled == want.filled || got.filled == next.filled) &&
                (got.flags == want.flags || got.flags == next.flags))
                continue;
        }
        return ::testing::AssertionFailure() << "record " << id << " holds " << got.total << "/" << got.filled
                                             << "/" << got.flags << ", saved " << want.total << "/" << want.filled
                                             << "/" << want.flags;
    }
    for (const auto& [id, got] : actual.records) {
        if (before.records.count(id)) continue;
        if (inFlight && inFlight->kind == Kind::Save && inFlight->id == id && got == inFlight->values) continue;
        return ::testing::AssertionFailure() << "record " << id << " appeared from nowhere";
    }

    // Filled voxels: the acknowledged items in order, then perhaps a prefix
    // of the batch in flight; a clear in flight may or may not have happened.
    for (int32_t m = 1; m <= MODELS; ++m) {
        const std::vector<int32_t>& want = before.voxels.count(m) ? before.voxels.at(m) : std::vector<int32_t>{};
        const std::vector<int32_t>& got = actual.voxels.at(m);
        if (got == want) continue;
        if (inFlight && inFlight->id == m && inFlight->kind == Kind::Clear && got.empty()) continue;
        if (inFlight && inFlight->id == m && inFlight->kind == Kind::Append && got.size() > want.size() &&
            got.size() <= want.size() + inFlight->items.size() && std::equal(want.begin(), want.end(), got.begin()) &&
            std::equal(got.begin() + static_cast<long>(want.size()), got.end(), inFlight->items.begin()))
            continue;
        return ::testing::AssertionFailure() << "model " << m << " has " << got.size() << " filled voxels, "
                                             << want.size() << " acknowledged";
    }

    // Unlocks: the acknowledged list, perhaps with the one in flight.
    if (actual.unlocks != before.unlocks) {
        std::vector<std::string> with = before.unlocks;
        if (inFlight && inFlight->kind == Kind::Unlock) with.push_back(inFlight->unlockId);
        if (actual.unlocks != with)
            return ::testing::AssertionFailure() << "unlock list has " << actual.unlocks.size() << " ids, "
                                                 << before.unlocks.size() << " acknowledged";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

class RecordCrashTest : public RecordFilesTest {};

TEST_F(RecordCrashTest, KilledWriterNeverLosesAnAcknowledgedWrite) {
    std::mt19937 timing(20240611);
    State state = ReadBack(mDir);  // a first start: headers only
    int killedMidway = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::vector<Op> ops = MakeOps(1000u + static_cast<uint32_t>(trial));
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        ModelRecordManager::Destroy();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunChild(mDir, ops, pipeFds[1]);
        }
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, 6000)(timing)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "a write failed in the child";

        // Acknowledgements arrive in order; the pipe keeps them after the kill.
        uint32_t acked = 0, value = 0;
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) {
            ASSERT_EQ(value, acked);
            ++acked;
        }
        close(pipeFds[0]);
        if (WIFSIGNALED(status) && acked < ops.size()) ++killedMidway;

        for (uint32_t i = 0; i < acked; ++i) state.Apply(ops[i]);
        const Op* inFlight = acked < ops.size() ? &ops[acked] : nullptr;
        State actual = ReadBack(mDir);
        ASSERT_TRUE(Survived(state, inFlight, actual));
        state = actual;  // the in-flight write, if it landed, is part of the story now
    }
    // The point is to kill writers mid-way; most trials must have done so.
    EXPECT_GT(killedMidway, TRIALS / 2);
}
