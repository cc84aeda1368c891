/*
 * Turns touches into a pose for a target node through five springs: x, y, pitch, yaw and scale.
 * Each update reads the touches, which mostly move spring targets, then Animate steps the springs
 * and hands their values to SetScale, SetRotation and SetPosition, which write the node and tell
 * the listener. The setters can also be called directly, so the pose may run ahead of the springs;
 * SaveTransformValues brings the springs back in line with it. Gestures are measured from saved
 * anchor positions, taken afresh whenever the number of fingers or the two-finger mode changes.
 */
#include "core/Trackball.h"

#include <cmath>
#include <cstdio>

#include "core/MathUtil.h"
#include "core/ModelInfo.h"
#include "engine/input/Input.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

namespace kubrin {

// One readout is shared by all trackballs, so the last one to change writes it.
Ref<Text> Trackball::sTransformInfoText;

// The list holds the addresses of this object's own springs, so it must not be copied to another
// trackball.
Trackball::Trackball()
    : mTransformDampings{&mDampingX, &mDampingY, &mDampingPitch, &mDampingYaw, &mDampingScale} {}

// [SECTION] Listener

TrackballListener* Trackball::Listener() const {
    // The raw pointer can't tell when its object has gone, but the Ref can. A listener that is not
    // an Object has no such check and must be cleared before it dies.
    if (mListenerIsObject && !mListenerObject) return nullptr;
    return mListener;
}

void Trackball::SetListener(TrackballListener* listener) {
    mListener = listener;
    Object* object = dynamic_cast<Object*>(listener);
    mListenerIsObject = object != nullptr;
    mListenerObject = object;
}

// [SECTION] Lifecycle

void Trackball::Start() {
    // A target set by an earlier Reset wins, and its pose is kept.
    if (mTargetTransform) return;
    // Reset comes first because it restores the default pitch limits, which would otherwise
    // replace the model's.
    Reset(nullptr);
    if (const ModelInfo* info = GetComponent<ModelInfo>()) ResetTransfrom(info);
}

void Trackball::Update() {
    Node* target = mTargetTransform.Get();
    if (target == nullptr || !target->ActiveInHierarchy()) return;
    // Decided when the first finger lands and kept until the next landing, so a drag that starts
    // on the UI never turns the model, even after leaving it.
    if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
        mTouchDownOnUI = Input::IsTouchOverUI(Input::GetTouch(0));
    if (!mTouchDownOnUI) CheckTouch();
    Animate(Time().DeltaTime());
}

float Trackball::RealTime() const { return Time().RealtimeSinceStartup(); }

// [SECTION] Touches

void Trackball::CheckTouch() {
    const int n = Input::TouchCount();
    if (n != mTouchCount) {
        // Start and end are raised only on leaving or reaching zero fingers; going from one to two
        // raises neither.
        if (mTouchCount == 0) {
            StopMotion();
            if (TrackballListener* l = Listener()) l->OnTrackballTouchStart();
        } else if (n == 0) {
            if (TrackballListener* l = Listener()) l->OnTrackballTouchEnd();
        }
        mTouchCount = n;
        mPinchMode = PINCH_RESET;
        mPinchTime.fill(0.0f);
        SaveTouch();
    }
    if (n == 2) TwoFingers();
    else if (n == 1) OneFinger();
}

void Trackball::SaveTouch() {
    const int n = Input::TouchCount();
    // With no finger left the springs are not reset, so the model glides on to its targets after
    // release.
    if (n == 0) return;
    // A change in finger count cancels a pending click; only a new Began in OneFinger arms it
    // again.
    mPreparingClick = false;
    mLastTouchPos0 = Input::GetTouch(0).position;
    if (n == 2) mLastTouchPos1 = Input::GetTouch(1).position;
    SaveTransformValues();
}

bool Trackball::Moved(const Vector2& a, const Vector2& b) const {
    // Each axis is tested alone: with a slop of 10, a move of (8, 8) still counts as still.
    return std::fabs(a.x - b.x) > mTouchSlopPixels || std::fabs(a.y - b.y) > mTouchSlopPixels;
}

void Trackball::OneFinger() {
    const Touch& touch = Input::GetTouch(0);
    const Vector2 p = touch.position;
    switch (touch.phase) {
    case TouchPhase::Began:
        mTouchMoved = false;
        mPreparingClick = true;
        mPreparingClickStartTime = RealTime();
        mLastTouchPos0 = p;
        break;
    case TouchPhase::Moved:
        // The anchor stays at the touch-down point until the slop is left, so slow drift adds up.
        mTouchMoved = mTouchMoved || Moved(p, mLastTouchPos0);
        if (!mTouchMoved) break;
        if (mPreparingClick) {
            // Leaving the slop re-anchors, so the drag starts from here.
            mPreparingClick = false;
            mLastTouchPos0 = p;
        }
        if (!mDisableListeningSwipe) {
            // At density 1, 100 pixels to the right turn the yaw target by -90 degrees, and 100
            // along y change pitch by 60. SetRotation applies the model's own pitch limits later.
            mDampingYaw.SetTarget(mDampingYaw.Target() + (p.x - mLastTouchPos0.x) / (mScreenDensity * -200.0f) * 180.0f);
            mDampingPitch.SetTarget(Mathf::Clamp(
                (p.y - mLastTouchPos0.y) / (mScreenDensity * 300.0f) * 180.0f + mDampingPitch.Target(), -85.0f, 85.0f));
        } else if (TrackballListener* l = Listener()) {
            l->OnTrackballSwipe(Vector3(p.x, p.y, 0.0f));
        }
        mLastTouchPos0 = p;
        break;
    case TouchPhase::Stationary:
        break;
    case TouchPhase::Ended:
        CheckClick(Vector3(p.x, p.y, 0.0f));
        break;
    case TouchPhase::Canceled:
        mPreparingClick = false;
        break;
    }
    // Checked after the switch so that a finger at rest counts too. Clearing the flag makes this
    // fire once and keeps the release from also being a click.
    if (mPreparingClick && RealTime() - mPreparingClickStartTime > m_LongClickSeconds) {
        mPreparingClick = false;
        if (TrackballListener* l = Listener()) l->OnTrackballLongClick(Vector3(p.x, p.y, 0.0f));
    }
}

void Trackball::CheckClick(const Vector3& pos) {
    if (!mPreparingClick) return;
    mPreparingClick = false;
    TrackballListener* l = Listener();
    // A listener that returns true has used the tap, which suppresses the zoom.
    if (l != nullptr && l->OnTrackballClick(pos)) return;
    // An unused tap zooms in to half the maximum, recentred.
    const Node* target = mTargetTransform.Get();
    const Vector3 offset = target ? target->LocalPosition() : Vector3::Zero();
    mDampingX.Reset(offset.x, 0.0f, 0.0f);
    mDampingY.Reset(offset.y, 0.0f, 0.0f);
    mDampingScale.Reset(mScale, 0.0f, mMaxScale * 0.5f);
}

// Compares the directions in which the two fingers travelled: p1 to p2 is one finger, q1 to q2 the
// other. Both going right gives 0 degrees, a move; going apart gives 180, a zoom. Between 60 and
// 120 the gesture stays undecided.
int32_t Trackball::PinchMode(const Vector2& p1, const Vector2& q1, const Vector2& p2, const Vector2& q2) {
    const float angle = Vector2::Angle(p2 - p1, q2 - q1);
    if (angle < 60.0f) return PINCH_MOVE;
    if (angle > 120.0f) return PINCH_ZOOM;
    return PINCH_RESET;
}

void Trackball::TwoFingers() {
    const Touch& t0 = Input::GetTouch(0);
    const Touch& t1 = Input::GetTouch(1);
    if (t0.phase != TouchPhase::Moved && t1.phase != TouchPhase::Moved) return;
    const Vector2 p0 = t0.position, p1 = t1.position;
    const float now = RealTime();

    // Decide from the newest sample that both fingers have since left by
    // more than the slop. Samples stamped 0 were taken before this gesture
    // (the ring is cleared when the touch count changes) and never decide it.
    const float limit = mPinchMode != PINCH_RESET ? now - PinchExpiredTime : 0.0f;
    int32_t mode = mPinchMode;
    int i = mPinchLast;
    do {
        const float time = mPinchTime[static_cast<size_t>(i)];
        if (time < limit || time == 0.0f) break;
        const Vector2& s0 = mPinchPos0[static_cast<size_t>(i)];
        const Vector2& s1 = mPinchPos1[static_cast<size_t>(i)];
        if (Moved(s0, p0) && Moved(s1, p1)) {
            mode = PinchMode(s0, s1, p0, p1);
            break;
        }
        // Steps back to the next older sample; adding PinchNum - 1 keeps the index from going
        // negative at slot 0.
        i = (i + PinchNum - 1) % PinchNum;
    } while (i != mPinchLast);
    if (mode != PINCH_RESET && mode != mPinchMode) {
        mPinchMode = mode;
        // Re-anchoring here drops the distance covered under the old mode, so the model doesn't
        // jump when the new one takes over.
        SaveTouch();
    }

    if (mPinchMode == PINCH_ZOOM) {
        // With a maximum of 5 and density 1, fingers 60 pixels further apart raise the scale
        // target by 5 * 60 / 300 = 1.
        const float spread = (p0 - p1).Magnitude() - (mLastTouchPos0 - mLastTouchPos1).Magnitude();
        mDampingScale.SetTarget(
            Mathf::Clamp(mMaxScale * (spread / mScreenDensity / 300.0f) + mDampingScale.Target(), 1.0f, mMaxScale));
    } else if (mPinchMode == PINCH_MOVE) {
        // The offset follows the midpoint: fingers moving 10 and 20 pixels right shift it by 15
        // pixels, converted to world units.
        const Vector2 d = ((p0 + p1) - mLastTouchPos0 - mLastTouchPos1) / 2.0f * mScreenToWorld;
        mDampingX.SetTarget(mDampingX.Target() + d.x);
        mDampingY.SetTarget(mDampingY.Target() + d.y);
    }

    mLastTouchPos0 = p0;
    mLastTouchPos1 = p1;
    // The new sample overwrites the oldest slot, and only after the decision above has read the
    // ring.
    mPinchLast = (mPinchLast + 1) % PinchNum;
    mPinchPos0[static_cast<size_t>(mPinchLast)] = p0;
    mPinchPos1[static_cast<size_t>(mPinchLast)] = p1;
    mPinchTime[static_cast<size_t>(mPinchLast)] = now;
}

// [SECTION] Springs and pose

void Trackball::Animate(float dt) {
    bool allFinished = true;
    for (Damping* d : mTransformDampings) {
        d->Next(dt);
        allFinished = allFinished && d->Finished();
    }
    // This holds on each update that finds every spring at rest, so the listener must accept
    // repeated stop calls.
    if (allFinished) {
        StopMotion();
        if (TrackballListener* l = Listener()) l->OnTrackballMotionStop(*this);
        return;
    }
    // Scale goes first because SetScale also moves the offset. SetPosition then overrides that
    // while x or y is running, and throughout a MotionTo, whose end point would otherwise drift
    // with the scale. In a plain pinch zoom the scaled offset stands.
    if (!mDampingScale.Finished()) SetScale(mDampingScale.Value());
    if (!mDampingPitch.Finished() || !mDampingYaw.Finished()) SetRotation(mDampingPitch.Value(), mDampingYaw.Value());
    if (mInMotion || !mDampingX.Finished() || !mDampingY.Finished())
        SetPosition(Vector3(mDampingX.Value(), mDampingY.Value(), 0.0f));
    if (TrackballListener* l = Listener()) l->OnTrackballTransform(*this);
}

void Trackball::SetScale(float scale) {
    const float s = Mathf::Clamp(scale, 1.0f, mMaxScale);
    mScale = s;
    if (Node* target = mTargetTransform.Get()) {
        const float old = target->LocalScale().x;
        const Vector3 p = target->LocalPosition();
        target->SetLocalScale(Vector3(s, s, s));
        // Scale the offset too, so the point under the view centre stays put
        // (a target at scale 0 has no such point; its offset is kept).
        if (old != 0.0f) target->SetLocalPosition(Vector3(p.x, p.y, 0.0f) * s / old);
    }
    ShowInfo("Scale:", mScale);
    if (TrackballListener* l = Listener()) l->OnTrackballScale(mScale);
}

void Trackball::SetRotation(float pitch, float yaw) {
    mPitch = Mathf::Clamp(pitch, mMinPitch, mMaxPitch);
    // The sign is kept: 450 becomes 90 and -450 becomes -90. The yaw spring itself is not wrapped
    // and may differ from mYaw by whole turns.
    mYaw = std::fmod(yaw, 360.0f);
    if (Node* target = mTargetTransform.Get()) target->SetLocalRotation(CreateRotation(mPitch, mYaw));
    ShowInfo("Pitch:", mPitch);
    ShowInfo("Yaw:", mYaw);
    if (TrackballListener* l = Listener()) l->OnTrackballRotate(mPitch, mYaw);
}

void Trackball::SetPosition(const Vector3& position) {
    const Vector3 p(position.x, position.y, 0.0f);
    if (Node* target = mTargetTransform.Get()) target->SetLocalPosition(p);
    ShowInfo("PosX:", p.x);
    ShowInfo("PosY:", p.y);
    if (TrackballListener* l = Listener()) l->OnTrackballTranslate(p);
}

void Trackball::SaveTransformValues() {
    const Node* target = mTargetTransform.Get();
    // The offset is read from the node, since SetScale moves it without telling the x and y
    // springs.
    const Vector3 p = target ? target->LocalPosition() : Vector3::Zero();
    mDampingX.Reset(p.x, 0.0f, p.x);
    mDampingY.Reset(p.y, 0.0f, p.y);
    mDampingPitch.Reset(mPitch, 0.0f, mPitch);
    mDampingYaw.Reset(mYaw, 0.0f, mYaw);
    mDampingScale.Reset(mScale, 0.0f, mScale);
}

// Only the motion flag and the friction are reset; spring values and targets stay, so a glide
// under way goes on.
void Trackball::StopMotion() {
    mInMotion = false;
    for (Damping* d : mTransformDampings) d->RevertToInitFriction();
}

void Trackball::ShowInfo(std::string_view label, float value) {
    if (Text* text = sTransformInfoText.Get()) text->SetText(ReplaceInfoLine(text->GetText(), label, value));
}

std::string Trackball::ReplaceInfoLine(std::string text, std::string_view label, float value) {
    char number[48];
    std::snprintf(number, sizeof number, "%.4f", static_cast<double>(value));
    const std::string replacement = std::string(label) + " " + number;
    // Replaces from the label to the end of its line, so "Yaw: 3.0000" becomes "Yaw: 90.0000". The
    // search resumes after the replacement, which contains the label itself and would otherwise be
    // found forever.
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + replacement.size())) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        text.replace(at, end - at, replacement);
    }
    return text;
}

