/*
 * Collects input events as they arrive and turns them once per frame into touches, mouse buttons
 * and keys. Queue and the Inject functions only append; Sample applies the queue in order,
 * advances the wheel pinch and builds the touch list, and the getters read what it left until the
 * next Sample. Left and right mouse drags and the wheel become synthetic fingers that share one
 * list with the real ones. The whole state is one static object reached through S(), which
 * registers itself for a reset at engine shutdown.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/input/InputScript.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Singletons.h"

namespace kubrin {

namespace {

constexpr int kKeySlots = 512;

// Where a listed finger comes from.
enum class Source { Real, Mouse, TwoFinger, Pinch };

// A finger outlives its release, because its start and its end each need a frame. A down and up
// within one sample is listed as Began in that frame, as Ended in the next, and erased at the
// sample after.
struct Finger {
    int fingerId = 0;
    Source source = Source::Real;
    int64_t sourceId = 0;  // the real finger id, or the lane (0 left, 1 right) of a synthetic pair
    Vector2 position;      // latest reported by events
    Vector2 listed;        // position in the previous frame's list
    bool began = false;    // listed at least once
    bool lifted = false;
    bool canceled = false;
    bool finished = false; // listed as Ended or Canceled: dropped at the next sample
    bool Live() const { return !lifted && !canceled; }
};

// The wheel pinch: two fingers left and right of a centre, moving apart
// (zoom in) or together.
struct Pinch {
    bool active = false;
    Vector2 center;
    float radius = 0;     // pixels
    float remaining = 0;  // signed pixels still to travel per finger, + apart
    // Wheel notches not yet turned into travel; they can add up over several frames while an
    // earlier pinch is still leaving the list.
    float pendingNotches = 0;
    Vector2 pendingCenter;
};

struct State {
    std::vector<InputEvent> queue;
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    Vector2 mouse;
    bool buttons[3] = {}, buttonsDown[3] = {}, buttonsUp[3] = {};
    float scroll = 0;
    std::bitset<kKeySlots> keys, keysDown, keysUp;
    Pinch pinch;
    Input::OverUIQuery overUI;
    std::optional<InputScript> script;
    int frames = 0;
    bool registered = false;  // with Singletons, so an engine's shutdown resets us too
};

// Registers on first use and again after a Reset, which clears the registered flag along with
// everything else.
State& S() {
    static State state;
    if (!state.registered) {
        state.registered = true;
        Singletons::Register(&state, [] { Input::Reset(); });
    }
    return state;
}

float Density() {
    const float d = Screen::Density();
    return d > 0 ? d : 1.0f;
}

// Takes the lowest id no listed finger has. Lifted fingers keep theirs until erased, so with ids 0
// and 2 in the list the next finger gets 1, and an Ended touch does not share its id with a new
// one.
int FreeFingerId(const State& s) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const Finger& f : s.fingers) used |= f.fingerId == id;
        if (!used) return id;
    }
}

Finger& AddFinger(State& s, Source source, int64_t sourceId, Vector2 position) {
    Finger f;
    f.fingerId = FreeFingerId(s);
    f.source = source;
    f.sourceId = sourceId;
    f.position = position;
    f.listed = position;
    s.fingers.push_back(f);
    return s.fingers.back();
}

// Skips fingers already lifted or cancelled, so a second press of the same source within one
// sample gets a finger of its own instead of reviving the old one.
Finger* FindLive(State& s, Source source, int64_t sourceId) {
    for (Finger& f : s.fingers)
        if (f.source == source && f.sourceId == sourceId && f.Live()) return &f;
    return nullptr;
}

// Only marks the finger; BuildTouches reports the end and a later Sample erases it. Without a
// position the last known one stands.
void Lift(State& s, Source source, int64_t sourceId, std::optional<Vector2> position, bool cancel) {
    if (Finger* f = FindLive(s, source, sourceId)) {
        if (position) f->position = *position;
        (cancel ? f->canceled : f->lifted) = true;
    }
}

Vector2 TwoFingerOffset() { return {Input::kTwoFingerHalfSpan * Density(), 0}; }

// Accepts codes 1 to 511. The slot is written even when rejected, so callers must check the result
// before using it as an index.
bool KeySlot(KeyCode key, int& slot) {
    slot = static_cast<int>(key);
    return slot > 0 && slot < kKeySlots;
}

void ApplyPointer(State& s, const InputEvent& e) {
    s.mouse = e.position;
    const int b = static_cast<int>(e.button);
    const bool validButton = b >= 0 && b < 3;
    switch (e.action) {
    case PointerAction::Down:
        // A repeated down for a held button is dropped; otherwise it would add a second mouse
        // finger that a single release could not end.
        if (!validButton || s.buttons[b]) break;
        s.buttons[b] = s.buttonsDown[b] = true;
        if (e.button == MouseButton::Left) AddFinger(s, Source::Mouse, 0, e.position);
        if (e.button == MouseButton::Right) {
            AddFinger(s, Source::TwoFinger, 0, e.position - TwoFingerOffset());
            AddFinger(s, Source::TwoFinger, 1, e.position + TwoFingerOffset());
        }
        break;
    case PointerAction::Move:
        if (Finger* f = FindLive(s, Source::Mouse, 0)) f->position = e.position;
        if (Finger* f = FindLive(s, Source::TwoFinger, 0)) f->position = e.position - TwoFingerOffset();
        if (Finger* f = FindLive(s, Source::TwoFinger, 1)) f->position = e.position + TwoFingerOffset();
        break;
    case PointerAction::Up:
    case PointerAction::Cancel: {
        // An up without a held button does nothing, as happens when focus was lost mid-press and
        // the button is let go afterwards.
        if (!validButton || !s.buttons[b]) break;
        s.buttons[b] = false;
        // A click that starts and ends in one sample leaves the button not held, but with both its
        // down and up flags set.
        s.buttonsUp[b] = true;
        const bool cancel = e.action == PointerAction::Cancel;
        if (e.button == MouseButton::Left) Lift(s, Source::Mouse, 0, e.position, cancel);
        if (e.button == MouseButton::Right) {
            Lift(s, Source::TwoFinger, 0, e.position - TwoFingerOffset(), cancel);
            Lift(s, Source::TwoFinger, 1, e.position + TwoFingerOffset(), cancel);
        }
        break;
    }
    }
}

void ApplyTouch(State& s, const InputEvent& e) {
    Finger* f = FindLive(s, Source::Real, e.id);
    switch (e.action) {
    case PointerAction::Down:
        if (f)
            f->position = e.position;  // a repeated down is a move
        else
            AddFinger(s, Source::Real, e.id, e.position);
        break;
    case PointerAction::Move:
        if (f) f->position = e.position;
        break;
    case PointerAction::Up: Lift(s, Source::Real, e.id, e.position, false); break;
    case PointerAction::Cancel: Lift(s, Source::Real, e.id, std::nullopt, true); break;
    }
}

void ApplyFocusLost(State& s) {
    // Nothing is held any more, but nothing was released on purpose either:
    // fingers are cancelled, buttons and keys let go without an up event.
    for (Finger& f : s.fingers)
        if (f.Live()) f.canceled = true;
    for (bool& b : s.buttons) b = false;
    s.keys.reset();
    s.pinch.active = false;
    s.pinch.pendingNotches = 0;
}

void Apply(State& s, const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Touch: ApplyTouch(s, e); break;
    case InputEvent::Type::Pointer: ApplyPointer(s, e); break;
    case InputEvent::Type::Wheel:
        s.scroll += e.wheel;
        // The centre comes from the first notch of a batch, so the pinch stays where the scrolling
        // began even if the pointer drifts.
        if (s.pinch.pendingNotches == 0) s.pinch.pendingCenter = e.position;
        s.pinch.pendingNotches += e.wheel;
        break;
    case InputEvent::Type::Key: {
        int slot;
        if (!KeySlot(e.key, slot)) break;
        // Repeated downs for a held key change nothing, so GetKeyDown is true just in the frame of
        // the first.
        if (e.down && !s.keys[slot]) {
            s.keys[slot] = true;
            s.keysDown[slot] = true;
        } else if (!e.down && s.keys[slot]) {
            s.keys[slot] = false;
            s.keysUp[slot] = true;
        }
        break;
    }
    case InputEvent::Type::FocusLost: ApplyFocusLost(s); break;
    }
}

// One frame of the wheel pinch: start one when notches wait and nothing else
// touches the screen, move its fingers, lift them once the travel is done.
void StepPinch(State& s) {
    Pinch& p = s.pinch;
    const float notchPixels = Input::kPinchNotchTravel * Density();
    if (!p.active) {
        if (p.pendingNotches == 0) return;
        // A pinch beside other fingers would garble their gesture; the
        // previous pinch must also be gone before the next one begins.
        const bool busy = std::any_of(s.fingers.begin(), s.fingers.end(), [](const Finger& f) { return !f.finished; });
        if (busy) {
            // Next to a real or mouse finger the notches are thrown away; when only old pinch
            // fingers are still listed, they wait for a later frame.
            if (std::any_of(s.fingers.begin(), s.fingers.end(),
                            [](const Finger& f) { return f.source != Source::Pinch && !f.finished; }))
                p.pendingNotches = 0;
            return;
        }
        p.active = true;
        p.center = p.pendingCenter;
        p.radius = Input::kPinchStartRadius * Density();
        const float sign = p.pendingNotches > 0 ? 1.0f : -1.0f;
        // The wind-up adds travel in the scroll direction on top of the notches. Were it 8 pixels
        // and a notch 20, two notches inward would give -8 - 40 = -48.
        p.remaining = sign * Input::kPinchWindUpPixels + p.pendingNotches * notchPixels;
        p.pendingNotches = 0;
        AddFinger(s, Source::Pinch, 0, p.center - Vector2(p.radius, 0));
        AddFinger(s, Source::Pinch, 1, p.center + Vector2(p.radius, 0));
        // Movement waits for the next frame: the first listing is Began with a zero delta, which
        // would swallow a step taken now.
        return;
    }
    // Notches arriving during a pinch extend it, or with the opposite sign shorten or reverse it,
    // instead of starting another.
    p.remaining += p.pendingNotches * notchPixels;
    p.pendingNotches = 0;
    Finger* left = FindLive(s, Source::Pinch, 0);
    Finger* right = FindLive(s, Source::Pinch, 1);
    if (!left || !right) {  // cancelled meanwhile
        p.active = false;
        return;
    }
    // The exact comparison works because the last step equals what remains, so the subtraction
    // leaves zero. With a step limit of 10, 25 pixels go as 10, 10 and 5, and the fingers lift in
    // the frame after.
    if (p.remaining == 0) {
        Lift(s, Source::Pinch, 0, std::nullopt, false);
        Lift(s, Source::Pinch, 1, std::nullopt, false);
        p.active = false;
        return;
    }
    const float step = std::clamp(p.remaining, -Input::kPinchStepPixels, Input::kPinchStepPixels);
    const float minRadius = Input::kPinchMinRadius * Density();
    const float radius = std::max(p.radius + step, minRadius);
    // At the smallest radius the leftover inward travel is dropped; otherwise the fingers would
    // stand still there until it was used up.
    p.remaining = radius == minRadius ? 0.0f : p.remaining - step;
    p.radius = radius;
    left->position = p.center - Vector2(radius, 0);
    right->position = p.center + Vector2(radius, 0);
}

void BuildTouches(State& s) {
    s.touches.clear();
    for (Finger& f : s.fingers) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        // Measured from the last listing, so several moves in one frame merge: x going from 100 to
        // 104 to 110 gives a delta of 10.
        t.deltaPosition = f.position - f.listed;
        t.wheelPinch = f.source == Source::Pinch;
        // Tested first, so a new finger is listed as Began even if it was already lifted or
        // cancelled; its end follows in the next frame.
        if (!f.began) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = {0, 0};
            f.began = true;
        } else if (f.canceled) {
            t.phase = TouchPhase::Canceled;
            f.finished = true;
        } else if (f.lifted) {
            t.phase = TouchPhase::Ended;
            f.finished = true;
        } else {
            const bool moved = f.position.x != f.listed.x || f.position.y != f.listed.y;
            t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.listed = f.position;
        s.touches.push_back(t);
    }
}

}  // namespace

// [SECTION] Touches

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

// The reference points into the list that the next Sample clears, so copy the touch to keep it
// longer.
const Touch& Input::GetTouch(int index) {
    const State& s = S();
    if (index < 0 || index >= static_cast<int>(s.touches.size()))
        throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " outside the " +
                                std::to_string(s.touches.size()) + " touches of this frame");
    return s.touches[static_cast<size_t>(index)];
}

std::span<const Touch> Input::Touches() { return S().touches; }

bool Input::IsTouchOverUI(const Touch& touch) {
    // Wheel pinch fingers count as off the UI without asking the query; so do all touches while no
    // query is set.
    if (touch.wheelPinch) return false;
    const State& s = S();
    return s.overUI ? s.overUI(touch.fingerId, touch.position) : false;
}

void Input::SetOverUIQuery(OverUIQuery query) { S().overUI = std::move(query); }

// [SECTION] Pointer and keys

Vector2 Input::MousePosition() { return S().mouse; }

bool Input::GetMouseButton(MouseButton button) {
    const int b = static_cast<int>(button);
    return b >= 0 && b < 3 && S().buttons[b];
}
bool Input::GetMouseButtonDown(MouseButton button) {
    const int b = static_cast<int>(button);
    return b >= 0 && b < 3 && S().buttonsDown[b];
}
bool Input::GetMouseButtonUp(MouseButton button) {
    const int b = static_cast<int>(button);
    return b >= 0 && b < 3 && S().buttonsUp[b];
}
float Input::MouseScrollDelta() { return S().scroll; }

bool Input::GetKey(KeyCode key) {
    int slot;
    return KeySlot(key, slot) && S().keys[slot];
}
bool Input::GetKeyDown(KeyCode key) {
    int slot;
    return KeySlot(key, slot) && S().keysDown[slot];
}
bool Input::GetKeyUp(KeyCode key) {
    int slot;
    return KeySlot(key, slot) && S().keysUp[slot];
}

// [SECTION] Feeding

void Input::Queue(const InputEvent& event) { S().queue.push_back(event); }

void Input::InjectTouch(PointerAction action, int64_t id, Vector2 position) {
    InputEvent e;
    e.type = InputEvent::Type::Touch;
    e.action = action;
    e.id = id;
    e.position = position;
    Queue(e);
}

void Input::InjectPointer(PointerAction action, Vector2 position, MouseButton button) {
    InputEvent e;
    e.type = InputEvent::Type::Pointer;
    e.action = action;
    e.button = button;
    e.position = position;
    Queue(e);
}

void Input::InjectWheel(float notches, Vector2 position) {
    InputEvent e;
    e.type = InputEvent::Type::Wheel;
    e.wheel = notches;
    e.position = position;
    Queue(e);
}

void Input::InjectKey(KeyCode key, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = key;
    e.down = down;
    Queue(e);
}

void Input::PlayScript(InputScript script) { S().script = std::move(script); }

void Input::Sample() {
    State& s = S();
    ++s.frames;
    // Runs before the queue is swapped out, so events the script queues here are applied in this
    // same frame.
    if (s.script) s.script->QueueUpTo(s.frames);

    // Fingers listed as Ended or Canceled last frame go before new events are applied, which frees
    // their ids for fingers that come down now.
    std::erase_if(s.fingers, [](const Finger& f) { return f.finished; });
    for (int b = 0; b < 3; ++b) s.buttonsDown[b] = s.buttonsUp[b] = false;
    s.keysDown.reset();
    s.keysUp.reset();
    s.scroll = 0;

    // Events queued by a handler while we apply them wait for the next frame.
    std::vector<InputEvent> events;
    events.swap(s.queue);
    for (const InputEvent& e : events) Apply(s, e);
    // The pinch must follow the events, to see whether this frame's fingers keep the screen busy,
    // and precede BuildTouches, so that its own fingers are listed now.
    StepPinch(s);
    BuildTouches(s);
}

int Input::SampledFrames() { return S().frames; }

// Drops everything, including queued events, the script, the UI query and the frame count.
void Input::Reset() { S() = State{}; }

// Connect lives in InputSdl.cpp, next to the SDL event translation.

// [SECTION] Key names

namespace {

struct KeyName {
    const char* name;
    KeyCode code;
};

constexpr KeyName kNamedKeys[] = {
    {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
    {"Return", KeyCode::Return},       {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},         {"Delete", KeyCode::Delete},
    {"UpArrow", KeyCode::UpArrow},     {"DownArrow", KeyCode::DownArrow},
    {"RightArrow", KeyCode::RightArrow}, {"LeftArrow", KeyCode::LeftArrow},
    {"LeftShift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl}, {"RightControl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},     {"RightAlt", KeyCode::RightAlt},
};

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    for (const KeyName& k : kNamedKeys)
        if (name == k.name) return k.code;
    // Letter codes are lowercase ASCII, so "A" becomes 'a'. Names are case-sensitive: "a" gives
    // None.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<KeyCode>(name[0] - 'A' + 'a');
    if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9')
        return static_cast<KeyCode>(name[5]);
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return KeyCode::None;
            n = n * 10 + (c - '0');
        }
        // Relies on F1 to F12 having consecutive codes: F5 is F1 + 4. F0, F13 and a leading zero
        // such as F05 give None; a plain "F" was already taken as the letter above.
        if (n >= 1 && n <= 12 && !(name.size() > 2 && name[1] == '0'))
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    return KeyCode::None;
}

// The reverse of KeyCodeFromName. The strings are static, so callers may keep the pointer; a key
// without a name gives an empty string.
const char* KeyCodeName(KeyCode key) {
    for (const KeyName& k : kNamedKeys)
        if (k.code == key) return k.name;
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kDigits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                          "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    static const char* const kFunctions[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    const int c = static_cast<int>(key);
    if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    const int f = c - static_cast<int>(KeyCode::F1);
    if (f >= 0 && f < 12) return kFunctions[f];
    return "";
}

}  // namespace kubrin
