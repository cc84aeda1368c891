#pragma once
// Backdrop: a full-screen picture behind an orthographic scene.
//
//   FitBackdrop(background, camera)   covers the view, top aligned
//   {"component": "Backdrop"}         on the picture's node: fitted when it
//                                     shows and again whenever the window's
//                                     size or the camera's view changes
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Node;
template <class T>
class ComponentType;

// Scales and places the background (a unit quad whose renderer carries the
// picture as "_MainTex") so it spans the screen width plus one pixel on each
// side, keeps the picture's aspect, and meets the top of the camera's
// orthographic view; on a screen narrower than the picture it grows until it
// also reaches one pixel below the bottom, so no screen shape leaves a bare
// band. Its z is kept; nothing happens without a picture.
void FitBackdrop(Node* background, const Camera* camera);

class Backdrop : public Script {
public:
    Ref<Camera> m_Camera;   // the main camera when not set

    static void Describe(ComponentType<Backdrop>& type);

protected:
    void OnEnable() override { Refit(true); }
    void LateUpdate() override { Refit(false); }

private:
    void Refit(bool always);
    int mWidth = 0, mHeight = 0;
    float mViewSize = 0.0f;
};

}  // namespace kubrin
