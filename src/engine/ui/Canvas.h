#pragma once
// Canvases, their scaling and canvas groups.
//
//   Canvas         a screen-space UI root drawn above the 3D view; a nested
//                  canvas with overrideSorting draws at its own sortingOrder
//   CanvasScaler   sizes a root canvas to the screen in reference units
//                  (1080 x 1920, match 0.5 by default; screenMatchMode
//                  "Expand" keeps the whole reference rectangle on screen)
//   CanvasGroup    alpha, interactable and blocksRaycasts for a whole subtree
//
// A root canvas's node is placed by UiSystem every frame: its rectangle is
// the screen in canvas units and its scale turns units into pixels, so world
// positions under it are screen pixels.
#include "engine/scene/Component.h"
#include "engine/ui/CanvasScaling.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

template <class T>
class ComponentType;

class Canvas : public Behaviour {
public:
    bool overrideSorting = false;   // nested canvases: draw at sortingOrder instead of in place
    int sortingOrder = 0;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();            // the topmost canvas above (this one when root)
    // Screen pixels per canvas unit (from the root canvas's scale).
    float ScaleFactor() const;
    RectTransform& GetRectTransform() { return RectTransform::Add(GetNode()); }

    // Places a root canvas for a screen of width x height pixels.
    void FitToScreen(int width, int height);

    static void Describe(ComponentType<Canvas>& type);

protected:
    void Awake() override { GetRectTransform(); }
};

class CanvasScaler : public Behaviour {
public:
    Vector2 referenceResolution = CanvasScaling::kReferenceResolution;
    float matchWidthOrHeight = CanvasScaling::kMatch;
    CanvasScaling::Mode screenMatchMode = CanvasScaling::Mode::MatchWidthOrHeight;

    float ScaleFactorFor(int width, int height) const {
        return CanvasScaling::ScaleFactor({float(width), float(height)}, referenceResolution, matchWidthOrHeight,
                                          screenMatchMode);
    }
    static void Describe(ComponentType<CanvasScaler>& type);
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(ComponentType<CanvasGroup>& type);
    // What the groups above `node` (and on it) allow, combined.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const Node& node);
};

}  // namespace kubrin
