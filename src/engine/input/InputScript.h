#pragma once
// InputScript: timed input events from a text file (`--input-script FILE`),
// replayed through Input's event queue like real ones.
//
// One event per line; '#' starts a comment. Frame numbers count Input::Sample
// calls from 1 and never decrease; positions are fractions of the screen
// (0..1, origin bottom-left), turned into pixels when the event is played, so
// one script serves every window size.
//
//   <frame> touch down|move|up <id> <x> <y>     a real finger (any id >= 0)
//   <frame> touch cancel <id>
//   <frame> pointer down|up [left|right|middle] <x> <y>   the mouse (button left by default)
//   <frame> pointer move <x> <y>
//   <frame> wheel <notches> <x> <y>             + away from the user (zoom in)
//   <frame> key down|up <name>                  Escape, Return, Space, A..Z, Alpha0..Alpha9, F1..F12, ...
//   <frame> screenshot <name>                   a step worth a picture: the runner writes frame <frame>
//                                               as <name>.png (a plain file name) where it is told to
//
// The same events may be written as JSON, one object per event (a text
// starting with '{' or '[' is read so; an error then names the event's
// number from 1 where the text form names the line):
//
//   {"events": [
//     {"frame": 5,  "touch": "down", "id": 0, "at": [0.5, 0.5]},
//     {"frame": 9,  "pointer": "up", "button": "left", "at": [0.5, 0.5]},
//     {"frame": 12, "wheel": 2, "at": [0.5, 0.4]},
//     {"frame": 20, "key": "down", "name": "Escape"},
//     {"frame": 25, "screenshot": "menu"},
//     "30 touch up 0 0.5 0.5"                    (a line of the text form)
//   ]}
//
//   InputScript script;
//   std::string error;
//   if (!InputScript::Load(path, script, error)) ...   // error: "demo.txt:3: unknown command ..."
//   Input::PlayScript(std::move(script));
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace kubrin {

class InputScript {
public:
    struct Entry {
        int frame = 1;
        int line = 0;        // in the source, for messages
        InputEvent event;    // position in screen fractions until played
        bool hasPosition = false;
    };

    // False with `error` naming the source and line when the text is not a
    // valid script; `out` is then left empty.
    static bool Parse(std::string_view text, std::string_view sourceName, InputScript& out, std::string& error);
    static bool Load(const std::filesystem::path& file, InputScript& out, std::string& error);

    // A picture the script asks for, after the frame is drawn.
    struct Screenshot {
        int frame = 1;
        std::string name;   // a plain file name without ".png": no folders, no "..", no control bytes
    };

    const std::vector<Entry>& Entries() const { return mEntries; }
    const std::vector<Screenshot>& Screenshots() const { return mScreenshots; }
    int LastFrame() const;
    bool Finished() const { return mNext >= mEntries.size(); }

    // Queues (in file order) every event not yet played whose frame is at
    // most `frame`, scaling positions by the current Screen size.
    void QueueUpTo(int frame);

private:
    static bool ParseLines(std::string_view text, std::string_view sourceName, InputScript& out, std::string& error);

    std::vector<Entry> mEntries;
    std::vector<Screenshot> mScreenshots;
    size_t mNext = 0;
};

}  // namespace kubrin
