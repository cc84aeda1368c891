/*
 * Creates the place frames are drawn and runs its event loop. Create first tries an SDL window
 * with an OpenGL ES context, then an EGL context that draws into an offscreen framebuffer, and
 * keeps the outcome in Impl, whose headless flag steers the other methods. Both paths report their
 * size to Screen. PumpEvents updates the window's state before it passes events to listeners, and
 * teardown runs through Impl's destructor, which needs the GL context until its objects are
 * released.
 */
#include "engine/platform/Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "engine/platform/Screen.h"
#include "engine/render/GlDevice.h"
#include "engine/render/GpuResource.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Window";
Window* sCurrent = nullptr;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// eglGetError reports on the latest EGL call and resets the code, so this must run straight after
// the failing call and only once for it.
std::string EglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

// The surfaceless display, initialised once per process. It is never
// terminated: EGL hands out the same display every time anyway, and unloading
// the driver at each device's end would only cost start-up time again.
EGLDisplay SharedEglDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    // A failed attempt is remembered as well, so later calls return the same message without
    // trying the driver again.
    static std::string failure;
    if (display != EGL_NO_DISPLAY) return display;
    if (!failure.empty()) {
        error = failure;
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getPlatformDisplay
                       ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : EGL_NO_DISPLAY;
    if (d == EGL_NO_DISPLAY) {
        error = failure = "EGL: no surfaceless Mesa display (is libegl-mesa0 installed?)";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        error = failure = EglErrorText("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    display = d;
    return display;
}

}  // namespace

// [SECTION] Implementation state

struct Window::Impl {
    bool headless = false;
    int width = 0;
    int height = 0;
    float pixelScale = 1.0f;
    float density = 0.0f;
    bool closeRequested = false;
    bool paused = false;                          // minimised / in the background
    std::function<void(bool)> pauseListener;

    // Reports only real changes: SDL may send RESTORED without a MINIMIZED.
    void SetPaused(bool value) {
        if (paused == value) return;
        paused = value;
        if (pauseListener) pauseListener(value);
    }
    std::string renderer;
    // SDL
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    // EGL
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    uint32_t fbo = 0, color = 0, depth = 0;   // the offscreen screen
    // Listeners
    std::vector<std::pair<int, EventListener>> listeners;
    int nextListener = 1;

    // Also runs for an Impl whose creation stopped halfway, which is why Destroy tests the handles
    // before releasing them.
    ~Impl() { Destroy(); }

    void ReportSize() {
        Screen::SetSize(width, height);
        // A density of 0 clears any override, so Screen goes back to deriving it from the short
        // side.
        Screen::SetDensityOverride(density);
    }

    bool CreateSdl(const WindowOptions& o, std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("SDL_Init: ") + SDL_GetError();
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Single-sampled: the renderer antialiases in its own framebuffer and
        // resolves into this one, which keeps the screen readable.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
        if (!window) {
            error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return false;
        }
        glContext = SDL_GL_CreateContext(window);
        if (!glContext) {
            error = std::string("SDL_GL_CreateContext (OpenGL ES 3.0): ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, glContext);
        // The swap interval applies to the current context, so this has to follow
        // SDL_GL_MakeCurrent.
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        // On a high-DPI screen the window was asked for in points; scale it so
        // the drawable has the requested pixel size.
        int dw = 0, dh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        SDL_GetWindowSize(window, &ww, &wh);
        // For a 540 x 960 request on a 2x screen the drawable starts at 1080 x 1920, s is 2, and
        // the window shrinks to 270 x 480 points, which makes the drawable 540 x 960.
        if (ww > 0 && dw > ww) {
            const float s = float(dw) / float(ww);
            SDL_SetWindowSize(window, int(o.width / s), int(o.height / s));
        }
        UpdateSdlSize();
        return true;
    }

    void UpdateSdlSize() {
        int dw = 0, dh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        SDL_GetWindowSize(window, &ww, &wh);
        width = dw;
        height = dh;
        // A 540 point window with a 1080 pixel drawable gives 2; a zero width falls back to 1 and
        // avoids the division.
        pixelScale = ww > 0 ? float(dw) / float(ww) : 1.0f;
        ReportSize();
    }

    bool CreateEgl(const WindowOptions& o, std::string& error) {
        display = SharedEglDisplay(error);
        if (display == EGL_NO_DISPLAY) return false;
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = EglErrorText("eglBindAPI");
            return false;
        }
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig can succeed and still match nothing, so the count is tested too.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)
            config = EGL_NO_CONFIG_KHR;   // surfaceless rendering needs no config
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        eglContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (eglContext == EGL_NO_CONTEXT) {
            error = EglErrorText("eglCreateContext (OpenGL ES 3.0)");
            return false;
        }
        // Without a surface there is no default framebuffer to draw into, so MakeOffscreen
        // supplies one; its GL calls need this context to be current first.
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
            error = EglErrorText("eglMakeCurrent (surfaceless)");
            return false;
        }
        return MakeOffscreen(o.width, o.height, error);
    }

    // Used for the first size and for each later one. The objects are made once and only their
    // storage is replaced, so the id from DefaultFramebuffer stays valid across a resize. Size
    // fields and Screen change only after the framebuffer proves complete.
    bool MakeOffscreen(int w, int h, std::string& error) {
        using GlDevice::Attachment, GlDevice::RenderbufferFormat;
        if (!fbo) {
            fbo = GlDevice::Create(GpuObjectKind::Framebuffer);
            color = GlDevice::Create(GpuObjectKind::Renderbuffer);
            depth = GlDevice::Create(GpuObjectKind::Renderbuffer);
        }
        GlDevice::RenderbufferStorage(color, RenderbufferFormat::RGBA8, w, h);
        GlDevice::RenderbufferStorage(depth, RenderbufferFormat::Depth24Stencil8, w, h);
        GlDevice::BindFramebuffer(GlDevice::FramebufferTarget::Both, fbo);
        GlDevice::AttachRenderbuffer(Attachment::Color0, color);
        GlDevice::AttachRenderbuffer(Attachment::DepthStencil, depth);
        uint32_t status = 0;
        if (!GlDevice::FramebufferComplete(&status)) {
            error = "offscreen framebuffer incomplete (status " + std::to_string(status) + ")";
            return false;
        }
        width = w;
        height = h;
        pixelScale = 1.0f;
        ReportSize();
        return true;
    }

    // Releases GPU objects while the GL context still exists, then the context, then the window,
    // then SDL's subsystems. The context and window handles are reset on the way, so a second call
    // finds neither left to release.
    void Destroy() {
        if (glContext || eglContext != EGL_NO_CONTEXT) GpuResource::EndContext();
        if (eglContext != EGL_NO_CONTEXT) {
            if (fbo) {
                GlDevice::Delete(GpuObjectKind::Framebuffer, fbo);
                GlDevice::Delete(GpuObjectKind::Renderbuffer, color);
                GlDevice::Delete(GpuObjectKind::Renderbuffer, depth);
                fbo = 0;
            }
            // EGL puts off destroying a context that is still current, so it is released from the
            // thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, eglContext);
            eglContext = EGL_NO_CONTEXT;
        }
        display = EGL_NO_DISPLAY;   // shared; stays initialised (see SharedEglDisplay)
        if (glContext) {
            SDL_GL_DeleteContext(glContext);
            glContext = nullptr;
        }
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

// [SECTION] Creation

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    WindowOptions o = options;
    // Sizes from 1 to 16384 pass on each side; the test runs before any SDL or EGL call.
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
        if (error) *error = "window size " + std::to_string(o.width) + "x" + std::to_string(o.height) + " is out of range";
        return nullptr;
    }
    // An SDL failure is only logged; the caller's error is filled from the size check above or the
    // EGL path below.
    std::string why;
    if (!o.headless && HasDisplay()) {
        auto impl = std::make_unique<Impl>();
        impl->density = o.density;
        if (impl->CreateSdl(o, why)) {
            // Needs the context that CreateSdl has just made current; Destroy ends it again
            // through EndContext.
            GpuResource::BeginContext();
            impl->renderer = GlDevice::Description();
            Log::Info(kLabel, "window " + std::to_string(impl->width) + "x" + std::to_string(impl->height) +
                                  ", " + impl->renderer);
            std::unique_ptr<Window> w(new Window(std::move(impl)));
            sCurrent = w.get();
            return w;
        }
        // The failed Impl is destroyed at the end of this block, so its SDL objects are gone
        // before EGL starts.
        Log::Warning(kLabel, why + "; rendering headless instead");
    }
    auto impl = std::make_unique<Impl>();
    impl->headless = true;
    impl->density = o.density;
    if (!impl->CreateEgl(o, why)) {
        if (error) *error = why;
        return nullptr;
    }
    GpuResource::BeginContext();
    impl->renderer = GlDevice::Description();
    Log::Info(kLabel, "headless " + std::to_string(impl->width) + "x" + std::to_string(impl->height) + ", " +
                          impl->renderer);
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    sCurrent = w.get();
    return w;
}

