#pragma once
// Window: where frames are drawn. Either an SDL2 window with an OpenGL ES 3.0
// context, or the same GL running headless through EGL on Mesa's surfaceless
// platform, drawing into an offscreen framebuffer. Headless is chosen when
// forced, when there is no display ($DISPLAY and $WAYLAND_DISPLAY empty) or
// when the window cannot be made.
//
//   auto window = Window::Create(options, &error);   // makes its context current
//   while (window->PumpEvents()) { ...draw into window->DefaultFramebuffer()...; window->Present(); }
//   window->ReadPixels(rgba, w, h);                   // the frame just drawn, bottom row first
//
// Screen::Width/Height follow the drawable size (high-DPI pixels); the
// density follows the short side / 360 unless options.density is set.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kubrin {

struct WindowOptions {
    int width = 540;             // drawable pixels (window points on a high-DPI screen may differ)
    int height = 960;
    bool headless = false;       // force the offscreen path
    float density = 0.0f;        // 0: the short side / 360
    std::string title = "Kubrin";
    bool vsync = true;
};

class Window {
public:
    // nullptr (and `error` filled) only when neither a window nor a headless
    // device could be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    static Window* Current();   // the window whose context is current, or nullptr

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsHeadless() const;
    int Width() const;    // drawable pixels
    int Height() const;
    float PixelScale() const;   // drawable pixels per SDL window coordinate (1 headless)

    // Polls SDL events (window size, close) and hands every event to the
    // listeners; false once closing was requested. Headless: only the flag.
    bool PumpEvents();
    void RequestClose();
    void Present();   // swaps (window) or finishes the frame (headless)

    // Headless only: a new offscreen size. The window path follows the user.
    bool SetSize(int width, int height);

    // The framebuffer that stands for the screen (0 for a window).
    uint32_t DefaultFramebuffer() const;
    // Reads the screen framebuffer as RGBA, bottom row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // Raw SDL events, as `const SDL_Event*` (only engine .cpp files that
    // include SDL look inside). Returns an id for RemoveEventListener.
    using EventListener = std::function<void(const void* sdlEvent)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

    // Called with true when the window is minimised (the app goes to the
    // background) and with false when it comes back: the desktop's stand-in
    // for a phone's pause and resume.
    void SetPauseListener(std::function<void(bool paused)> listener);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace kubrin