Quaternion Trackball::CreateRotation(float pitch, float yaw) {
    // Yaw acts first, about the model's own upright axis, and pitch then tilts the result, so a
    // vertical drag tilts the same way at any yaw.
    return Quaternion::Euler(pitch, 0.0f, 0.0f) * Quaternion::Euler(0.0f, yaw, 0.0f);
}

// Undoing the pair means undoing pitch before yaw, so this relies on Euler applying x before y.
Quaternion Trackball::CreateInverseRotation(float pitch, float yaw) { return Quaternion::Euler(-pitch, -yaw, 0.0f); }

// [SECTION] Posing

void Trackball::Reset(Node* targetTransform) {
    // Without a target the trackball turns its own node.
    mTargetTransform = targetTransform != nullptr ? targetTransform : &GetNode();
    mScreenToWorld = 1.0f;
    mMaxScale = 5.0f;
    for (Damping* d : mTransformDampings) d->Stop();
    StopMotion();
    // The limits must be in place before SetRotation, which clamps to them.
    mMaxPitch = MaxPitch;
    mMinPitch = -MaxPitch;
    SetScale(1.0f);
    SetRotation(DefaultPitch, DefaultYaw);
    SetPosition(Vector3::Zero());
    SaveTransformValues();
}

void Trackball::ResetTransfrom(const ModelInfo* info) {
    // Scale is set before position because it rescales the offset still on the node.
    SetScale(1.0f);
    Vector3 position = Vector3::Zero();
    if (info == nullptr) {
        SetRotation(DefaultPitch, DefaultYaw);
    } else {
        mMaxPitch = info->m_MaxPitch;
        mMinPitch = info->m_MinPitch;
        SetRotation(info->m_Pitch, info->m_Yaw);
        position = Vector3(info->m_PosX, info->m_PosY, 0.0f);
    }
    SetPosition(position);
    SaveTransformValues();
}

