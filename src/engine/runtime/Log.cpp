/*
 * Formats labelled lines and sends them to stderr, to the active capture, or to both. The level
 * helpers all go through Write, which takes one mutex around the capture and the output, so lines
 * from different threads do not mix.
 */
#include "engine/runtime/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace kubrin {
namespace {
std::atomic<bool> gEnabled{true};
std::mutex gMutex;               // worker threads (HTTP, file writers) may log
Log::Capture* gCapture = nullptr;
}  // namespace

std::string Log::Format(std::string_view label, std::string_view text) {
    std::string line;
    line.reserve(label.size() + text.size() + 3);
    if (!label.empty()) {
        line += '[';
        line += label;
        line += "] ";
    }
    line += text;
    return line;
}

void Log::Write(LogLevel level, std::string_view label, std::string_view text) {
    // Tested before anything else, so a switched-off info line is not formatted and does not reach
    // a capture either.
    if (level == LogLevel::Info && !gEnabled.load(std::memory_order_relaxed)) return;
    std::string line = Format(label, text);
    std::lock_guard lock(gMutex);
    bool quiet = false;
    if (gCapture) {
        // Only the newest capture receives the line; an outer one misses what is logged while an
        // inner one lives.
        gCapture->mLines.push_back(line);
        quiet = gCapture->mQuiet;
    }
    if (!quiet) {
        const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
}

void Log::Info(std::string_view label, std::string_view text) { Write(LogLevel::Info, label, text); }
void Log::Warning(std::string_view label, std::string_view text) { Write(LogLevel::Warning, label, text); }
void Log::Error(std::string_view label, std::string_view text) { Write(LogLevel::Error, label, text); }
void Log::SetEnabled(bool enabled) { gEnabled.store(enabled); }
Log::Capture::Capture(bool quiet) : mQuiet(quiet) {
    std::lock_guard lock(gMutex);
    // Captures form a stack through mPrevious, so they must be destroyed in the reverse order of
    // their creation.
    mPrevious = gCapture;
    gCapture = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(gMutex);
    gCapture = mPrevious;
}

// Searches line by line, labels included; text split over two lines is not found.
bool Log::Capture::Contains(std::string_view fragment) const {
    for (const auto& l : mLines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace kubrin
