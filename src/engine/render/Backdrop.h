#pragma once
// Backdrop: a full-screen picture behind an orthographic scene.
//
//   FitBackdrop(background, camera)   spans the view's width, top aligned
#include "engine/render/Camera.h"

namespace kubrin {

class Node;

// Scales and places the background (a unit quad whose renderer carries the
// picture as "_MainTex") so it spans the screen width plus one pixel on each
// side, keeps the picture's aspect, and meets the top of the camera's
// orthographic view. Its z is kept; nothing happens without a picture.
void FitBackdrop(Node* background, const Camera* camera);

}  // namespace kubrin
