#pragma once
// A fresh engine with one screen-space canvas (1080 x 1920 reference units)
// fitted to a 540 x 960 screen, so 1 canvas unit = 0.5 pixel.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace kubrin::test {

class UiTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    void SetUp() override {
        RegisterUiComponents();
        mCanvas = Scene().CreateNode("Canvas");
        mCanvas->AddComponent<Canvas>();
        mCanvas->AddComponent<CanvasScaler>();
        Update();
    }

    kubrin::Scene& Scene() { return mEngine.GetScene(); }
    // Fits the canvases and rebuilds layouts, as a frame's render phase does.
    void Update() { UiSystem::Instance().UpdateCanvases(Scene(), kWidth, kHeight); }

    // A child rectangle with the given anchors, pivot, position and size.
    Node* AddRect(Node* parent, std::string name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                  Vector2 position, Vector2 size) {
        Node* n = Scene().CreateNode(std::move(name), parent);
        RectTransform& rt = RectTransform::Add(*n);
        UiRect v;
        v.anchorMin = anchorMin;
        v.anchorMax = anchorMax;
        v.pivot = pivot;
        v.anchoredPosition = position;
        v.sizeDelta = size;
        rt.SetValues(v);
        return n;
    }
    // A centred image of `size` at `position` (canvas units from the parent's centre).
    Image* AddImage(Node* parent, std::string name, Vector2 position, Vector2 size) {
        Node* n = AddRect(parent, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        return n->AddComponent<Image>();
    }

    // One touch: screen pixels, as Input would report it.
    static Touch T(int finger, TouchPhase phase, Vector2 position, Vector2 delta = {}) {
        Touch t;
        t.fingerId = finger;
        t.phase = phase;
        t.position = position;
        t.deltaPosition = delta;
        return t;
    }
    void Send(const Touch& t) { EventSystem::Instance().Process({t}, 0.0f); }

    Engine mEngine;
    Node* mCanvas = nullptr;
};

}  // namespace kubrin::test
