#pragma once
// Engine log: plain lines with a label per source, switchable on and off,
// capturable in tests.
//
//   Log::Info("AsyncHttpRequest", "GET ...");   -> "[AsyncHttpRequest] GET ..."
//   Log::Info("", "ObtainStartAction index = 3") -> "ObtainStartAction index = 3"
//   Log::Capture capture;  ...  capture.Lines()  // every line written meanwhile
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view label, std::string_view text);
    static void Warning(std::string_view label, std::string_view text);
    static void Error(std::string_view label, std::string_view text);
    static void Write(LogLevel level, std::string_view label, std::string_view text);

    // The scene's log switch. Warnings and errors are always written.
    static void SetEnabled(bool enabled);

    // Collects every line (as written, without the level) for the lifetime of
    // the object; lines still go to stderr unless `quiet`.
    class Capture {
    public:
        explicit Capture(bool quiet = true);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& Lines() const { return mLines; }
        bool Contains(std::string_view fragment) const;
        void Clear() { mLines.clear(); }

    private:
        friend class Log;
        std::vector<std::string> mLines;
        bool mQuiet;
        Capture* mPrevious;
    };

    static std::string Format(std::string_view label, std::string_view text);
};

}  // namespace kubrin
