#pragma once
// LandscapePlacement: a second placement of a node's rectangle for windows
// wider than tall. The template's own anchors, pivot and position are the
// portrait ones; in landscape the node takes these, and it changes back when
// the window does (checked once a frame; nothing moves while the shape holds).
//
//   {"component": "LandscapePlacement", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5],
//    "pivot": [1, 0.5], "anchoredPosition": [-48, 0]}
//
// The size and scale stay the template's unless given ("sizeDelta": [w, h],
// "scale": s).
#include "engine/math/Vector.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;

class LandscapePlacement : public Script {
public:
    static constexpr float kKeep = -1.0e9f;
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{kKeep, kKeep};   // kKeep: the template's
    float scale = 1.0f;

    // Places the node for the window's shape now.
    void Apply();
    bool IsLandscape() const { return mApplied == Shape::Landscape; }

    static void Describe(ComponentType<LandscapePlacement>& type);

protected:
    void Awake() override;
    void Update() override { Apply(); }

private:
    enum class Shape { None, Portrait, Landscape };
    Shape mApplied = Shape::None;
    Vector2 mPortraitAnchorMin, mPortraitAnchorMax, mPortraitPivot, mPortraitPosition, mPortraitSize;
    Vector3 mPortraitScale{1, 1, 1};
};

}  // namespace kubrin
