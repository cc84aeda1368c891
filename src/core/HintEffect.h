#pragma once
// HintEffect: the pulsing marker on a hinted voxel. Its node sits beside the
// model node (same parent) and takes the model's local pose, so m_Child can
// stand at the voxel's origin in model space; m_HintFace goes onto the hinted
// face and m_Scalable pulses between 1 and 3 every 2 s.
//
//   effect->StartHint(model, voxel, normal, colour);   shows it
//   effect->StopHint();                                 hides it
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Voxel;
template <class T> class ComponentType;

class HintEffect : public Script {
public:
    float mStartTime = -1.0f;   // seconds since the hint started; -1 when hidden
    Ref<Node> m_Child;          // placed at the voxel
    Ref<Node> m_HintFace;       // optional: placed on the hinted face
    Ref<Node> m_Scalable;       // optional: pulses

    void StartHint(Node* voxelObject, const Voxel& voxel, const Vector3& normal, const Color& color);
    void StopHint();
    bool IsShown() const { return mStartTime >= 0.0f; }

    static float PulseScale(float seconds);   // 1 at 0 s, 3 at 1 s, 1 at 2 s
    static void Describe(ComponentType<HintEffect>& type);

protected:
    void Update() override;
};

}  // namespace kubrin
