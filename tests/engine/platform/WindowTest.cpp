/*
 * Checks screen metrics, the clipboard and the headless window that ties them to a GL context.
 * Creating a window publishes it as current and writes its size and density into Screen, which is
 * global, so tests reset Screen around their checks.
 */
#include "engine/platform/Window.h"

#include <gtest/gtest.h>

#include "engine/platform/Clipboard.h"
#include "engine/platform/Screen.h"
#include "engine/render/GpuResource.h"
#include "engine/runtime/Log.h"

namespace kubrin {
namespace {

// Captures the log while Create runs and drops the error text, so a null result is the caller's
// only sign of failure.
std::unique_ptr<Window> Headless(int w, int h, float density = 0) {
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.headless = true;
    o.density = density;
    std::string error;
    Log::Capture quiet;
    return Window::Create(o, &error);
}

TEST(Screen, DensityIsWidthOver360UnlessOverridden) {
    Screen::Reset();
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_FLOAT_EQ(Screen::Density(), 1.5f);
    Screen::SetSize(1080, 1920);
    EXPECT_FLOAT_EQ(Screen::Density(), 3.0f);
    // 480 is 160 times the density of 3, which itself is 1080 / 360.
    EXPECT_FLOAT_EQ(Screen::Dpi(), 480.0f);
    Screen::SetDensityOverride(2.0f);
    EXPECT_FLOAT_EQ(Screen::Density(), 2.0f);
    // Zero removes the override rather than setting a density of 0, so the value derives from the
    // width again.
    Screen::SetDensityOverride(0);
    EXPECT_FLOAT_EQ(Screen::Density(), 3.0f);
    Screen::Reset();
}

TEST(Clipboard, HeadlessKeepsTextInProcess) {
    Clipboard::SetText("#Kubrin hello");
    EXPECT_EQ(Clipboard::GetText(), "#Kubrin hello");
}

TEST(Window, HeadlessDeviceReportsItsSizeAndReadsBack) {
    auto window = Headless(64, 48, 2.5f);
    if (!window) GTEST_SKIP() << "no EGL device could be created (Mesa surfaceless platform missing)";
    EXPECT_TRUE(window->IsHeadless());
    EXPECT_TRUE(GpuResource::HasContext());
    EXPECT_EQ(Window::Current(), window.get());
    EXPECT_EQ(Screen::Width(), 64);
    EXPECT_EQ(Screen::Height(), 48);
    EXPECT_FLOAT_EQ(Screen::Density(), 2.5f);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(rgba.size(), 64u * 48 * 4);
    ASSERT_TRUE(window->SetSize(32, 16));
    EXPECT_EQ(Screen::Width(), 32);
    EXPECT_TRUE(window->PumpEvents());
    // The request shows up as a false return from the next PumpEvents; the window itself lives on
    // until reset.
    window->RequestClose();
    EXPECT_FALSE(window->PumpEvents());
    window.reset();
    EXPECT_FALSE(GpuResource::HasContext());
    EXPECT_EQ(Window::Current(), nullptr);
    Screen::Reset();
}

TEST(Window, RefusesAbsurdSizes) {
    WindowOptions o;
    o.headless = true;
    o.width = 0;
    std::string error;
    // No skip is needed here: the size must be refused with this message even where no EGL device
    // exists.
    EXPECT_EQ(Window::Create(o, &error), nullptr);
    EXPECT_NE(error.find("out of range"), std::string::npos);
}

}  // namespace
}  // namespace kubrin
