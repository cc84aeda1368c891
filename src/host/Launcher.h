#pragma once
// Starts desktop programs (the file and link opener) without a shell: the
// program and its arguments are one argument vector, so no text that reaches
// it (a path, a link) is ever parsed as a command. Children are reaped
// without blocking (Reap, called between frames).
//
//   Launcher launcher;
//   launcher.Launch({"xdg-open", "/home/me/Pictures/Kubrin/a.png"}, &error);
//   launcher.Reap();
#include <string>
#include <sys/types.h>
#include <vector>

namespace kubrin {

class Launcher {
public:
    Launcher() = default;
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // argv[0] is looked up on PATH unless it holds a '/'. False (and `error`
    // set) when the program cannot be started.
    bool Launch(const std::vector<std::string>& argv, std::string* error = nullptr);

    int Reap();      // collects finished children; returns how many still run
    void WaitAll();  // blocks until every child has finished (tests, shutdown)

    // The full path of a program on PATH, or empty.
    static std::string FindProgram(const std::string& name);

private:
    void Collect(pid_t pid, int status);

    std::vector<pid_t> mChildren;
};

}  // namespace kubrin
