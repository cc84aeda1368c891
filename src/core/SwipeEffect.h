#pragma once
// SwipeEffect: the trail that follows the finger while happy hour paints any
// voxel. OnSwip moves the trail node to the world point under the finger,
// in front of the model (z = -10).
#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Camera;
template <class T> class ComponentType;

class SwipeEffect : public Script {
public:
    Ref<Node> child;   // the trail node

    void OnSwip(const Camera* camera, const Vector3& position);

    static void Describe(ComponentType<SwipeEffect>& type);
};

}  // namespace kubrin