// Turns at once without moving the yaw spring, so a rotation still running sets its own yaw on the
// next update.
void Trackball::OffsetYaw(float deltaYaw) { SetRotation(mPitch, mYaw + deltaYaw); }

void Trackball::MotionTo(const Vector3& targetPos, float pitch, float yaw, float scale, float overshoot,
                         float friction) {
    const float dp = MathUtil::ReduceAngle(pitch - mPitch);
    // From yaw 170 to -170 the difference of -340 reduces to 20, so the spring aims at 190 instead
    // of turning back almost a full circle.
    const float dy = MathUtil::ReduceAngle(yaw - mYaw);
    mDampingX.SetTarget(targetPos.x);
    mDampingY.SetTarget(targetPos.y);
    mDampingPitch.SetTarget(mPitch + dp);
    // Re-based on the wrapped yaw, so the turn takes the short way round.
    mDampingYaw.Reset(mYaw, mDampingYaw.Velocity(), mYaw + dy);
    mDampingScale.SetTarget(scale);
    // This friction lasts until StopMotion, which runs when the springs rest or a finger lands.
    for (Damping* d : mTransformDampings) d->SetFriction(overshoot, friction);
    mInMotion = true;
}

// Takes over settings only; pose, pitch limits, target and listener stay. The current scale is not
// clamped to the new maximum until the next SetScale.
void Trackball::Copy(const Trackball& trackball) {
    m_LongClickSeconds = trackball.m_LongClickSeconds;
    mScreenToWorld = trackball.mScreenToWorld;
    mScreenDensity = trackball.mScreenDensity;
    mTouchSlopPixels = trackball.mTouchSlopPixels;
    mMaxScale = trackball.mMaxScale;
}

}  // namespace kubrin
