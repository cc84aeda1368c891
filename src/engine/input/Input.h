#pragma once
// Input: the touches, pointer, wheel and keys of one frame.
//
// Events from the window (and from tests and input scripts, by the same road)
// are queued as they arrive; Input::Sample(), called once per frame where the
// frame loop samples input, turns them into that frame's state.
//
//   [SECTION] Touches
//   Input::TouchCount() / GetTouch(i) / Touches()   this frame's touches, in the order they began
//   Input::IsTouchOverUI(touch)                     asks the UI event system (SetOverUIQuery);
//                                                   false for the wheel's pinch (Touch::wheelPinch)
//   [SECTION] Pointer and keys
//   Input::MousePosition(), GetMouseButton(b), GetMouseButtonDown(b), GetMouseButtonUp(b)
//   Input::MouseScrollDelta()                       wheel notches this frame (+ away from the user)
//   Input::GetKey(k), GetKeyDown(k), GetKeyUp(k), BackKeyReleased()
//   [SECTION] Feeding
//   Input::Queue(event)                             the window's SDL adapter, tests, scripts
//   Input::InjectTouch / InjectPointer / InjectWheel / InjectKey   shorthands for tests
//   Input::Sample()                                 once per frame
//   Input::Reset()                                  forget everything (tests)
//
// Touch rules: a touch is Began in the first frame it is listed, then Moved or
// Stationary, and Ended (or Canceled) in the frame it lifts; that frame still
// lists it and the count drops one frame later. A touch that goes down and up
// between two samples is still listed as Began, then Ended in the next frame.
//
// Desktop fingers: the left mouse button is one finger; the right button drags
// two fingers side by side (a two-finger move); each wheel notch spreads or
// closes two fingers around the cursor over a few frames (a pinch), marked
// Touch::wheelPinch so that the UI leaves them alone. Positions
// are pixels with the origin at the bottom left, y up.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kubrin {

class Window;
class InputScript;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;        // small and stable while the touch lasts; freed ids are reused
    Vector2 position;        // pixels, origin bottom-left
    Vector2 deltaPosition;   // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    // A finger of the wheel's pinch. The wheel is a zoom of the 3D view
    // wherever the cursor is, so these fingers never press the UI and are
    // never over it, even when one lands on a button.
    bool wheelPinch = false;
};

// Key codes; the printable ones are their lower-case ASCII code.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift = 304, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
};
// "Escape", "A", "Alpha1", "F5", ... to a code; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);   // "" for codes without a name

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };
enum class PointerAction { Down, Move, Up, Cancel };

// One raw event, as the window or an injector reports it.
struct InputEvent {
    enum class Type {
        Touch,    // a real finger: id, action, position
        Pointer,  // the mouse: action (Down/Up with a button, Move), position
        Wheel,    // notches (+ away from the user) at position
        Key,      // key, down
        FocusLost // every finger is cancelled and every key and button released
    };
    Type type = Type::Pointer;
    PointerAction action = PointerAction::Move;
    int64_t id = 0;                    // source finger id (Touch)
    MouseButton button = MouseButton::Left;
    Vector2 position;                  // pixels, origin bottom-left
    float wheel = 0;                   // notches
    KeyCode key = KeyCode::None;
    bool down = false;                 // Key
};

class Input {
public:
    // [SECTION] Touches
    static int TouchCount();
    // Throws std::out_of_range outside 0 .. TouchCount() - 1.
    static const Touch& GetTouch(int index);
    static std::span<const Touch> Touches();
    // Whether the touch is over a user-interface element; the UI event system
    // installs the query, without one the answer is false. Never for a
    // finger of the wheel's pinch.
    static bool IsTouchOverUI(const Touch& touch);
    using OverUIQuery = std::function<bool(int fingerId, Vector2 position)>;
    static void SetOverUIQuery(OverUIQuery query);

    // [SECTION] Pointer and keys
    static Vector2 MousePosition();
    static bool GetMouseButton(MouseButton button);      // held
    static bool GetMouseButtonDown(MouseButton button);  // pressed this frame
    static bool GetMouseButtonUp(MouseButton button);    // released this frame
    static float MouseScrollDelta();                     // notches this frame
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // The back key (Escape on the desktop), in the frame it is released.
    static bool BackKeyReleased() { return GetKeyUp(KeyCode::Escape); }

    // [SECTION] Feeding
    static void Queue(const InputEvent& event);
    static void InjectTouch(PointerAction action, int64_t id, Vector2 position);
    static void InjectPointer(PointerAction action, Vector2 position, MouseButton button = MouseButton::Left);
    static void InjectWheel(float notches, Vector2 position);
    static void InjectKey(KeyCode key, bool down);
    // Feeds the window's SDL events (touch, mouse, wheel, keys, focus) into
    // the queue for as long as the window lives. Call once per window: each
    // call adds a listener.
    static void Connect(Window& window);
    // Plays a script (see InputScript.h): each Sample first queues the
    // script's events for its frame number, so scripted and real events take
    // the same road.
    static void PlayScript(InputScript script);

    // Turns the queued events into this frame's state. Once per frame.
    static void Sample();
    static int SampledFrames();   // calls to Sample since the last Reset (the frame number)
    // Also stops a script; the window stays connected. Registered with
    // Singletons, so an engine's shutdown resets input as well.
    static void Reset();

    // Desktop finger layout, in density units (Screen::Density pixels each).
    static constexpr float kTwoFingerHalfSpan = 30.0f;  // right-button drag: fingers at cursor -/+ this
    static constexpr float kPinchStartRadius = 90.0f;   // wheel pinch: fingers start this far left and right of the cursor
    static constexpr float kPinchMinRadius = 8.0f;      // and never come closer than this
    static constexpr float kPinchNotchTravel = 15.0f;   // each finger moves this far per notch
    // Fingers move at most kPinchStepPixels per frame. A pinch opens with
    // three such steps beyond its notches, so that a gesture reader with the
    // usual 24-pixel slop has recognised the pinch before the notches' travel.
    static constexpr float kPinchStepPixels = 13.0f;
    static constexpr float kPinchWindUpPixels = 3 * kPinchStepPixels;
};

}  // namespace kubrin
