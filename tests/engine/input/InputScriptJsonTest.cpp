/*
 * Checks that InputScript::Parse accepts JSON as a second notation for the line-based script and
 * reports its faults by event. One test parses the same seven events in both notations and
 * compares the resulting entries field by field, then tries a bare array. The other feeds broken
 * documents and checks the start of the message. Both use local script objects and play nothing,
 * so no input state is shared between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputScript.h"

using namespace kubrin;

namespace {

// The fourth JSON element is a plain string in the text notation, which shows that both kinds can
// be mixed in one array without losing their order.
TEST(InputScriptJson, ReadsTheSameEventsAsTheTextForm) {
    const char* text =
        "1 touch down 3 0.5 0.25\n"
        "2 touch up 3 0.5 0.25\n"
        "4 pointer down right 0 1\n"
        "4 pointer move 0.1 1\n"
        "7 wheel -1.5 0.5 0.5\n"
        "8 key down Escape\n"
        "9 touch cancel 2\n";
    const char* json = R"({"events": [
        {"frame": 1, "touch": "down", "id": 3, "at": [0.5, 0.25]},
        {"frame": 2, "touch": "up", "id": 3, "at": [0.5, 0.25]},
        {"frame": 4, "pointer": "down", "button": "right", "at": [0, 1]},
        "4 pointer move 0.1 1",
        {"frame": 7, "wheel": -1.5, "at": [0.5, 0.5]},
        {"frame": 8, "key": "down", "name": "Escape"},
        {"frame": 9, "touch": "cancel", "id": 2}
    ]})";
    InputScript a, b;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, "t.txt", a, error)) << error;
    ASSERT_TRUE(InputScript::Parse(json, "t.json", b, error)) << error;
    // Must stop the test on a mismatch, since the loop indexes both lists with the length of the
    // first.
    ASSERT_EQ(a.Entries().size(), b.Entries().size());
    for (size_t i = 0; i < a.Entries().size(); ++i) {
        const InputEvent &x = a.Entries()[i].event, &y = b.Entries()[i].event;
        EXPECT_EQ(a.Entries()[i].frame, b.Entries()[i].frame) << i;
        EXPECT_EQ(x.type, y.type) << i;
        EXPECT_EQ(x.action, y.action) << i;
        EXPECT_EQ(x.id, y.id) << i;
        EXPECT_EQ(x.button, y.button) << i;
        EXPECT_EQ(x.position, y.position) << i;
        EXPECT_EQ(x.wheel, y.wheel) << i;
        EXPECT_EQ(x.key, y.key) << i;
        EXPECT_EQ(x.down, y.down) << i;
    }
    // A bare array is the same script.
    InputScript c;
    ASSERT_TRUE(InputScript::Parse(R"([{"frame": 3, "wheel": 1, "at": [0.5, 0.5]}])", "t.json", c, error)) << error;
    EXPECT_EQ(c.LastFrame(), 3);
}

// The number after the file name is the event's position in the array, counted from 1, not a line
// of the file: the unknown "jump" event sits on the first line but is reported as z.json:2. Faults
// of the document as a whole carry no number.
TEST(InputScriptJson, ErrorsNameTheEvent) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"events": [)", "z.json: not valid JSON"},
        {R"({"moves": []})", "z.json: expected {\"events\": [...]}"},
        {R"({"events": [{"touch": "down", "id": 0, "at": [0.5, 0.5]}]})", "z.json:1: an event needs \"frame\""},
        {R"({"events": [{"frame": 1, "wheel": 1, "at": [0.5, 0.5]}, {"frame": 2, "jump": 1}]})",
         "z.json:2: an event needs one of"},
        {R"({"events": [{"frame": 1, "wheel": 1, "at": [0.5, 1.5]}]})", "z.json:1: y 1.5 is outside the screen"},
        {R"({"events": [{"frame": 1, "touch": "down", "id": 0, "at": [0.5]}]})", "z.json:1: x '?' is not a number"},
        {R"({"events": [{"frame": 5, "key": "down", "name": "A"}, {"frame": 4, "key": "up", "name": "A"}]})",
         "z.json:2: frame 4 comes after frame 5"},
        {R"({"events": [7]})", "z.json:1: an event is an object or a line of text"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "z.json", script, error)) << c.text;
        // rfind with position 0 can match at the start alone, so this is a prefix test and the
        // rest of the message may change freely.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.text << " got: " << error;
        EXPECT_TRUE(script.Entries().empty());
    }
}

}  // namespace
