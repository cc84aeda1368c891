#pragma once
// An offscreen GL device for rendering tests: the driver's start-up chatter is
// kept out of the test log, and a machine without EGL gives null plus the
// reason, for GTEST_SKIP.
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/runtime/Log.h"

namespace kubrin::test {

inline std::unique_ptr<Window> CreateHeadlessWindow(int width, int height, std::string& error) {
    Log::Capture quiet;
    WindowOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    return Window::Create(o, &error);
}

}  // namespace kubrin::test
