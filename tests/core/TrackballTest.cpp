/*
 * Exercises Trackball by injecting touches, stepping whole frames and comparing the recorded
 * events and the resulting pose. The fixture's target node receives the pose, while the trackball
 * sits on a node of its own and reports to the listener. Gesture tests press, step, move, step and
 * lift, because a touch takes effect only when a frame samples it. Tests of the springs then call
 * Settle before reading the final pose, and the setter tests read it straight away.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "engine/ui/Text.h"
#include "TrackballHarness.h"

using namespace kubrin;
using test::FrameHarness;
using test::RecordingListener;

namespace {

class TrackballTest : public ::testing::Test {
protected:
    TrackballTest() : listener(frames) {
        target = frames.GetScene().CreateNode("target");
        trackball = frames.GetScene().CreateNode("trackball")->AddComponent<Trackball>();
        // Reset comes first because it puts the maximum scale back to its default of 5, which
        // would undo the 4 set below.
        trackball->Reset(target);
        trackball->SetListener(&listener);
        // At density 1 a pixel is one unit, so the distances in the tests can be read directly as
        // drag units.
        trackball->SetScreenDensity(1.0f);
        trackball->SetTouchSlop(24.0f);
        trackball->SetMaxScale(4.0f);
    }

    // Steps until every spring rests (or a second has passed).
    void Settle() {
        // Steps at least one frame before looking, and at most 120 frames of 1/60 s. It goes by
        // the last recorded event, so a "stop" left from an earlier motion ends the wait after one
        // frame if nothing new is recorded, and without an attached listener no new "stop"
        // arrives.
        for (int i = 0; i < 120; ++i) {
            frames.Step();
            if (!listener.events.empty() && listener.events.back().name == "stop") break;
        }
    }

    // Must stay above listener, whose constructor takes a reference to it.
    FrameHarness frames;
    RecordingListener listener;
    Node* target = nullptr;
    Trackball* trackball = nullptr;
};

// The finger drifts by one pixel each way, well within the slop of 24, so it still counts as a
// tap. The click carries the lift position, not the press position.
TEST_F(TrackballTest, TapIsReportedInTheLiftFrameAndTouchEndOneFrameLater) {
    FrameHarness::Down(1, {100, 200});
    frames.Step();
    FrameHarness::Up(1, {101, 201});
    frames.Step();
    // No touch is injected for this frame; it is the one in which touchEnd is reported.
    frames.Step();
    ASSERT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "click", "touchEnd"}));
    EXPECT_EQ(listener.Find("touchStart")->frame, 1);
    EXPECT_EQ(listener.Find("click")->frame, 2);
    EXPECT_EQ(listener.Find("touchEnd")->frame, 3);
    EXPECT_EQ(listener.Find("click")->pos, Vector3(101, 201, 0));
    EXPECT_FALSE(trackball->IsTouching());
    Settle();
    EXPECT_EQ(trackball->Scale(), 1.0f);   // the listener used the tap
}

// Runs once with a listener that declines the tap and once with none, since both leave the tap to
// the trackball. With a maximum of 4 the zoom goes to 2.
TEST_F(TrackballTest, UnusedTapZoomsToHalfTheMaximumAndRecentres) {
    for (bool withListener : {true, false}) {
        trackball->Reset(target);
        // Needed on each pass, because the Reset above restores the default maximum of 5 and half
        // of that would be 2.5.
        trackball->SetMaxScale(4.0f);
        trackball->SetPosition({1.5f, -2.0f, 0});
        trackball->SaveTransformValues();
        listener.useClicks = false;
        trackball->SetListener(withListener ? &listener : nullptr);
        FrameHarness::Down(1, {100, 200});
        frames.Step();
        FrameHarness::Up(1, {100, 200});
        Settle();
        // Covers the pass without a listener, where Settle has no fresh "stop" to go by and may
        // return after a single frame.
        frames.Steps(60);
        EXPECT_FLOAT_EQ(trackball->Scale(), 2.0f) << withListener;
        EXPECT_NEAR(target->LocalPosition().x, 0.0f, 1e-3f) << withListener;
        EXPECT_NEAR(target->LocalPosition().y, 0.0f, 1e-3f) << withListener;
        EXPECT_FLOAT_EQ(target->LocalScale().x, 2.0f);
    }
}

// Brackets the threshold: 0.2 s held is too short and 0.36 s is enough. Hold time is counted from
// the frame that sampled the press, after the clock had moved from 10.0 to 10.1.
TEST_F(TrackballTest, HeldStillPastTheLongClickTimeRaisesOneLongClickAndNoTap) {
    FrameHarness::Down(1, {300, 300});
    frames.Step(0.1f);   // began at real time 10.1
    frames.Step(0.1f);
    frames.Step(0.1f);   // 0.2 s held
    EXPECT_EQ(listener.Count("longClick"), 0);
    frames.Step(0.16f);   // 0.36 s held
    EXPECT_EQ(listener.Count("longClick"), 1);
    EXPECT_EQ(listener.Find("longClick")->pos, Vector3(300, 300, 0));
    // Another second of holding must not raise a second long click, and the lift after it must not
    // become a tap.
    frames.Steps(10, 0.1f);
    FrameHarness::Up(1, {300, 300});
    frames.Step();
    frames.Step();
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "longClick", "touchEnd"}));
}

TEST_F(TrackballTest, ShortPressIsATapNotALongClick) {
    FrameHarness::Down(1, {300, 300});
    frames.Step(0.1f);
    frames.Step(0.2f);   // 0.2 s held
    FrameHarness::Up(1, {300, 300});
    // The lift is sampled at 10.4, 0.3 s after the press began at 10.1, and still counts as a tap.
    frames.Step(0.1f);
    frames.Step();
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "click", "touchEnd"}));
}

// Leaving the slop moves the anchor to the current point, so the distance used up by the slop does
// not turn the model. From there yaw changes by 0.9 degrees per unit and pitch by 0.6, which gives
// 200 x 0.9 = 180 and 150 x 0.6 = 90.
TEST_F(TrackballTest, DragBeyondTheSlopCancelsTapAndLongClickAndTurnsTheModel) {
    FrameHarness::Down(1, {300, 300});
    frames.Step();
    // About 14 pixels from the press, against a slop of 24; the next move is 30 pixels away and
    // crosses it.
    FrameHarness::Move(1, {310, 310});   // inside the slop: nothing
    frames.Step();
    FrameHarness::Move(1, {330, 300});   // leaves the slop: re-anchors, turns nothing yet
    frames.Step();
    FrameHarness::Move(1, {530, 450});   // 200 right, 150 up at density 1
    frames.Step();
    // Holding for 1.2 s checks that the long click stays cancelled once the drag has begun, even
    // though the finger now rests.
    frames.Steps(60, 0.02f);             // long past the long-click time
    FrameHarness::Up(1, {530, 450});
    frames.Step();
    Settle();
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "touchEnd"}));
    // 200 units right turn the yaw by -180; 150 up turn the pitch by +90
    EXPECT_NEAR(trackball->Yaw(), -45.0f - 180.0f, 1e-3f);
    EXPECT_NEAR(trackball->Pitch(), -15.0f + 90.0f, 1e-3f);

    // A second drag starts from the pitch of 75 left by the first. After re-anchoring at y 330 it
    // climbs 300 units, which asks for 75 + 180 = 255 and is held at 85.
    FrameHarness::Down(1, {300, 300});
    frames.Step();
    FrameHarness::Move(1, {300, 330});
    frames.Step();
    FrameHarness::Move(1, {300, 630});   // +180 more: held at the limit
    frames.Step();
    FrameHarness::Up(1, {300, 630});
    frames.Step();
    Settle();
    EXPECT_NEAR(trackball->Pitch(), 85.0f, 1e-3f);
}

// In this mode swipes carry the screen position itself, not a distance. The move that leaves the
// slop is already reported, whereas in turning mode that move only re-anchors.
TEST_F(TrackballTest, SwipeReportingReplacesTurning) {
    trackball->SetDisableListeningSwipe(true);
    FrameHarness::Down(1, {300, 300});
    frames.Step();
    FrameHarness::Move(1, {340, 300});
    frames.Step();
    FrameHarness::Move(1, {380, 320});
    frames.Step();
    FrameHarness::Up(1, {380, 320});
    frames.Steps(2);
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "swipe", "swipe", "touchEnd"}));
    std::vector<Vector3> swipes;
    for (const auto& e : listener.events)
        if (e.name == "swipe") swipes.push_back(e.pos);
    EXPECT_EQ(swipes, (std::vector<Vector3>{{340, 300, 0}, {380, 320, 0}}));
    // The pose keeps its default yaw and pitch, which shows that the swipes were reported instead
    // of applied.
    EXPECT_FLOAT_EQ(trackball->Yaw(), -45.0f);
    EXPECT_FLOAT_EQ(trackball->Pitch(), -15.0f);
}

TEST_F(TrackballTest, TouchThatBeginsOverTheUIIsIgnoredWhileTheSpringsRun) {
    // Treats the strip left of x = 100 as UI. The finger presses at 50 and then moves out to 400,
    // yet stays ignored, so what counts is where the touch began.
    Input::SetOverUIQuery([](int, Vector2 p) { return p.x < 100; });
    trackball->MotionTo({0, 0, 0}, -15, 45, 1, 0, 50);   // a turn that keeps running
    FrameHarness::Down(1, {50, 300});
    frames.Step();
    FrameHarness::Move(1, {400, 300});
    frames.Step();
    FrameHarness::Up(1, {400, 300});
    frames.Steps(3);
    EXPECT_EQ(listener.Names(), std::vector<std::string>{});
    // A handled touch would have stopped the motion; yaw rising from -45 shows that this one did
    // not.
    EXPECT_GT(trackball->Yaw(), -45.0f);   // the motion went on
    Settle();
    EXPECT_NEAR(trackball->Yaw(), 45.0f, 1e-3f);

    // The query is still installed, but x = 300 lies outside the strip, so a new finger works as
    // usual.
    FrameHarness::Down(2, {300, 300});   // elsewhere: handled again
    frames.Step();
    FrameHarness::Up(2, {300, 300});
    frames.Steps(2);
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{"touchStart", "click", "touchEnd"}));
}

struct PinchCase {
    const char* what;
    Vector2 step0, step1;   // per-frame movement of finger 0 and finger 1
    // The mode expected after all six moved frames.
    int32_t mode;
};

// Joins the fixture to the parameter interface, so each case starts with a fresh trackball and an
// empty event list.
class TrackballPinchTest : public TrackballTest, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(TrackballPinchTest, TwoFingersClassifyFromTheirRecentSamples) {
    const PinchCase& c = GetParam();
    Vector2 p0(400, 500), p1(600, 500);
    FrameHarness::Down(1, p0);
    // Both fingers go down before the first step, so one frame samples them together as a pinch.
    FrameHarness::Down(2, p1);
    frames.Step();
    // Six frames leave room for the classifier to gather samples and decide, and then for the
    // chosen mode to act on what follows.
    for (int frame = 0; frame < 6; ++frame) {
        p0 += c.step0;
        p1 += c.step1;
        FrameHarness::Move(1, p0);
        FrameHarness::Move(2, p1);
        frames.Step();
        // The first moved frame has no sample of this gesture to compare with.
        if (frame == 0) {
            EXPECT_EQ(trackball->CurrentPinchMode(), Trackball::PINCH_RESET) << c.what;
        }
    }
    EXPECT_EQ(trackball->CurrentPinchMode(), c.mode) << c.what;
    FrameHarness::Up(1, p0);
    FrameHarness::Up(2, p1);
    frames.Steps(2);
    Settle();
    // The bound is loose because movement made before the mode is decided does not zoom.
    if (c.mode == Trackball::PINCH_ZOOM) {
        EXPECT_GT(trackball->Scale(), 1.2f);
    } else {
        // Exact comparison: a move or an undecided pinch must leave the scale untouched, just as
        // the check below demands of the offset unless the mode is a move.
        EXPECT_FLOAT_EQ(trackball->Scale(), 1.0f) << c.what;
    }
    const Vector3 offset = target->LocalPosition();
    if (c.mode == Trackball::PINCH_MOVE) {
        EXPECT_GT(offset.x, 0.0f);
    } else {
        EXPECT_FLOAT_EQ(offset.x, 0.0f) << c.what;
    }
    EXPECT_EQ(listener.Count("click"), 0) << c.what;
}

// Opposite directions zoom and nearly parallel ones move, even when the fingers drift 2 pixels per
// frame vertically towards or away from each other. A resting finger or a right angle fits
// neither, so the mode stays at reset.
INSTANTIATE_TEST_SUITE_P(Gestures, TrackballPinchTest,
                         ::testing::Values(PinchCase{"apart", {-20, 0}, {20, 0}, Trackball::PINCH_ZOOM},
                                           PinchCase{"together one way", {20, 2}, {20, -2}, Trackball::PINCH_MOVE},
                                           PinchCase{"one finger still", {0, 0}, {20, 0}, Trackball::PINCH_RESET},
                                           PinchCase{"at right angles", {20, 0}, {0, 20}, Trackball::PINCH_RESET}));

TEST_F(TrackballTest, ZoomFollowsTheChangeOfSpreadInDensityUnits) {
    // At density 2 the final 120 pixels of spread count as 60 units.
    trackball->SetScreenDensity(2.0f);
    Vector2 p0(400, 500), p1(600, 500);
    FrameHarness::Down(1, p0);
    FrameHarness::Down(2, p1);
    frames.Step();
    // Decided on the third moved frame (30 px from the first sample), then
    // re-anchored: only the last step (+120 px of spread) zooms.
    const float steps[] = {15, 15, 15, 60};
    // Each value moves both fingers, so the spread grows by twice as much: 200, 230, 260, 290,
    // then 410.
    for (float s : steps) {
        p0.x -= s;
        p1.x += s;
        FrameHarness::Move(1, p0);
        FrameHarness::Move(2, p1);
        frames.Step();
    }
    ASSERT_EQ(trackball->CurrentPinchMode(), Trackball::PINCH_ZOOM);
    FrameHarness::Up(1, p0);
    FrameHarness::Up(2, p1);
    Settle();
    frames.Steps(30);
    // MaxScale 4 x (120 / 2 / 300) + 1
    EXPECT_NEAR(trackball->Scale(), 1.8f, 1e-3f);
}

// Going from -170 up to 170 would take 340 degrees, so the turn goes down by 20 instead. Yaw is
// not wrapped on the way and ends at -190, the same heading as 170.
TEST_F(TrackballTest, MotionToTurnsTheShortWayRound) {
    trackball->SetRotation(-15, -170);
    trackball->SaveTransformValues();
    trackball->MotionTo({0.5f, -0.25f, 0}, 10, 170, 2, 2, Damping::SlowFriction);
    EXPECT_TRUE(trackball->InMotion());
    // Both start outside the range the yaw passes through, so the first frame replaces them.
    float lowest = 0, highest = -1000;
    // Limited to 600 frames, ten seconds, so a motion that fails to end fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 600 && trackball->InMotion(); ++i) {
        frames.Step();
        lowest = std::min(lowest, trackball->Yaw());
        highest = std::max(highest, trackball->Yaw());
    }
    EXPECT_FALSE(trackball->InMotion());
    EXPECT_GT(highest, -200.0f);   // -170 to -190 (that is 170), with some overshoot
    EXPECT_LT(lowest, -189.0f);
    // Leaves 25 degrees for the spring to overshoot -190; the check after it holds the yaw at or
    // below its start, which rules out the long way round.
    EXPECT_GT(lowest, -215.0f);
    EXPECT_LE(highest, -170.0f);
    EXPECT_NEAR(trackball->Yaw(), -190.0f, 1e-2f);
    EXPECT_NEAR(trackball->Pitch(), 10.0f, 1e-2f);
    EXPECT_NEAR(trackball->Scale(), 2.0f, 1e-3f);
    EXPECT_NEAR(target->LocalPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(listener.events.back().name, "stop");
}

TEST_F(TrackballTest, TouchStopsAProgrammedMotion) {
    trackball->MotionTo({0, 0, 0}, -15, 90, 1, 0, 50);
    frames.Step();
    // Pressing is enough: the finger does not move, and the motion is gone in the frame that
    // samples the press.
    FrameHarness::Down(1, {300, 300});
    frames.Step();
    EXPECT_FALSE(trackball->InMotion());
}

// The position is multiplied by the ratio of new to old scale, which keeps the same point of the
// model in the middle. From 1 to 2 turns (2, 4) into (4, 8); asking for 10 is clamped to 4, a
// ratio of 2, which gives (8, 16).
TEST_F(TrackballTest, ScaleIsClampedAndKeepsTheViewCentre) {
    trackball->SetPosition({2, 4, 0});
    trackball->SetScale(2.0f);
    EXPECT_EQ(target->LocalPosition(), Vector3(4, 8, 0));
    EXPECT_EQ(target->LocalScale(), Vector3(2, 2, 2));
    trackball->SetScale(10.0f);
    EXPECT_EQ(trackball->Scale(), 4.0f);
    EXPECT_EQ(target->LocalPosition(), Vector3(8, 16, 0));
    // The lower limit is 1, so the model cannot be shrunk below its normal size.
    trackball->SetScale(0.5f);
    EXPECT_EQ(trackball->Scale(), 1.0f);
    EXPECT_EQ(listener.events.back().name, "scale");
}

TEST_F(TrackballTest, RotationIsPitchAfterYawAndItsInverseUndoesIt) {
    // The order matters: swapping the two turns would send the forward vector elsewhere, so both
    // angles are nonzero here.
    const Quaternion q = Trackball::CreateRotation(30, 60);
    // yaw first: forward turns right about y, then pitch tips it about x
    const Vector3 expected = Quaternion::Euler(30, 0, 0) * (Quaternion::Euler(0, 60, 0) * Vector3::Forward());
    const Vector3 got = q * Vector3::Forward();
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
    const Vector3 back = Trackball::CreateInverseRotation(30, 60) * got;
    EXPECT_NEAR(back.z, 1.0f, 1e-5f);
    // The limit on pitch clamps 120 to 85, while yaw has no limit and 370 wraps to 10.
    trackball->SetRotation(120, 370);   // pitch within the limits, yaw mod 360
    EXPECT_EQ(trackball->Pitch(), 85.0f);
    EXPECT_FLOAT_EQ(trackball->Yaw(), 10.0f);
}

TEST_F(TrackballTest, ResetTakesTheAuthoredPose) {
    ModelInfo* info = target->AddComponent<ModelInfo>();
    info->m_Pitch = 20;
    info->m_Yaw = 100;
    info->m_MaxPitch = 30;
    info->m_MinPitch = -10;
    info->m_PosX = 0.25f;
    info->m_PosY = -0.5f;
    trackball->SetScale(3);
    // Puts the scale back from 3 to 1 and takes the pitch limits of the info along with its angles
    // and position.
    trackball->ResetTransfrom(info);
    EXPECT_EQ(trackball->Scale(), 1.0f);
    EXPECT_EQ(trackball->Pitch(), 20.0f);
    EXPECT_EQ(trackball->Yaw(), 100.0f);
    EXPECT_EQ(target->LocalPosition(), Vector3(0.25f, -0.5f, 0));
    trackball->SetRotation(50, 0);
    EXPECT_EQ(trackball->Pitch(), 30.0f);   // the model's own limits
    frames.Step();
    EXPECT_EQ(listener.events.back().name, "stop");   // nothing to animate

    // Without an info the default pitch of -15 applies, but the model's minimum of -10 remains and
    // raises it.
    trackball->ResetTransfrom(nullptr);
    EXPECT_EQ(trackball->Pitch(), -10.0f);   // clamped by the limits still in force
    // Reset also restores the default limits, which is why -15 is reachable again. It does not
    // read the ModelInfo still on the target, or pitch would be 20.
    trackball->Reset(target);
    EXPECT_EQ(trackball->Pitch(), -15.0f);
    EXPECT_EQ(trackball->Yaw(), -45.0f);
    EXPECT_EQ(trackball->MaxScale(), 5.0f);
    EXPECT_EQ(trackball->ScreenToWorld(), 1.0f);
}

// A repeated label is rewritten on each line where it occurs, the old value is dropped whatever it
// was, and a space is put after the colon even if there was none. Text without the label comes
// back unchanged.
TEST(TrackballOverlay, ReplacesEachValueLineWithFourDecimals) {
    const std::string text = "Scale: 1\nPitch: old value\nYaw:\nPitch: again";
    EXPECT_EQ(Trackball::ReplaceInfoLine(text, "Pitch:", -15.123456f), "Scale: 1\nPitch: -15.1235\nYaw:\nPitch: -15.1235");
    EXPECT_EQ(Trackball::ReplaceInfoLine(text, "Yaw:", 2.0f), "Scale: 1\nPitch: old value\nYaw: 2.0000\nPitch: again");
    EXPECT_EQ(Trackball::ReplaceInfoLine("none here", "PosX:", 1.0f), "none here");
}

TEST_F(TrackballTest, PoseSettersRewriteTheDeveloperOverlay) {
    Text* text = frames.GetScene().CreateNode("info")->AddComponent<Text>();
    text->SetText("Scale: -\nPitch: -\nYaw: -\nPosX: -\nPosY: -");
    Trackball::sTransformInfoText = text;
    trackball->SetScale(1.5f);
    trackball->SetRotation(10, 20.5f);
    trackball->SetPosition({0.25f, -1, 0});
    // The pointer is static and outlives the fixture, so it is cleared before the scene that holds
    // the Text goes away; otherwise setters in later tests would write through it.
    Trackball::sTransformInfoText = nullptr;
    EXPECT_EQ(text->GetText(), "Scale: 1.5000\nPitch: 10.0000\nYaw: 20.5000\nPosX: 0.2500\nPosY: -1.0000");
}

// Unlike the fixture, this test does not call Reset. The maximum scale is still 1 until the first
// frame, when the trackball takes its own node as target, reads the yaw of 30 and raises the
// maximum to 5.
TEST(TrackballStart, PosesItsOwnNodeFromItsModelInfo) {
    FrameHarness frames;
    Node* node = frames.GetScene().CreateNode("animation");
    node->AddComponent<ModelInfo>()->m_Yaw = 30;
    Trackball* trackball = node->AddComponent<Trackball>();
    EXPECT_EQ(trackball->TouchSlop(), 24.0f);
    EXPECT_EQ(trackball->MaxScale(), 1.0f);
    frames.Step();
    EXPECT_EQ(trackball->TargetTransform(), node);
    EXPECT_EQ(trackball->Yaw(), 30.0f);
    EXPECT_EQ(trackball->MaxScale(), 5.0f);
}

TEST(TrackballListenerLife, ADestroyedListenerIsNoLongerCalled) {
    // Being a Script as well lets the listener live on a node and be destroyed with it, which a
    // plain listener object could not show.
    struct ScriptListener : Script, test::RecordingListener {
        explicit ScriptListener(const FrameHarness& h) : RecordingListener(h) {}
    };
    FrameHarness frames;
    Node* node = frames.GetScene().CreateNode("tb");
    Trackball* trackball = node->AddComponent<Trackball>();
    trackball->Reset(node);
    ScriptListener* listener = frames.GetScene().CreateNode("listener")->AddComponent<ScriptListener>(frames);
    trackball->SetListener(listener);
    EXPECT_EQ(trackball->Listener(), listener);
    // Destruction has to be immediate, because the next line expects the trackball to have dropped
    // the listener before any frame runs.
    DestroyImmediate(&listener->GetNode());
    EXPECT_EQ(trackball->Listener(), nullptr);
    FrameHarness::Down(1, {10, 10});
    frames.Steps(2);   // no call into the destroyed listener
}

}  // namespace
