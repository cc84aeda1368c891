// A child process opens the settings store and sets (and now and then
// deletes) keys in a burst, telling the parent through a pipe after every
// call that returned true; the parent kills it (SIGKILL) at a seeded random
// moment, reopens the store and checks that it holds every acknowledged
// value. Only the one call in flight may have happened or not. Each trial
// goes on from the file the killed child left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <variant>

#include "host/HostTestDir.h"
#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

using namespace kubrin;

namespace {

constexpr int TRIALS = 200;
constexpr int OPS_PER_TRIAL = 400;
constexpr int KEYS = 24;

using Value = std::variant<std::monostate, int32_t, float, std::string>;   // monostate: deleted

struct Op {
    std::string key;
    Value value;
};

std::vector<Op> MakeOps(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Op> ops(OPS_PER_TRIAL);
    for (Op& op : ops) {
        op.key = "key" + std::to_string(rng() % KEYS);
        switch (rng() % 8) {
            case 0: break;   // delete
            case 1: case 2: op.value = float(int32_t(rng())) / 7.0f; break;
            case 3: case 4: op.value = std::string(rng() % 300, char('a' + rng() % 26)); break;
            default: op.value = int32_t(rng()); break;
        }
    }
    return ops;
}

[[noreturn]] void RunChild(const std::filesystem::path& file, const std::vector<Op>& ops, int ackFd) {
    Log::Capture quiet;
    SettingsStore store(file);
    if (!store.IsOpen() || !store.MovedAsidePath().empty()) _exit(3);
    for (uint32_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        bool ok = false;
        if (std::holds_alternative<std::monostate>(op.value)) ok = store.DeleteKey(op.key);
        else if (auto* v = std::get_if<int32_t>(&op.value)) ok = store.SetInt(op.key, *v);
        else if (auto* f = std::get_if<float>(&op.value)) ok = store.SetFloat(op.key, *f);
        else ok = store.SetString(op.key, std::get<std::string>(op.value));
        if (!ok) _exit(4);
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(5);
    }
    _exit(0);
}

Value Read(const SettingsStore& store, const std::string& key, const Value& kindOf) {
    if (!store.HasKey(key)) return std::monostate{};
    // The kind the key should have; a wrong kind reads as the sentinel default.
    if (std::holds_alternative<float>(kindOf)) return store.GetFloat(key, -1e30f);
    if (std::holds_alternative<std::string>(kindOf)) return store.GetString(key, "\x01wrong kind");
    return store.GetInt(key, INT32_MIN);
}

TEST(SettingsKillTest, EveryAcknowledgedWriteSurvivesAKillAtAnyMoment) {
    kubrin::testing::TestDir dir;
    const auto file = dir / SettingsStore::FILE_NAME;
    std::map<std::string, Value> state;   // what the file held when the last trial ended
    std::mt19937 timing(20270104);
    int killedMidway = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        const std::vector<Op> ops = MakeOps(uint32_t(trial) * 7919u + 1u);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunChild(file, ops, fds[1]);
        }
        close(fds[1]);
        int64_t acked = -1;
        uint32_t index;
        if (trial % 4 == 0) {
            // From at once (inside the open) to well into the burst.
            std::this_thread::sleep_for(std::chrono::microseconds(timing() % 12000));
        } else {
            // After a chosen number of acknowledged writes, so the kill lands
            // inside the burst however fast or loaded the machine is.
            const int64_t wanted = 1 + int64_t(timing() % 100);
            while (acked + 1 < wanted && read(fds[0], &index, sizeof index) == sizeof index) acked = index;
            std::this_thread::sleep_for(std::chrono::microseconds(timing() % 300));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "trial " << trial << ": the child failed with status " << WEXITSTATUS(status);
        while (read(fds[0], &index, sizeof index) == sizeof index) acked = index;
        close(fds[0]);
        if (acked >= 0 && acked + 1 < int64_t(ops.size())) ++killedMidway;

        std::map<std::string, Value> expected = state;
        for (int64_t i = 0; i <= acked; ++i) expected[ops[size_t(i)].key] = ops[size_t(i)].value;
        const Op* inFlight = acked + 1 < int64_t(ops.size()) ? &ops[size_t(acked + 1)] : nullptr;

        Log::Capture quiet;
        SettingsStore store(file);
        ASSERT_TRUE(store.IsOpen()) << "trial " << trial;
        ASSERT_TRUE(store.MovedAsidePath().empty()) << "trial " << trial << ": the file was damaged";
        state.clear();
        for (int k = 0; k < KEYS; ++k) {
            const std::string key = "key" + std::to_string(k);
            const Value want = expected.count(key) ? expected[key] : Value{};
            Value got = Read(store, key, want);
            if (got != want && inFlight && inFlight->key == key) {
                got = Read(store, key, inFlight->value);
                ASSERT_EQ(got, inFlight->value) << "trial " << trial << " " << key << ": neither old nor new";
            } else {
                ASSERT_EQ(got, want) << "trial " << trial << " " << key << " (acknowledged up to op " << acked << ")";
            }
            if (!std::holds_alternative<std::monostate>(got)) state[key] = got;
        }
    }
    // The kills must have landed inside bursts, not only before or after them.
    EXPECT_GT(killedMidway, TRIALS / 2);
}

}  // namespace
