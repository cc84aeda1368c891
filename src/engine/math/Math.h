#pragma once
// The engine's math in one include: scalars (Mathf), vectors, quaternions,
// matrices, colours, rectangles, rays, planes and bounds.
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
