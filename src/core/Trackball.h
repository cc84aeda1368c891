#pragma once
// Trackball: turns touches into the pose of a target node (pitch and yaw, a
// uniform zoom scale, a 2D offset), always through five damped springs that
// are stepped every frame, so motion is smooth and settles by itself.
//
//   trackball->Reset(target);                  default pose, limits and springs
//   trackball->ResetTransfrom(info);           the pose authored with a model (or the default)
//   trackball->MotionTo(pos, pitch, yaw, s, overshoot, friction)   fly there, the short way round
//   trackball->SetListener(listener);          taps, long presses, swipes and pose changes
//
// Gestures: one finger taps (in the frame it lifts), long-presses (held still
// m_LongClickSeconds), or drags (turns the model, or reports swipes while
// DisableListeningSwipe is set); two fingers pinch-zoom or move, decided from
// the recent samples of both fingers. A touch that begins over the UI is
// ignored until a touch begins elsewhere; the springs keep running meanwhile.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Damping.h"
#include "core/TrackballListener.h"
#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

class ModelInfo;
class Node;
class Text;
template <class T>
class ComponentType;

class Trackball : public Script {
public:
    static constexpr float MaxPitch = 85.0f;
    static constexpr float DefaultPitch = -15.0f;
    static constexpr float DefaultYaw = -45.0f;
    static constexpr int32_t PINCH_RESET = 0;
    static constexpr int32_t PINCH_ZOOM = 1;
    static constexpr int32_t PINCH_MOVE = 2;
    static constexpr int PinchNum = 32;
    static constexpr float PinchExpiredTime = 0.2f;   // seconds

    Trackball();
    static void Describe(ComponentType<Trackball>& type);   // template fields (CoreComponents.cpp)

    float m_LongClickSeconds = 0.35f;
    // Developer overlay: when set, each pose setter rewrites its "Scale:",
    // "Pitch:", "Yaw:", "PosX:" or "PosY:" line of this text.
    static Ref<Text> sTransformInfoText;

    // [SECTION] Posing
    void Reset(Node* targetTransform);
    void ResetTransfrom(const ModelInfo* info);
    void OffsetYaw(float deltaYaw);
    void MotionTo(const Vector3& targetPos, float pitch, float yaw, float scale, float overshoot, float friction);
    void Copy(const Trackball& trackball);   // long-click time, scales, density and slop

    // [SECTION] Properties
    TrackballListener* Listener() const;   // null once a listener that is a scene object is destroyed
    void SetListener(TrackballListener* listener);
    float ScreenToWorld() const { return mScreenToWorld; }   // world units per pixel
    void SetScreenToWorld(float value) { mScreenToWorld = value; }
    float ScreenDensity() const { return mScreenDensity; }   // pixels per density unit
    void SetScreenDensity(float value) { mScreenDensity = value; }
    float TouchSlop() const { return mTouchSlopPixels; }     // pixels
    void SetTouchSlop(float value) { mTouchSlopPixels = value; }
    float MaxScale() const { return mMaxScale; }
    void SetMaxScale(float value) { mMaxScale = value; }
    bool DisableListeningSwipe() const { return mDisableListeningSwipe; }
    void SetDisableListeningSwipe(bool value) { mDisableListeningSwipe = value; }
    float Pitch() const { return mPitch; }
    float Yaw() const { return mYaw; }
    float Scale() const { return mScale; }
    bool IsTouching() const { return mTouchCount > 0; }
    Node* TargetTransform() const { return mTargetTransform.Get(); }
    int32_t CurrentPinchMode() const { return mPinchMode; }
    bool InMotion() const { return mInMotion; }

    // [SECTION] Pose setters (also used by the springs each frame)
    void SetScale(float scale);                    // clamped to 1 .. MaxScale; keeps the view centre
    void SetRotation(float pitch, float yaw);      // pitch clamped to the limits, yaw mod 360
    void SetPosition(const Vector3& position);     // offset (x, y, 0)
    void SaveTransformValues();                    // every spring at rest at the current pose
    void StopMotion();

    // The developer overlay's text with every "<label>..." up to the line end
    // replaced by "<label> <value with four decimals>".
    static std::string ReplaceInfoLine(std::string text, std::string_view label, float value);

    static Quaternion CreateRotation(float pitch, float yaw);          // pitch about x after yaw about y
    static Quaternion CreateInverseRotation(float pitch, float yaw);

protected:
    void Start() override;
    void Update() override;

private:
    void CheckTouch();
    void SaveTouch();
    void OneFinger();
    void TwoFingers();
    bool Moved(const Vector2& a, const Vector2& b) const;
    void CheckClick(const Vector3& pos);
    static int32_t PinchMode(const Vector2& p1, const Vector2& q1, const Vector2& p2, const Vector2& q2);
    void Animate(float dt);
    float RealTime() const;
    static void ShowInfo(std::string_view label, float value);

    // Listener: a scene object is followed by a weak handle
    TrackballListener* mListener = nullptr;
    Ref<Object> mListenerObject;
    bool mListenerIsObject = false;
    // Settings
    float mScreenToWorld = 1.0f;
    float mScreenDensity = 1.0f;
    float mTouchSlopPixels = 24.0f;
    float mMaxScale = 1.0f;
    bool mDisableListeningSwipe = false;
    // Pose
    float mPitch = 0.0f, mYaw = 0.0f;   // degrees
    float mMaxPitch = MaxPitch, mMinPitch = -MaxPitch;
    float mScale = 1.0f;
    Ref<Node> mTargetTransform;
    // Touch state
    bool mTouchDownOnUI = false;
    bool mTouchMoved = false;
    bool mPreparingClick = false;
    float mPreparingClickStartTime = 0.0f;   // real seconds
    int32_t mTouchCount = 0;                 // touches seen last frame
    Vector2 mLastTouchPos0, mLastTouchPos1;  // anchors of finger 0 and 1
    int32_t mPinchMode = PINCH_RESET;
    std::array<Vector2, PinchNum> mPinchPos0{}, mPinchPos1{};   // ring of two-finger samples
    std::array<float, PinchNum> mPinchTime{};                   // real seconds; 0: not of this gesture
    int32_t mPinchLast = 0;
    // Springs
    Damping mDampingX{0.0f, Damping::FastFriction};
    Damping mDampingY{0.0f, Damping::FastFriction};
    Damping mDampingPitch{0.0f, Damping::TouchFriction};
    Damping mDampingYaw{0.0f, Damping::TouchFriction};
    Damping mDampingScale{0.0f, Damping::TouchFriction};
    std::array<Damping*, 5> mTransformDampings;   // X, Y, pitch, yaw, scale
    bool mInMotion = false;
};

}  // namespace kubrin
