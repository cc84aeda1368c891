/*
 * Turns an input script, written as plain text lines or as JSON, into two lists in frame order:
 * input events and named screenshots. JSON events are first rewritten as text lines, so a single
 * line parser does all the checking and both forms give the same messages. Positions stay
 * fractions of the screen until playback, when QueueUpTo scales them to pixels and hands the
 * events to Input::Queue. Playback moves forward through the list from a stored index, which works
 * only because parsing refuses frame numbers that decrease.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Screen.h"
#include "engine/text/Utf8.h"

namespace kubrin {

namespace {

// The words are views into the caller's text, not copies, so that text must outlive them. A
// carriage return counts as a blank, which lets files with Windows line ends parse alike.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // With trailing blanks the first inner loop runs to the end and j equals i; the test keeps
        // that from adding an empty word.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be consumed, so "12a" fails, as do an empty word, a leading plus sign and a
// value too large for long long.
bool ParseInt(std::string_view s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// from_chars also accepts "inf" and "nan"; the isfinite test turns them away, so later range
// checks and scaling see ordinary numbers only.
bool ParseFloat(std::string_view s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Parses one line's words after the frame number into `entry`; returns an
// error message or "". Words in messages are escaped: a script may hold any
// bytes, and raw control bytes would drive the terminal that shows them.
std::string ParseCommand(const std::vector<std::string_view>& w, InputScript::Entry& entry) {
    InputEvent& e = entry.event;
    const std::string_view command = w[1];
    // The count includes the frame number and the command itself: "3 key down A" is four words.
    auto expect = [&](size_t count, const char* form) -> std::string {
        if (w.size() == count) return "";
        return std::string(w.size() < count ? "too few" : "too many") + " words; expected '" + form + "'";
    };
    // Reads w[at] and w[at + 1] without a bounds check, so each caller must have passed expect()
    // first.
    auto position = [&](size_t at) -> std::string {
        float xy[2];
        const char* axis[2] = {"x", "y"};
        for (int k = 0; k < 2; ++k) {
            if (!ParseFloat(w[at + k], xy[k]))
                return std::string(axis[k]) + " '" + Utf8::Escaped(w[at + k]) + "' is not a number";
            // Both edges are allowed: 0 and 1 are valid, 1.01 is refused.
            if (xy[k] < 0 || xy[k] > 1)
                return std::string(axis[k]) + " " + Utf8::Escaped(w[at + k]) +
                       " is outside the screen: positions are fractions from 0 to 1";
        }
        e.position = {xy[0], xy[1]};
        // Tells QueueUpTo that this event has fractions to scale; keys and cancelled touches never
        // get here.
        entry.hasPosition = true;
        return "";
    };
    // On an unknown word the returned Move is only a filler; the caller has to look at error
    // before using the result.
    auto action = [&](std::string_view word, bool allowCancel, std::string& error) {
        if (word == "down") return PointerAction::Down;
        if (word == "move") return PointerAction::Move;
        if (word == "up") return PointerAction::Up;
        if (word == "cancel" && allowCancel) return PointerAction::Cancel;
        error = "unknown action '" + Utf8::Escaped(word) + "' (expected down, move, up" +
                (allowCancel ? ", cancel)" : ")");
        return PointerAction::Move;
    };

    if (command == "touch") {
        if (w.size() < 3) return "too few words; expected 'touch down|move|up <id> <x> <y>'";
        std::string error;
        e.type = InputEvent::Type::Touch;
        e.action = action(w[2], true, error);
        if (!error.empty()) return error;
        // A cancel names only its finger, so it takes four words where the other touch actions
        // take six.
        const bool cancel = e.action == PointerAction::Cancel;
        if (std::string m = expect(cancel ? 4 : 6, cancel ? "touch cancel <id>" : "touch down|move|up <id> <x> <y>");
            !m.empty())
            return m;
        long long id;
        if (!ParseInt(w[3], id) || id < 0) return "touch id '" + Utf8::Escaped(w[3]) + "' is not a whole number >= 0";
        e.id = id;
        return cancel ? "" : position(4);
    }
    if (command == "pointer") {
        if (w.size() < 3) return "too few words; expected 'pointer down|move|up [left|right|middle] <x> <y>'";
        std::string error;
        e.type = InputEvent::Type::Pointer;
        e.action = action(w[2], false, error);
        if (!error.empty()) return error;
        // Index of the x word. It moves on by one when a button is named: "7 pointer down right
        // 0.5 0.5" has x at 4 and needs six words, while "7 pointer down 0.5 0.5" has x at 3,
        // needs five and keeps the default left button.
        size_t at = 3;
        if (e.action != PointerAction::Move && w.size() > 3) {
            if (w[3] == "left") e.button = MouseButton::Left, ++at;
            else if (w[3] == "right") e.button = MouseButton::Right, ++at;
            else if (w[3] == "middle") e.button = MouseButton::Middle, ++at;
        }
        // A misspelt button, or a button given with move, leaves at on 3 and so is reported here
        // as too many words.
        if (std::string m = expect(at + 2, e.action == PointerAction::Move
                                               ? "pointer move <x> <y>"
                                               : "pointer down|up [left|right|middle] <x> <y>");
            !m.empty())
            return m;
        return position(at);
    }
    if (command == "wheel") {
        if (std::string m = expect(5, "wheel <notches> <x> <y>"); !m.empty()) return m;
        e.type = InputEvent::Type::Wheel;
        // Notches may be negative or fractional; only the position is held to a range.
        if (!ParseFloat(w[2], e.wheel)) return "notches '" + Utf8::Escaped(w[2]) + "' is not a number";
        return position(3);
    }
    if (command == "key") {
        if (std::string m = expect(4, "key down|up <name>"); !m.empty()) return m;
        e.type = InputEvent::Type::Key;
        if (w[2] == "down") e.down = true;
        else if (w[2] == "up") e.down = false;
        else return "unknown action '" + Utf8::Escaped(w[2]) + "' (expected down or up)";
        e.key = KeyCodeFromName(w[3]);
        if (e.key == KeyCode::None)
            return "unknown key '" + Utf8::Escaped(w[3]) + "' (for example Escape, Return, Space, A, Alpha1, F5)";
        return "";
    }
    // ParseLines handles screenshot before calling this function, so the message lists it although
    // no branch here does.
    return "unknown command '" + Utf8::Escaped(command) + "' (expected touch, pointer, wheel, key or screenshot)";
}

// The JSON form: {"events": [...]} (or the bare array). Each event is an
// object, or a string holding one line of the text form:
//   {"frame": 5, "touch": "down", "id": 0, "at": [0.5, 0.5]}
//   {"frame": 9, "pointer": "up", "button": "left", "at": [0.5, 0.5]}
//   {"frame": 12, "wheel": 2, "at": [0.5, 0.4]}
//   {"frame": 20, "key": "down", "name": "Escape"}
// Each becomes its line of the text form, so both forms check alike.
std::string JsonEventLine(const nlohmann::json& e, std::string& error) {
    if (e.is_string()) return e.get<std::string>();
    if (!e.is_object()) {
        error = "an event is an object or a line of text";
        return "";
    }
    // A value of the wrong type becomes "?", which keeps the word count right and lets the line
    // parser name the bad field.
    auto number = [](const nlohmann::json& v) { return v.is_number() ? v.dump() : std::string("?"); };
    auto word = [](const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    // A missing "at" adds nothing and ends as a word count error; a malformed one adds two "?" and
    // ends as "x '?' is not a number".
    auto at = [&](const nlohmann::json& object) -> std::string {
        const auto it = object.find("at");
        if (it == object.end()) return "";
        if (!it->is_array() || it->size() != 2) return " ? ?";
        return " " + number((*it)[0]) + " " + number((*it)[1]);
    };
    const auto frame = e.find("frame");
    // 5 passes but 5.0 does not, since JSON stores it as a float. The range is checked later, in
    // ParseLines.
    if (frame == e.end() || !frame->is_number_integer()) {
        error = "an event needs \"frame\": a whole number from 1";
        return "";
    }
    std::string line = frame->dump();
    // The keys are tried in a fixed order and the first one found decides the command; other
    // command keys in the same object are ignored. A touch cancel must leave out "at", whose two
    // words would exceed its four.
    if (const auto t = e.find("touch"); t != e.end()) {
        line += " touch " + word(*t);
        if (const auto id = e.find("id"); id != e.end()) line += " " + number(*id);
        return line + at(e);
    }
    if (const auto p = e.find("pointer"); p != e.end()) {
        line += " pointer " + word(*p);
        if (const auto b = e.find("button"); b != e.end()) line += " " + word(*b);
        return line + at(e);
    }
    // For example, frame 12 with wheel 2 at [0.5, 0.4] becomes "12 wheel 2 0.5 0.4".
    if (const auto w = e.find("wheel"); w != e.end()) return line + " wheel " + number(*w) + at(e);
    if (const auto k = e.find("key"); k != e.end()) {
        line += " key " + word(*k);
        if (const auto n = e.find("name"); n != e.end()) line += " " + word(*n);
        return line;
    }
    if (const auto n = e.find("screenshot"); n != e.end()) return line + " screenshot " + word(*n);
    error = "an event needs one of \"touch\", \"pointer\", \"wheel\", \"key\" or \"screenshot\"";
    return "";
}

}  // namespace

bool InputScript::Parse(std::string_view text, std::string_view sourceName, InputScript& out, std::string& error) {
    // Cleared before anything can fail, so a failed parse leaves an empty script, not the previous
    // one.
    out = InputScript{};
    // Editors on some systems start UTF-8 files with a byte-order mark; it is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    // The first non-blank character picks the form; a valid text line starts with a digit or '#',
    // so the two cannot be confused.
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) {
        // The final false turns exceptions off: bad JSON comes back as a discarded value.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            error = std::string(sourceName) + ": not valid JSON";
            return false;
        }
        const nlohmann::json* events = doc.is_array() ? &doc : nullptr;
        if (doc.is_object()) {
            // The pointer refers into doc, which stays alive until the events have been parsed.
            if (const auto it = doc.find("events"); it != doc.end() && it->is_array()) events = &*it;
        }
        if (events == nullptr) {
            error = std::string(sourceName) + ": expected {\"events\": [...]}";
            return false;
        }
        // One line per event, so a message names the event by its number (from 1).
        std::string lines;
        for (size_t i = 0; i < events->size(); ++i) {
            std::string problem;
            std::string line = JsonEventLine((*events)[i], problem);
            if (!problem.empty()) {
                error = std::string(sourceName) + ":" + std::to_string(i + 1) + ": " + problem;
                return false;
            }
            // A line break inside a string would add a line and shift the numbers of later events.
            // The "?" that replaces it fails as a frame number, under the right event number.
            if (line.find('\n') != std::string::npos) line = "?";   // one event, one line
            lines += line + "\n";
        }
        return ParseLines(lines, sourceName, out, error);
    }
    return ParseLines(text, sourceName, out, error);
}

bool InputScript::ParseLines(std::string_view text, std::string_view sourceName, InputScript& out,
                             std::string& error) {
    // Built aside and moved to out only at the end, so an error halfway never hands over part of a
    // script.
    InputScript script;
    int lineNumber = 0;
    int lastFrame = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, even inside a word, so a screenshot name
        // cannot contain one.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Split(line);
        if (words.empty()) continue;

        auto fail = [&](const std::string& message) {
            error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        long long frame;
        // The upper limit fits in an int, so the casts below lose nothing.
        if (!ParseInt(words[0], frame) || frame < 1 || frame > 1000000000)
            return fail("frame '" + Utf8::Escaped(words[0]) + "' is not a frame number (a whole number from 1)");
        // Equal frames are fine and keep their order in the script. Events and screenshots share
        // lastFrame, so both lists end up sorted, as QueueUpTo and LastFrame require.
        if (frame < lastFrame)
            return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) +
                        "; frame numbers must not decrease");
        if (words.size() < 2) return fail("a command must follow the frame number");
        if (words[1] == "screenshot") {
            if (words.size() != 3) return fail("expected 'screenshot <name>'");
            const std::string_view name = words[2];
            const bool plain = name != "." && name != ".." && name.size() <= 100 &&
                               name.find_first_of("/\\:") == std::string_view::npos &&
                               std::none_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
            if (!plain)
                return fail("screenshot name '" + Utf8::Escaped(name) +
                            "' is not a plain file name (no folders, at most 100 bytes)");
            // The comparison is exact, so names that differ only in case count as different.
            for (const Screenshot& s : script.mScreenshots)
                if (s.name == name) return fail("screenshot name '" + Utf8::Escaped(name) + "' is used twice");
            script.mScreenshots.push_back({static_cast<int>(frame), std::string(name)});
            lastFrame = static_cast<int>(frame);
            if (end == text.size()) break;
            continue;
        }
        Entry entry;
        entry.frame = static_cast<int>(frame);
        entry.line = lineNumber;
        if (std::string message = ParseCommand(words, entry); !message.empty()) return fail(message);
        lastFrame = entry.frame;
        script.mEntries.push_back(entry);
        if (end == text.size()) break;
    }
    out = std::move(script);
    return true;
}

// Both lists are sorted, so their last elements hold the highest frames. Events up to 40 and a
// screenshot at 55 give 55; an empty script gives 0.
int InputScript::LastFrame() const {
    const int events = mEntries.empty() ? 0 : mEntries.back().frame;
    const int shots = mScreenshots.empty() ? 0 : mScreenshots.back().frame;
    return std::max(events, shots);
}

bool InputScript::Load(const std::filesystem::path& file, InputScript& out, std::string& error) {
    out = InputScript{};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the input script";
        return false;
    }
    std::ostringstream text;
    // An empty file yields an empty string, which parses successfully as a script without events.
    text << in.rdbuf();
    return Parse(text.str(), file.string(), out, error);
}

// Each entry is queued once, because mNext keeps its place between calls. With entries at frames
// 3, 3 and 7, QueueUpTo(5) queues the first two and leaves mNext at 2; a skipped frame's events
// are caught up by the next call.
void InputScript::QueueUpTo(int frame) {
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    for (; mNext < mEntries.size() && mEntries[mNext].frame <= frame; ++mNext) {
        InputEvent e = mEntries[mNext].event;
        // Scales a copy with the screen size read in this call, so the stored fractions stay valid
        // if the size changes: x 0.5 on a width of 1280 gives 640.
        if (mEntries[mNext].hasPosition) e.position = {e.position.x * width, e.position.y * height};
        Input::Queue(e);
    }
}

}  // namespace kubrin
