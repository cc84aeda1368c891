// The UI sample at any window shape: its canvas keeps the reference layout
// on screen, so its controls stay inside the window and clear of each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UiSample.h"
#include "core/TrackballHarness.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Singletons.h"
#include "host/HostTestDir.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

using namespace kubrin;

namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(UiSampleTest, EveryWindowSizeKeepsTheControlsInsideAndApart) {
    kubrin::testing::TestDir dir;   // the language is read from the player's settings
    Paths::Set(dir.Path(), dir.Path() / "cache");
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{320, 480}, {480, 320}, {540, 960}, {1280, 720}, {320, 1440}, {2560, 480}, {2560, 1440}};
    const std::vector<std::string> controls = {"Head/back", "Head/Title", "Head/Coins", "Tabs",
                                               "List",      "Bottom/button_settings", "Bottom/button_continue"};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Log::Capture quiet;
        Screen::Reset();
        Screen::SetSize(size.width, size.height);
        RegisterUiComponents();
        test::FrameHarness frames;
        UiSystem::Instance().Connect(frames.GetEngine());
        ASSERT_TRUE(demo::CreateUiSample(frames.GetEngine()));
        frames.Steps(2);

        std::vector<Rect> rects;
        for (const std::string& path : controls) {
            Node* node = frames.GetScene().Find("/UiSample(Clone)/" + path, true);
            ASSERT_NE(node, nullptr) << path;
            rects.push_back(RectTransform::Of(node)->ScreenRect());
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= size.width + 0.5f &&
                        r.y + r.height <= size.height + 0.5f)
                << controls[i] << " leaves the window";
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(r, rects[j])) << controls[i] << " overlaps " << controls[j];
        }
        const Rect bg = RectTransform::Of(frames.GetScene().Find("/UiSample(Clone)/Background", true))->ScreenRect();
        EXPECT_TRUE(bg.x <= 0.5f && bg.y <= 0.5f && bg.x + bg.width >= size.width - 0.5f &&
                    bg.y + bg.height >= size.height - 0.5f)
            << "the background covers the window: " << bg.x << "," << bg.y << " " << bg.width << "x" << bg.height;
    }
    Screen::Reset();
    Singletons::ResetAll();
}

}  // namespace
