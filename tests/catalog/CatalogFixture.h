#pragma once
// A scene with its own data and cache folders, the shipped resources, a
// recording host, and frames that let the HTTP worker and the packer's
// thread get on in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/SceneFixture.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "net/AsyncTaskScheduler.h"
#include "ZipWriter.h"

namespace kubrin::test {

class CatalogTest : public SceneTest {
protected:
    void SetUp() override {
        Paths::Set(dir.Path() / "data", dir.Path() / "cache");
        AppUtils::SetHost(&host);
        // A previous test's app root may have told the scheduler the app quit.
        AsyncTaskScheduler::NotifyApplicationIsLaunching();
    }
    void TearDown() override { AppUtils::SetHost(nullptr); }

    // Frames of 1/60 s until `done`, for at most `wallSeconds` of real time.
    bool FramesUntil(const std::function<bool()>& done, double wallSeconds = 10.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame(1.0f / 60.0f);
        }
        return true;
    }

    // A w x h RGB picture whose colour changes across it.
    static std::shared_ptr<Texture2D> Picture(int w, int h, TextureFormat format = TextureFormat::RGB24) {
        auto t = std::make_shared<Texture2D>(w, h, format, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel32(x, y, Color32(uint8_t(x * 255 / std::max(1, w - 1)), uint8_t(y * 255 / std::max(1, h - 1)),
                                            uint8_t((x + y) * 7), 255));
        t->Apply();
        return t;
    }

    // A bundle file with the given entries (name, bytes).
    static void WriteBundle(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        pack::ZipWriter zip;
        for (const auto& [name, bytes] : entries) zip.Add(name, bytes, false);
        std::filesystem::create_directories(path.parent_path());
        std::string error;
        ASSERT_TRUE(zip.Write(path, error)) << error;
    }

    kubrin::testing::TestDir dir;
    RecordingHost host;
    Log::Capture log;
};

}  // namespace kubrin::test
