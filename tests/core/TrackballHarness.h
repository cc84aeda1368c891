/*
 * Steps an engine frame by frame and logs what a trackball reports, so that a test can compare
 * both the events and the frames they came in. A test injects touches, then calls Step, in which
 * the engine's input hook samples them. The listener reads the harness's frame counter as events
 * arrive, which ties them to a frame. Input is static, so two harnesses alive at once would share
 * their touches.
 */
#pragma once
// Drives scripts through the real frame loop: an engine on a manual real-time
// clock, input sampled at the start of each frame, touches injected as the
// platform reports them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Trackball.h"
#include "core/TrackballListener.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin::test {

class FrameHarness {
public:
    FrameHarness() : mEngine({.realtime = mReal.Source()}) {
        Input::Reset();
        Input::SetOverUIQuery({});
        mEngine.OnSampleInput().Add([] { Input::Sample(); });
    }
    ~FrameHarness() {
        Input::SetOverUIQuery({});
        Input::Reset();
    }

    Engine& GetEngine() { return mEngine; }
    Scene& GetScene() { return mEngine.GetScene(); }

    // One frame of `dt` seconds, real time moving with it.
    void Step(float dt = 1.0f / 60.0f) {
        mReal.Advance(dt);
        mEngine.Step(dt);
        // Counted after the engine has run, so callbacks inside a step still see the number of the
        // frame before.
        ++mFrame;
    }
    void Steps(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) Step(dt);
    }
    int Frame() const { return mFrame; }   // frames stepped so far

    static void Down(int64_t finger, Vector2 p) { Input::InjectTouch(PointerAction::Down, finger, p); }
    static void Move(int64_t finger, Vector2 p) { Input::InjectTouch(PointerAction::Move, finger, p); }
    static void Up(int64_t finger, Vector2 p) { Input::InjectTouch(PointerAction::Up, finger, p); }

private:
    ManualClock mReal{10.0};
    Engine mEngine;
    int mFrame = 0;
};

// Records every event with the frame it came in.
class RecordingListener : public TrackballListener {
public:
    struct Event {
        std::string name;
        int frame;
        Vector3 pos;
    };
    // Keeps a reference, so the harness has to outlive the listener.
    explicit RecordingListener(const FrameHarness& harness) : mHarness(harness) {}

    // The answer given to the trackball on a click: true says that the click was used.
    bool useClicks = true;
    std::vector<Event> events;

    // Keeps the order of events. Without withPose, the translate, rotate, scale, transform and
    // stop events are left out, which leaves the touch gestures.
    std::vector<std::string> Names(bool withPose = false) const {
        std::vector<std::string> names;
        for (const Event& e : events)
            if (withPose || (e.name != "translate" && e.name != "rotate" && e.name != "scale" && e.name != "transform" &&
                             e.name != "stop"))
                names.push_back(e.name);
        return names;
    }
    // Gives the first match, or null. The pointer leads into the events vector, so recording
    // another event can make it invalid.
    const Event* Find(const std::string& name) const {
        for (const Event& e : events)
            if (e.name == name) return &e;
        return nullptr;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const Event& e : events) n += e.name == name;
        return n;
    }

    void OnTrackballTouchStart() override { Add("touchStart"); }
    void OnTrackballTouchEnd() override { Add("touchEnd"); }
    void OnTrackballSwipe(const Vector3& pos) override { Add("swipe", pos); }
    bool OnTrackballClick(const Vector3& pos) override {
        Add("click", pos);
        return useClicks;
    }
    void OnTrackballLongClick(const Vector3& pos) override { Add("longClick", pos); }
    void OnTrackballTranslate(const Vector3& position) override { Add("translate", position); }
    // Pitch is stored in x and yaw in y.
    void OnTrackballRotate(float pitch, float yaw) override { Add("rotate", Vector3(pitch, yaw, 0)); }
    void OnTrackballScale(float scale) override { Add("scale", Vector3(scale, 0, 0)); }
    void OnTrackballTransform(Trackball&) override { Add("transform"); }
    void OnTrackballMotionStop(Trackball&) override { Add("stop"); }

private:
    // The counter rises after the step, hence the + 1: an event during the very first step is
    // recorded in frame 1.
    void Add(const char* name, Vector3 pos = {}) { events.push_back({name, mHarness.Frame() + 1, pos}); }
    const FrameHarness& mHarness;
};

}  // namespace kubrin::test
