// SDL events to Input events: the window pumps SDL, this turns what it hands
// its listeners into Input::Queue calls. The only input code that sees SDL.
#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace kubrin {

namespace {

KeyCode FromSdlKey(SDL_Keycode k) {
    // SDL's codes for printable keys are their ASCII codes, as ours are.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;  // the platform back button where there is one
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

bool FromSdlButton(Uint8 b, MouseButton& out) {
    switch (b) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
    }
}

void Translate(const Window& window, const SDL_Event& sdl) {
    const float width = static_cast<float>(window.Width());
    const float height = static_cast<float>(window.Height());
    const float scale = window.PixelScale();
    // Window coordinates (top-left, points) to the centre of the pixel under
    // them, bottom-left origin.
    auto mouse = [&](int x, int y) {
        return Vector2((static_cast<float>(x) + 0.5f) * scale, height - (static_cast<float>(y) + 0.5f) * scale);
    };
    InputEvent e;
    switch (sdl.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        e.type = InputEvent::Type::Touch;
        e.action = sdl.type == SDL_FINGERDOWN ? PointerAction::Down
                   : sdl.type == SDL_FINGERUP ? PointerAction::Up
                                              : PointerAction::Move;
        e.id = static_cast<int64_t>(sdl.tfinger.fingerId);
        e.position = {sdl.tfinger.x * width, (1.0f - sdl.tfinger.y) * height};
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also reports touches as a mouse; those arrive as fingers already.
        if (sdl.button.which == SDL_TOUCH_MOUSEID || !FromSdlButton(sdl.button.button, e.button)) return;
        e.type = InputEvent::Type::Pointer;
        e.action = sdl.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up;
        e.position = mouse(sdl.button.x, sdl.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (sdl.motion.which == SDL_TOUCH_MOUSEID) return;
        e.type = InputEvent::Type::Pointer;
        e.action = PointerAction::Move;
        e.position = mouse(sdl.motion.x, sdl.motion.y);
        break;
    case SDL_MOUSEWHEEL: {
        if (sdl.wheel.which == SDL_TOUCH_MOUSEID) return;
        e.type = InputEvent::Type::Wheel;
        const float flip = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        e.wheel = sdl.wheel.preciseY * flip;
        e.position = mouse(sdl.wheel.mouseX, sdl.wheel.mouseY);
        if (e.wheel == 0) return;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (sdl.key.repeat) return;
        e.type = InputEvent::Type::Key;
        e.key = FromSdlKey(sdl.key.keysym.sym);
        e.down = sdl.type == SDL_KEYDOWN;
        if (e.key == KeyCode::None) return;
        break;
    case SDL_WINDOWEVENT:
        if (sdl.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
        e.type = InputEvent::Type::FocusLost;
        break;
    case SDL_APP_WILLENTERBACKGROUND: e.type = InputEvent::Type::FocusLost; break;
    default: return;
    }
    Input::Queue(e);
}

}  // namespace

// The listener belongs to the window and goes with it.
void Input::Connect(Window& window) {
    Window* w = &window;
    window.AddEventListener([w](const void* event) { Translate(*w, *static_cast<const SDL_Event*>(event)); });
}

}  // namespace kubrin
