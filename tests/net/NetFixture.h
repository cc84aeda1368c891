#pragma once
// An engine on a manual clock for the scheduler and request tests, and a
// loop that steps frames while the HTTP worker gets on in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"

namespace test {

class NetFixture : public ::testing::Test {
protected:
    kubrin::ManualClock real;
    std::unique_ptr<kubrin::Engine> engine = MakeEngine();

    std::unique_ptr<kubrin::Engine> MakeEngine() {
        kubrin::EngineOptions options;
        options.realtime = real.Source();
        return std::make_unique<kubrin::Engine>(options);
    }

    // One frame of `seconds` on both clocks.
    void Frame(float seconds = 1.0f / 60.0f) {
        real.Advance(seconds);
        engine->Step(seconds);
    }

    // Frames (each 1/60 s of game time) until `done`, for at most
    // `wallSeconds` of real time; false if it never came.
    bool FramesUntil(const std::function<bool()>& done, double wallSeconds = 10.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        return true;
    }
};

}  // namespace test