Window::Window(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

// The test keeps a newer window registered when an older one is destroyed after it was made. Impl
// is released after this body, and the destructor lives here because unique_ptr needs the complete
// Impl type to delete it.
Window::~Window() {
    if (sCurrent == this) sCurrent = nullptr;
}

Window* Window::Current() { return sCurrent; }

// [SECTION] Facts

bool Window::IsHeadless() const { return mImpl->headless; }
int Window::Width() const { return mImpl->width; }
int Window::Height() const { return mImpl->height; }
float Window::PixelScale() const { return mImpl->pixelScale; }
uint32_t Window::DefaultFramebuffer() const { return mImpl->headless ? mImpl->fbo : 0; }

// [SECTION] Frame

bool Window::PumpEvents() {
    if (!mImpl->headless) {
        SDL_Event e;
        // Drains the whole queue. The window's own state is updated first, so a listener that
        // reads Width or Screen during a resize event sees the new size.
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) mImpl->closeRequested = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED) mImpl->SetPaused(true);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED) mImpl->SetPaused(false);
            if (e.type == SDL_APP_WILLENTERBACKGROUND) mImpl->SetPaused(true);
            if (e.type == SDL_APP_DIDENTERFOREGROUND) mImpl->SetPaused(false);
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_RESIZED))
                mImpl->UpdateSdlSize();
            // Copy: a listener may add or remove listeners.
            auto listeners = mImpl->listeners;
            // A listener removed by an earlier one is still called for this event, and one added
            // starts with the next. The pointer is to a local event, so listeners must copy what
            // they want to keep.
            for (auto& [id, listener] : listeners) listener(&e);
        }
    }
    // Nothing clears the flag, so after the first false each later call returns false too.
    return !mImpl->closeRequested;
}

