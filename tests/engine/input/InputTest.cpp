/*
 * Drives the static Input state the way a platform layer would: events are injected or queued,
 * Sample() turns them into one frame, and the queries then describe that frame until the next
 * Sample(). The fixture resets this shared state around its tests, so the number of Sample() calls
 * within a test is part of what it checks. Mouse buttons, the wheel and played scripts are
 * followed through to the touches they produce. The remaining tests use plain TEST, because they
 * check key names and script parsing without sampling input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Singletons.h"

using namespace kubrin;

namespace {

// Input and Screen keep their state in statics that outlive a test, so both are put back to a
// known start. The finger and pinch distances expected below are scaled by the density that
// Screen::Reset() restores.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Screen::Reset();  // 540 x 960, density 1.5
    }
    void TearDown() override { Input::Reset(); }

    // The phases listed in the frame just sampled.
    static std::vector<TouchPhase> Phases() {
        // Keeps the order in which Input lists the touches; tests with two fingers rely on it to
        // tell them apart.
        std::vector<TouchPhase> phases;
        for (const Touch& t : Input::Touches()) phases.push_back(t.phase);
        return phases;
    }
};

using P = TouchPhase;

// One frame of a touch sequence: what is injected before the sample, and
// what that frame must list.
struct Step {
    const char* what;
    // Injected in this order before a single sample; an empty list lets a frame pass with no news
    // from the finger.
    std::vector<std::pair<PointerAction, Vector2>> events;  // finger 5
    std::vector<TouchPhase> expected;
};

}  // namespace

// The steps build on each other, as nothing is reset between them. A phase compares the positions
// at two samples, not the events in between: going from (14, 23) to (1, 1) and back within one
// frame counts as Stationary. A lift wins over movement, so the Up at (15, 23) gives Ended
// although the position changed.
TEST_F(InputTest, TouchPhasesRunBeganMovedStationaryEndedThenDrop) {
    const std::vector<Step> steps = {
        {"down", {{PointerAction::Down, {10, 20}}}, {P::Began}},
        {"held still", {}, {P::Stationary}},
        {"moved", {{PointerAction::Move, {14, 23}}}, {P::Moved}},
        {"moved back and forth to the same place", {{PointerAction::Move, {1, 1}}, {PointerAction::Move, {14, 23}}},
         {P::Stationary}},
        {"lifted: still listed", {{PointerAction::Up, {15, 23}}}, {P::Ended}},
        {"one frame later the count drops", {}, {}},
    };
    for (const Step& step : steps) {
        for (auto& [action, position] : step.events) Input::InjectTouch(action, 5, position);
        Input::Sample();
        EXPECT_EQ(Phases(), step.expected) << step.what;
    }
}

// The delta is measured from the position at the previous sample: (14, 23) minus (10, 20) is (4,
// 3). An Up carries a position of its own, so the ending frame can still report movement, here 16
// - 14 = 2 in x.
TEST_F(InputTest, TouchReportsPositionAndDeltaInPixels) {
    Input::InjectTouch(PointerAction::Down, 5, {10, 20});
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
    Input::InjectTouch(PointerAction::Move, 5, {14, 23});
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(14, 23));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 3));
    Input::InjectTouch(PointerAction::Up, 5, {16, 23});
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(16, 23));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(2, 0));
}

// A press and a release that arrive together are spread over two frames. If both were applied in
// the first, code polling once a frame would miss the Began phase; the release therefore waits for
// the second sample, and the touch is gone at the third.
TEST_F(InputTest, TapBetweenTwoSamplesIsStillBeganThenEnded) {
    Input::InjectTouch(PointerAction::Down, 1, {50, 50});
    Input::InjectTouch(PointerAction::Up, 1, {50, 50});
    Input::Sample();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{P::Began});
    Input::Sample();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{P::Ended});
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// The ids passed to InjectTouch may be any numbers; they are mapped to small finger ids, so 1000
// becomes 0 and 77 becomes 1. A finger keeps its id while it is down, even when an older one
// leaves.
TEST_F(InputTest, FingerIdsAreSmallStableAndReused) {
    Input::InjectTouch(PointerAction::Down, 1000, {1, 1});
    Input::InjectTouch(PointerAction::Down, 77, {2, 2});
    Input::Sample();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

    // The ended touch holds id 0 for the frame in which it is listed as Ended. The next press
    // comes after that sample and so can take the id over.
    Input::InjectTouch(PointerAction::Up, 1000, {1, 1});
    Input::Sample();  // finger 0 ended, still listed
    Input::InjectTouch(PointerAction::Down, 5, {3, 3});
    Input::Sample();  // finger 0 gone; the new touch takes the free id, listed after the older one
    ASSERT_EQ(Input::TouchCount(), 2);
    // The list is ordered by age, not by finger id: index 0 now holds finger 1, so an index must
    // not be used as an identity across frames.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_THROW(Input::GetTouch(2), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, CancelAndFocusLossCancelTouchesAndReleaseSilently) {
    Input::InjectTouch(PointerAction::Down, 1, {1, 1});
    Input::InjectTouch(PointerAction::Down, 2, {2, 2});
    Input::InjectKey(KeyCode::Escape, true);
    Input::Sample();
    Input::InjectTouch(PointerAction::Cancel, 1, {});
    Input::Sample();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{P::Canceled, P::Stationary}));

    // Losing focus arrives as a queued event without position or finger. It acts on whatever is
    // held at that moment: the remaining touch is canceled and Escape is let go.
    InputEvent focusLost;
    focusLost.type = InputEvent::Type::FocusLost;
    Input::Queue(focusLost);
    Input::Sample();
    // One phase, not two: the touch canceled in the previous frame has already dropped out of the
    // list.
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{P::Canceled});
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::BackKeyReleased()) << "losing focus is no back press";
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// InjectPointer without a button means the left one. Moving with nothing pressed updates the mouse
// position alone; from press to release the same events also feed a single touch, which goes
// through the phases of a real finger and is listed for one frame after the button is up.
TEST_F(InputTest, LeftButtonIsOneFinger) {
    Input::InjectPointer(PointerAction::Move, {5, 5});
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0) << "hovering is no touch";
    EXPECT_EQ(Input::MousePosition(), Vector2(5, 5));

    Input::InjectPointer(PointerAction::Down, {100, 200});
    Input::Sample();
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));
    ASSERT_EQ(Phases(), std::vector<TouchPhase>{P::Began});
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));

    Input::InjectPointer(PointerAction::Move, {110, 190});
    Input::Sample();
    EXPECT_FALSE(Input::GetMouseButtonDown(MouseButton::Left));
    ASSERT_EQ(Phases(), std::vector<TouchPhase>{P::Moved});
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));

    Input::InjectPointer(PointerAction::Up, {110, 190});
    Input::Sample();
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{P::Ended});
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// The right button stands for two fingers on a horizontal line through the cursor, each half a
// span away from it. Both shift by the cursor's own movement, (300, 440) minus (270, 480) = (30,
// -40), so their distance stays constant and the gesture is a pan rather than a pinch.
TEST_F(InputTest, RightDragMovesTwoFingersTogether) {
    const float half = Input::kTwoFingerHalfSpan * Screen::Density();
    Input::InjectPointer(PointerAction::Down, {270, 480}, MouseButton::Right);
    Input::Sample();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(270 - half, 480));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(270 + half, 480));

    // The move names no button; it applies to the drag already in progress.
    Input::InjectPointer(PointerAction::Move, {300, 440});
    Input::Sample();
    ASSERT_EQ(Phases(), (std::vector<TouchPhase>{P::Moved, P::Moved}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -40));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(30, -40));

    Input::InjectPointer(PointerAction::Up, {300, 440}, MouseButton::Right);
    Input::Sample();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{P::Ended, P::Ended}));
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// One wheel event plays out as a whole two-finger gesture over several frames: it begins around
// the cursor, spreads for positive notches or closes for negative ones, then ends by itself with
// no further input.
TEST_F(InputTest, WheelNotchIsAPinchAroundTheCursor) {
    struct Case {
        float notches;
        float travelPerFinger;  // signed, + apart
    };
    // A notch's travel scales with density, while the wind-up distance is added in plain pixels
    // and once per gesture, whatever the notch count. Two notches thus move a finger by the
    // wind-up plus 2 * notch, not by twice the one-notch total.
    const float notch = Input::kPinchNotchTravel * Screen::Density();
    for (const Case& c : {Case{1, Input::kPinchWindUpPixels + notch}, Case{-1, -(Input::kPinchWindUpPixels + notch)},
                          Case{2, Input::kPinchWindUpPixels + 2 * notch}}) {
        SCOPED_TRACE(c.notches);
        // The cases share one test body, so the fixture's reset does not run between them.
        Input::Reset();
        const Vector2 cursor(200, 300);
        Input::InjectWheel(c.notches, cursor);
        Input::Sample();
        EXPECT_EQ(Input::MouseScrollDelta(), c.notches);
        ASSERT_EQ(Phases(), (std::vector<TouchPhase>{P::Began, P::Began}));
        auto distance = [] { return (Input::GetTouch(1).position - Input::GetTouch(0).position).Magnitude(); };
        const float start = distance();
        // Each finger starts one radius from the cursor, hence twice the radius between them.
        EXPECT_FLOAT_EQ(start, 2 * Input::kPinchStartRadius * Screen::Density());

        float last = start;
        int moved = 0;
        // The limit of 40 frames keeps a pinch that never ends from hanging the test. The loop
        // normally stops on the frame that lists the fingers as Ended, and that frame stays
        // current for the checks below.
        for (int frame = 0; frame < 40 && Input::TouchCount() == 2 && Input::GetTouch(0).phase != P::Ended; ++frame) {
            Input::Sample();
            // Frames without movement are skipped, so last holds the distance at the final Moved
            // frame when the loop is done.
            if (Input::TouchCount() != 2 || Input::GetTouch(0).phase != P::Moved) continue;
            ++moved;
            EXPECT_EQ(Input::GetTouch(1).phase, P::Moved);
            // Symmetric about the cursor, so the pair's centre never moves.
            EXPECT_EQ((Input::GetTouch(0).position + Input::GetTouch(1).position) / 2, cursor);
            // The travel is handed out in capped steps; the small margin absorbs float rounding.
            EXPECT_LE(std::fabs(Input::GetTouch(0).deltaPosition.x), Input::kPinchStepPixels + 1e-3f);
            const float d = distance();
            // The distance must change in one direction in every moving frame, with no pause or
            // step back.
            EXPECT_TRUE(c.notches > 0 ? d > last : d < last) << "frame " << frame;
            last = d;
        }
        EXPECT_GE(moved, 3) << "a pinch moves over a few frames";
        // Both fingers travel the same amount in opposite directions, so the distance between them
        // changes by twice that.
        EXPECT_NEAR(last - start, 2 * c.travelPerFinger, 1e-3f);
        ASSERT_EQ(Phases(), (std::vector<TouchPhase>{P::Ended, P::Ended}));
        EXPECT_EQ(Input::MouseScrollDelta(), 0);
        Input::Sample();
        EXPECT_EQ(Input::TouchCount(), 0);
    }
}

// While the left button already holds a finger down, a wheel event must not add two more. Three
// samples are checked so that a pinch starting a little late would be noticed as well.
TEST_F(InputTest, WheelDuringADragIsNotAPinch) {
    Input::InjectPointer(PointerAction::Down, {100, 100});
    Input::Sample();
    Input::InjectWheel(1, {100, 100});
    for (int i = 0; i < 3; ++i) {
        Input::Sample();
        EXPECT_EQ(Input::TouchCount(), 1);
    }
}

// Escape doubles as the back key. A repeated press while the key is held leaves GetKey true but
// does not raise GetKeyDown again, and the release is reported for exactly one sampled frame.
TEST_F(InputTest, KeysAndTheBackKeyReportTheirFrames) {
    Input::InjectKey(KeyCode::Escape, true);
    Input::Sample();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::BackKeyReleased()) << "the back key reports its release, not its press";
    Input::InjectKey(KeyCode::Escape, true);  // auto-repeat
    Input::Sample();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKey(KeyCode::Escape, false);
    Input::Sample();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_TRUE(Input::BackKeyReleased());
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Input::Sample();
    EXPECT_FALSE(Input::BackKeyReleased());
}

// The query runs when IsTouchOverUI is called, not during Sample(): it is installed after the
// touches were sampled and still decides about them. Here y = 900 lies beyond the limit of 800 and
// y = 10 does not.
TEST_F(InputTest, OverUIComesFromTheInstalledQuery) {
    Input::InjectTouch(PointerAction::Down, 1, {10, 900});
    Input::InjectTouch(PointerAction::Down, 2, {10, 10});
    Input::Sample();
    EXPECT_FALSE(Input::IsTouchOverUI(Input::GetTouch(0))) << "no UI, no touch over it";
    Input::SetOverUIQuery([](int, Vector2 position) { return position.y > 800; });
    EXPECT_TRUE(Input::IsTouchOverUI(Input::GetTouch(0)));
    EXPECT_FALSE(Input::IsTouchOverUI(Input::GetTouch(1)));
}

// Input must take part in the common reset; otherwise touches and the frame count would carry over
// into the next engine started in the same process.
TEST_F(InputTest, ResetWithTheOtherSingletons) {
    Input::InjectTouch(PointerAction::Down, 1, {1, 1});
    Input::Sample();
    ASSERT_EQ(Input::TouchCount(), 1);
    Singletons::ResetAll();  // what an engine does when it shuts down
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::SampledFrames(), 0);
}

TEST(KeyCodeNames, RoundTrip) {
    for (KeyCode k : {KeyCode::Escape, KeyCode::A, KeyCode::Z, KeyCode::Alpha0, KeyCode::F1, KeyCode::F12,
                      KeyCode::LeftArrow, KeyCode::Space}) {
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
    }
    // Names are matched exactly: case counts, a leading zero is refused and numbers must be in
    // range. An unknown name gives KeyCode::None instead of an error.
    for (const char* bad : {"", "Esc", "a", "F0", "F13", "F01", "Alpha10"})
        EXPECT_EQ(KeyCodeFromName(bad), KeyCode::None) << bad;
}

// [SECTION] Input scripts

TEST_F(InputTest, ScriptPlaysThroughTheSamePathAtScreenFractions) {
    // Ten lines make eight entries, because the comment line and the blank line add none. A
    // pointer press may leave out its button, which then means left, and a comment may follow a
    // command.
    const char* text =
        "# a tap, a drag with the mouse, a pinch and a back press\n"
        "1 touch down 3 0.5 0.25\n"
        "2 touch up 3 0.5 0.25   # lifted\n"
        "4 pointer down 0 1\n"
        "4 pointer move 0.1 1\n"
        "5 pointer up left 0.1 1\n"
        "\n"
        "7 wheel -1 0.5 0.5\n"
        "8 key down Escape\n"
        "9 key up Escape\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, "demo.txt", script, error)) << error;
    ASSERT_EQ(script.Entries().size(), 8u);
    EXPECT_EQ(script.LastFrame(), 9);

    // Fractions are scaled by the screen size: 0.5 * 1000 and 0.25 * 2000 both give 500 for the
    // first touch.
    Screen::SetSize(1000, 2000);  // positions follow the screen the script plays on
    // From here each Sample() advances the script by one frame. SetUp has reset the count, so the
    // first call plays frame 1.
    Input::PlayScript(std::move(script));
    Input::Sample();  // frame 1
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(500, 500));
    Input::Sample();  // 2
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{P::Ended});
    Input::Sample();  // 3
    EXPECT_EQ(Input::TouchCount(), 0);
    // The touch is already at the moved position, 0.1 * 1000 = 100, in the frame where it first
    // appears.
    Input::Sample();  // 4: down and move in one frame
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 2000));
    Input::Sample();  // 5
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
    // This frame has no events, but it lets the lifted finger leave the list. The wheel in frame 7
    // then finds no drag in progress and starts its pinch.
    Input::Sample();  // 6
    Input::Sample();  // 7
    EXPECT_EQ(Input::MouseScrollDelta(), -1);
    EXPECT_EQ(Input::TouchCount(), 2);
    Input::Sample();  // 8
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Input::Sample();  // 9
    EXPECT_TRUE(Input::BackKeyReleased());
}

// The number in a message is the script line counted from 1, blank lines and comments included:
// the second case fails on its third line.
TEST(InputScriptErrors, NameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Frames may repeat but must not go backwards, and screenshot steps obey the same order as
    // input events. Screenshot names must be unique plain file names, without separators or parent
    // directories. In the backslash case the script holds one backslash and the message shows two,
    // since echoed text is escaped.
    const Case cases[] = {
        {"1 tuch down 0 0.5 0.5", "s.txt:1: unknown command 'tuch'"},
        {"\n# comment\n2 touch down 0 0.5", "s.txt:3: too few words; expected 'touch down|move|up <id> <x> <y>'"},
        {"1 touch down 0 0.5 0.5 0.5", "s.txt:1: too many words"},
        {"1 touch press 0 0.5 0.5", "s.txt:1: unknown action 'press'"},
        {"1 touch down -2 0.5 0.5", "s.txt:1: touch id '-2' is not a whole number >= 0"},
        {"1 touch down 0 1.5 0.5", "s.txt:1: x 1.5 is outside the screen"},
        {"1 pointer down 0.5 abc", "s.txt:1: y 'abc' is not a number"},
        {"1 pointer move left 0.5 0.5", "s.txt:1: too many words; expected 'pointer move <x> <y>'"},
        {"0 key down Escape", "s.txt:1: frame '0' is not a frame number"},
        {"x key down Escape", "s.txt:1: frame 'x' is not a frame number"},
        {"5 key down Escape\n4 key up Escape", "s.txt:2: frame 4 comes after frame 5"},
        {"1 key down Esc", "s.txt:1: unknown key 'Esc'"},
        {"1 key hold Escape", "s.txt:1: unknown action 'hold' (expected down or up)"},
        {"1 wheel 1", "s.txt:1: too few words; expected 'wheel <notches> <x> <y>'"},
        {"1 wheel many 0.5 0.5", "s.txt:1: notches 'many' is not a number"},
        {"7", "s.txt:1: a command must follow the frame number"},
        {"3 screenshot", "s.txt:1: expected 'screenshot <name>'"},
        {"3 screenshot ../home", "s.txt:1: screenshot name '../home' is not a plain file name"},
        {"3 screenshot ..", "s.txt:1: screenshot name '..' is not a plain file name"},
        {"3 screenshot a\\b", "s.txt:1: screenshot name 'a\\\\b' is not a plain file name"},
        {"3 screenshot home\n4 screenshot home", "s.txt:2: screenshot name 'home' is used twice"},
        {"5 screenshot home\n4 key up Escape", "s.txt:2: frame 4 comes after frame 5"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
        // A failed parse leaves no entries behind, even when earlier lines were valid, as in the
        // frame order cases.
        EXPECT_TRUE(script.Entries().empty());
    }
}

// Screenshot steps are the runner's, not input: they queue no event, keep
// their order and count towards the script's length.
TEST(InputScriptText, ScreenshotStepsAreKeptApartFromTheEvents) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse("2 touch down 0 0.5 0.5\n2 screenshot pressed\n3 touch up 0 0.5 0.5\n"
                                   "40 screenshot after-the-tap # the end\n",
                                   "s.txt", script, error))
        << error;
    // The four lines split evenly into two events and two screenshots, even where both kinds share
    // frame 2.
    ASSERT_EQ(script.Entries().size(), 2u);
    ASSERT_EQ(script.Screenshots().size(), 2u);
    EXPECT_EQ(script.Screenshots()[0].frame, 2);
    EXPECT_EQ(script.Screenshots()[0].name, "pressed");
    EXPECT_EQ(script.Screenshots()[1].name, "after-the-tap");
    // The last event is in frame 3, so the length comes from the final screenshot.
    EXPECT_EQ(script.LastFrame(), 40);
    InputScript json;
    // A screenshot can be written as an object or as a text line within the array, and a script
    // made of screenshots alone is valid.
    ASSERT_TRUE(InputScript::Parse(R"({"events": [{"frame": 4, "screenshot": "menu"}, "6 screenshot open"]})", "s.json",
                                   json, error))
        << error;
    ASSERT_EQ(json.Screenshots().size(), 2u);
    EXPECT_EQ(json.Screenshots()[1].frame, 6);
    EXPECT_TRUE(json.Entries().empty());
}

// The three bytes are the UTF-8 byte order mark. They must be dropped before the notation is
// chosen and the first word is read, or they would become part of the frame number. The JSON case
// is parsed under the name s.txt, so the content decides the notation, not the extension.
TEST(InputScriptText, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string text;
        size_t entries;
    } cases[] = {
        {"text form", bom + "3 key down Escape\n4 key up Escape\n", 2},
        {"comment first", bom + "# demo\n3 key down Escape\n", 1},
        {"JSON form", bom + R"({"events": [{"frame": 3, "key": "down", "name": "Escape"}]})", 1},
        {"only the mark", bom, 0},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(InputScript::Parse(c.text, "s.txt", script, error)) << c.name << ": " << error;
        ASSERT_EQ(script.Entries().size(), c.entries) << c.name;
        // A script with nothing but the mark parses successfully to no entries, so there is no
        // first one to look at.
        if (c.entries > 0) {
            EXPECT_EQ(script.Entries()[0].frame, 3) << c.name;
            EXPECT_EQ(script.Entries()[0].line, c.name == std::string("comment first") ? 2 : 1) << c.name;
        }
    }
    // After the mark the first line's own faults are named as usual.
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::Parse(bom + "x key down Escape", "s.txt", script, error));
    EXPECT_EQ(error.rfind("s.txt:1: frame 'x' is not a frame number", 0), 0u) << error;
}

// Messages quote script text, which may hold bytes that would disturb a terminal or a log. Control
// characters, malformed UTF-8 and direction overrides appear as \xNN per byte, while readable
// characters pass through. A backslash in the script is doubled, so the typed text \x41 cannot be
// mistaken for an escaped byte.
TEST(InputScriptErrors, EchoedTextIsEscapedButReadableTextIsKept) {
    struct Case {
        const char* name;
        // Held as std::string because one case contains a zero byte, which would end a C string
        // early. Some literals are split in two because a hex escape in C++ takes in all hex
        // digits that follow: the 2 after \xBF would otherwise join it.
        std::string text;
        std::string expected;   // the start of the message
    } cases[] = {
        {"terminal escape", "1 \x1b[2Jtouch down 0 0.5 0.5", "s.txt:1: unknown command '\\x1B[2Jtouch'"},
        {"control bytes as the frame", std::string("\x01\x02") + '\0' + " key down Escape", "s.txt:1: frame '\\x01\\x02\\x00'"},
        {"bytes that are not UTF-8", "1 key down \xFF\xFE\x80", "s.txt:1: unknown key '\\xFF\\xFE\\x80'"},
        {"truncated sequence", "1 key down Esc\xE2\x82", "s.txt:1: unknown key 'Esc\\xE2\\x82'"},
        {"C1 control and DEL", "1 key down \xC2\x9B\x7F", "s.txt:1: unknown key '\\xC2\\x9B\\x7F'"},
        {"a mark not at the start", "1 key down Escape\n\xEF\xBB\xBF" "2 key up Escape", "s.txt:2: frame '\\xEF\\xBB\\xBF2'"},
        {"direction override", "1 key down A\xE2\x80\xAE" "B", "s.txt:1: unknown key 'A\\xE2\\x80\\xAEB'"},
        {"a backslash cannot forge an escape", "1 key down \\x41", "s.txt:1: unknown key '\\\\x41'"},
        {"readable UTF-8 stays", "1 key down Café\xE2\x86\x91\xF0\x9F\x98\x80", "s.txt:1: unknown key 'Café↑😀'"},
        {"JSON string with a control", R"({"events": ["1 key down \u0007x"]})", "s.txt:1: unknown key '\\x07x'"},
        {"JSON word with a control", R"({"events": [{"frame": 1, "touch": "d\u001bwn", "id": 0, "at": [0.5, 0.5]}]})",
         "s.txt:1: unknown action 'd\\x1Bwn'"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", script, error)) << c.name;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": got " << error;
        // Read as unsigned char so that UTF-8 bytes from 0x80 up count as large values, not
        // negative ones, where plain char is signed. Line breaks fall below 0x20, so the message
        // must also stay on one line.
        for (unsigned char b : error) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << c.name << ": raw byte " << int(b);
    }
}

// A file that cannot be opened has no line to blame, so the message has to contain the path
// instead.
TEST(InputScriptErrors, MissingFileIsReported) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", script, error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos) << error;
}
