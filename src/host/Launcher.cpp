/*
 * Spawns external programs and tracks them by process id until their exit has been collected.
 * Launch adds an id to mChildren; Reap polls the tracked ids and WaitAll blocks on them, and both
 * hand a finished child to Collect, which removes its id and logs a failure. A finished child
 * stays a zombie until it is waited for, so Reap has to be called from time to time.
 */
#include "host/Launcher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "engine/runtime/Log.h"

extern char** environ;

namespace kubrin {

namespace {
constexpr const char* kLabel = "Launcher";
}

Launcher::~Launcher() { Reap(); }   // never block shutdown on a browser

bool Launcher::Launch(const std::vector<std::string>& argv, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = message;
        Log::Warning(kLabel, message);
        return false;
    };
    if (argv.empty() || argv[0].empty()) return fail("no program to start");

    // These pointers lead into argv's own strings, which must stay unchanged until the spawn
    // returns. The list ends in a null pointer, as exec requires: two strings give three entries.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child reads nothing of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return fail("cannot start " + argv[0] + ": " + std::strerror(rc));
    mChildren.push_back(pid);
    return true;
}

void Launcher::Collect(pid_t pid, int status) {
    std::erase(mChildren, pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Log::Warning(kLabel, "program " + std::to_string(pid) + " exited with status " +
                                 std::to_string(WEXITSTATUS(status)));
    else if (WIFSIGNALED(status))
        Log::Warning(kLabel, "program " + std::to_string(pid) + " ended by signal " + std::to_string(WTERMSIG(status)));
}

int Launcher::Reap() {
    // Walks a copy, because Collect erases from mChildren during the loop. With WNOHANG, waitpid
    // gives 0 for a child still running, which stays listed and is counted in the result.
    for (pid_t pid : std::vector<pid_t>(mChildren)) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) Collect(pid, status);
        else if (r < 0) std::erase(mChildren, pid);   // not ours any more (ECHILD)
    }
    return int(mChildren.size());
}

void Launcher::WaitAll() {
    for (pid_t pid : std::vector<pid_t>(mChildren)) {
        int status = 0;
        pid_t r;
        // A signal can interrupt the blocking wait; without the retry a running child would be
        // dropped from the list.
        do r = waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        if (r == pid) Collect(pid, status);
        else std::erase(mChildren, pid);
    }
}

std::string Launcher::FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* pathEnv = std::getenv("PATH");
    std::string_view path = (pathEnv && *pathEnv) ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    // With PATH "/opt/bin::/usr/bin" and name "foo" this tries /opt/bin/foo, skips the empty
    // entry, then tries /usr/bin/foo. The last entry has no colon, so path becomes empty and the
    // loop ends.
    while (!path.empty()) {
        const size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        if (dir.empty()) continue;   // an empty entry would mean ".", which we do not search
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace kubrin
