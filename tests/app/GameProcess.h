#pragma once
// The program itself, started by a test: its flags, changes to its
// environment, its output (stdout and stderr together) and how it ended.
//
//   GameRun run = RunGame({KUBRIN_BINARY, "--headless", "--frames", "2"});
//   GameProcess game({KUBRIN_BINARY, "--headless"}, {"DISPLAY"});   // "NAME" unsets, "NAME=value" sets
//   game.WaitForOutput("running headless", 20);
//   game.Signal(SIGINT);
//   EXPECT_EQ(game.Wait(), 0);
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin::testing {

class GameProcess {
public:
    // argv[0] is looked up on PATH when it has no slash.
    explicit GameProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const std::string& e : env) {
                const auto eq = e.find('=');
                if (eq == std::string::npos)
                    ::unsetenv(e.c_str());
                else
                    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        mFd = fds[0];
    }
    ~GameProcess() {
        if (mPid > 0 && !mReaped) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mFd >= 0) ::close(mFd);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return mPid > 0; }
    const std::string& Output() const { return mOutput; }

    // Reads output until `text` has appeared or `seconds` have passed.
    bool WaitForOutput(std::string_view text, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (mOutput.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return mOutput.find(text) != std::string::npos;
        }
        return true;
    }
    void Signal(int signal) {
        if (mPid > 0 && !mReaped) ::kill(mPid, signal);
    }
    // Reads the rest of the output, then the exit status (-1 when a signal ended it).
    int Wait() {
        if (mPid <= 0) return -1;
        while (ReadSome(-1)) {
        }
        if (!mReaped) {
            ::waitpid(mPid, &mStatus, 0);
            mReaped = true;
        }
        return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
    }

private:
    // False at the end of the output or when nothing came within the timeout.
    bool ReadSome(int timeoutMs) {
        if (mFd < 0) return false;
        pollfd p{mFd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(mFd, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(mFd);
            mFd = -1;
            return false;
        }
        mOutput.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t mPid = -1;
    int mFd = -1;
    int mStatus = 0;
    bool mReaped = false;
    std::string mOutput;
};

struct GameRun {
    int status = -1;
    std::string output;
    double seconds = 0;   // from start to exit
};

// Runs to the end.
inline GameRun RunGame(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    const auto start = std::chrono::steady_clock::now();
    GameProcess game(argv, env);
    GameRun run;
    run.status = game.Wait();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.output = game.Output();
    return run;
}

// The files of a folder (none when it is missing).
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

// Width and height from a PNG file's header; (0, 0) when it cannot be read.
inline std::pair<int, int> PngSize(const std::filesystem::path& path) {
    std::ifstream png(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!png.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    const auto be32 = [&](int at) {
        return int((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    return {be32(16), be32(20)};
}

}  // namespace kubrin::testing
