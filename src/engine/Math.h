#pragma once
// The engine's math in one include: scalars (Mathf), vectors, quaternions,
// matrices, colours, rectangles, rays, planes and bounds.
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Vector.h"