// Replaces the previous listener, and an empty function turns reports off. The current state is
// not reported on registration, only later changes.
void Window::SetPauseListener(std::function<void(bool)> listener) { mImpl->pauseListener = std::move(listener); }

void Window::RequestClose() { mImpl->closeRequested = true; }

void Window::Present() {
    if (mImpl->headless)
        GlDevice::Flush();
    else
        SDL_GL_SwapWindow(mImpl->window);
}

bool Window::SetSize(int width, int height) {
    if (!mImpl->headless || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    std::string error;
    if (!mImpl->MakeOffscreen(width, height, error)) {
        Log::Warning(kLabel, error);
        return false;
    }
    return true;
}

bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = mImpl->width;
    height = mImpl->height;
    if (width <= 0 || height <= 0) return false;
    // Four bytes per pixel: 540 x 960 needs 2,073,600. The size_t cast keeps the product from
    // being computed in int.
    rgba.resize(size_t(width) * height * 4);
    GlDevice::ClearErrors();   // faults of earlier calls: only this read's own count
    GlDevice::ReadPixelsRGBA(DefaultFramebuffer(), 0, 0, width, height, rgba.data());
    return GlDevice::PopError() == 0;
}

// [SECTION] Listeners

int Window::AddEventListener(EventListener listener) {
    // Ids start at 1 and are not reused, so a stale id cannot remove someone else's listener.
    const int id = mImpl->nextListener++;
    mImpl->listeners.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(mImpl->listeners, [id](const auto& p) { return p.first == id; });
}

}  // namespace kubrin
