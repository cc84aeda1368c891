#pragma once
// The engine's scene components for node templates: "Camera" (projection,
// clear flags and colour, depth, culling mask), "MeshFilter" (mesh),
// "MeshRenderer" (materials, material), "MeshCollider" (mesh) and
// "FrameAnimation" (m_FrameRate, m_Loop). Registered with the engine's own
// types the first time the registry is used.
namespace kubrin {

void RegisterSceneComponents();

}  // namespace kubrin
