#pragma once
// Shared by the scene, lifecycle, routine and timer tests: a fresh engine per
// test with a manual real-time clock, and a script that writes every hook it
// receives into a shared event list ("Name:Hook").
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"

namespace kubrin::test {

using Events = std::vector<std::string>;

class Probe : public Script {
public:
    explicit Probe(Events* events, std::string label = {}) : mEvents(events), mLabel(std::move(label)) {}

    // Optional extra behaviour per hook, run after the event is written.
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

    std::string Label() const { return mLabel.empty() ? Name() : mLabel; }

protected:
    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate); }
    void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }

private:
    void Hook(const char* hook, const std::function<void(Probe&)>& extra) {
        if (mEvents) mEvents->push_back(Label() + ":" + hook);
        if (extra) extra(*this);
    }

    Events* mEvents;
    std::string mLabel;
};

class SceneTest : public ::testing::Test {
protected:
    // One frame of exactly `dt` seconds, on both the frame clock and real time.
    void Frame(float dt = 0.125f) {
        real.Advance(dt);
        engine.Step(dt);
    }
    void Frames(int count, float dt = 0.125f) {
        for (int i = 0; i < count; ++i) Frame(dt);
    }
    Probe* AddProbe(Node* node, std::string label = {}) { return node->AddComponent<Probe>(&events, std::move(label)); }
    // The events written since the last call.
    Events Take() { return std::exchange(events, {}); }

    Events events;  // first, so the engine's teardown can still write to it
    ManualClock real;
    Engine engine{EngineOptions{.realtime = real.Source()}};
    Scene& scene = engine.GetScene();
};

}  // namespace kubrin::test
