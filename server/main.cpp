// kubrin-server: the content server on its own (catalog, favourites,
// version and time services, bundles and pictures).
#include "ContentServer.h"
#include "FavouriteStore.h"
#include "engine/io/FileSaver.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>

namespace {

using namespace kubrin::server;

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kubrin-server [options]\n"
                 "  --port N           port to listen on (default 8631; 0 picks a free one)\n"
                 "  --host ADDR        address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
                 "  --db FILE|URL      favourites: a SQLite file (default kubrin-server.db) or a\n"
                 "                     postgresql:// address (password via PGPASSWORD or ~/.pgpass)\n"
                 "  --content DIR      served content: catalog.json, bundles/, previews/, banners/\n"
                 "                     (default content/served)\n"
                 "  --releases FILE    the version service's VersionInfo (default DIR/releases.json)\n"
                 "  --base-url URL     address players reach this server at, used in the answers'\n"
                 "                     file addresses (default http://HOST:PORT)\n"
                 "  --threads N        worker threads (default: one per core)\n"
                 "  --read-timeout-ms N  time a client has to send a whole request (default 10000)\n"
                 "  --port-file FILE   write the port there once listening\n");
}

// gmtime_r fills a struct on this call's own stack. Plain gmtime shares one static struct, which
// workers logging at the same moment would overwrite for each other. The text is 20 characters
// long, so it fits the buffer with its terminator.
std::string Now() {
    char text[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

void WriteLine(const std::string& line) {
    // One write per line: lines from several workers never interleave.
    const std::string text = Now() + " " + line + "\n";
    // Descriptor 2 is written directly, so no stdio buffer can split the line or hold it back. A
    // failed write is dropped, as the log itself is the only place to report it.
    ssize_t ignored = ::write(2, text.data(), text.size());
    (void)ignored;
}

// Accepts the text only if strtol consumed all of it: "80x" stops at the "x" and "" consumes
// nothing, so both are refused. A number too big for long comes back as LONG_MAX or LONG_MIN,
// which the range test then refuses for the limits used below. `out` is written even on failure,
// so use it only after true.
bool ParseInt(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    ContentServerOptions options;
    options.contentDir = "content/served";
    options.db = "kubrin-server.db";
    options.http.port = 8631;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves `i` onto it, so the loop's own ++i
        // then steps past the value. With "--port 9000" at index 1 it returns argv[2] and the loop
        // goes on at 3. Call it once per option, since each call consumes an argument. A missing
        // value ends the process with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kubrin-server: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--port") {
            // The comma expression prints the message and then yields 2 as the exit status. The
            // range keeps the uint16_t cast below from losing bits.
            if (!ParseInt(value(), 0, 65535, n)) return std::fprintf(stderr, "kubrin-server: bad --port\n"), 2;
            options.http.port = uint16_t(n);
        } else if (arg == "--host") {
            options.http.host = value();
        } else if (arg == "--db") {
            options.db = value();
        } else if (arg == "--content") {
            options.contentDir = value();
        } else if (arg == "--releases") {
            options.releasesFile = value();
        } else if (arg == "--base-url") {
            options.baseUrl = value();
        } else if (arg == "--threads") {
            if (!ParseInt(value(), 1, 1024, n)) return std::fprintf(stderr, "kubrin-server: bad --threads\n"), 2;
            options.http.threads = int(n);
        } else if (arg == "--read-timeout-ms") {
            if (!ParseInt(value(), 100, 3600000, n))
                return std::fprintf(stderr, "kubrin-server: bad --read-timeout-ms\n"), 2;
            options.http.readTimeout = std::chrono::milliseconds(n);
        } else if (arg == "--port-file") {
            portFile = value();
        } else {
            // A bad command line gives status 2 with the usage on stderr, while a server that
            // cannot start gives 1, so a script can tell them apart.
            std::fprintf(stderr, "kubrin-server: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // The workers inherit the mask, so SIGTERM and SIGINT reach only the
    // sigwait below and the shutdown runs in one known place.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // This must come before Start, because a thread takes its signal mask from the thread that
    // creates it. A signal that arrives during startup stays pending, and sigwait then picks it up
    // at once.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket whose client has gone raises SIGPIPE, which by default ends the process.
    // Ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    // The server gets a copy of the options, so `options` still holds the values for the log line
    // below.
    ContentServer server(options, WriteLine);
    std::string error;
    if (!server.Start(error)) {
        WriteLine("kubrin-server: cannot start: " + error);
        return 1;
    }
    // The port is asked of the server and not read from the options, where 0 means that the system
    // picks one. The database address may carry a password, so it goes through MaskPassword before
    // it is logged.
    WriteLine("kubrin-server: serving " + options.contentDir.string() + " with favourites in " +
              MaskPassword(options.db) + " at " + server.BaseUrl() + " (listening on " + options.http.host + ":" +
              std::to_string(server.Port()) + ")");
    // Whoever waits for the port file would wait for ever on one that never
    // appears: a failed write says why.
    if (!portFile.empty() && !kubrin::FileSaver::WriteAtomically(portFile, std::to_string(server.Port()) + "\n", error))
        WriteLine("kubrin-server: cannot write the port file: " + error);
    int received = 0;
    // The main thread sleeps here for the whole life of the server.
    sigwait(&signals, &received);
    WriteLine(std::string("kubrin-server: ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") + ", shutting down");
    // Stopping here, and not only in the destructor, puts the last log line after the shutdown.
    // The destructor calls Stop again, which then finds no HTTP server left and does nothing.
    server.Stop();
    WriteLine("kubrin-server: stopped");
    return 0;
}
