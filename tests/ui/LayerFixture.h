/*
 * Builds the layer scene from JSON and gives tests the means to drive it and to see what the
 * manager did. SetUp registers the component types, loads the scene text and initialises the
 * manager; a test then pushes or pops layers, calls Settle to run the transition out, and compares
 * StackNames and TakeLayerEvents with what it expects. The recording layers reach the fixture's
 * event list through the global sLayerEvents, which is set only between SetUp and TearDown.
 */
#pragma once
// A scene with a layer manager over three screens (Recommend, Discover,
// MyWork) and templates for dialogs, with layers that write each hook the
// manager calls into one event list ("Discover:OnHide"). Frames are 0.1 s,
// so a shipped transition (a quarter second or less) ends within three.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/UiComponents.h"
#include "ui/Dialog.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"

namespace kubrin::test {

// Layers are created from template text and cannot be handed the fixture, so they find its list
// here. Null means that nothing is recorded.
inline std::vector<std::string>* sLayerEvents = nullptr;

// Wraps a layer or dialog class and notes each hook. OnShow, OnHide and OnBackPressed go on to the
// base class after the note; the other hooks stop here, so a base class's own work in them does
// not run in these tests.
template <class Base>
class Recording : public Base {
public:
    void OnShow() override { Note("OnShow"); Base::OnShow(); }
    void OnTranslucentShow() override { Note("OnTranslucentShow"); }
    void OnEnterAnimationEnd() override { Note("OnEnterAnimationEnd"); }
    void OnExitAnimationStart() override { Note("OnExitAnimationStart"); }
    void OnHide() override { Note("OnHide"); Base::OnHide(); }
    void OnTranslucentHide() override { Note("OnTranslucentHide"); }
    void OnAppPause() override { Note("OnAppPause"); }
    // The seconds are cut to a whole number, so 3.0 is noted as "OnAppResume 3".
    void OnAppResume(float seconds) override { Note("OnAppResume " + std::to_string(int(seconds))); }
    bool HandleMessage(const Message& msg) override {
        Note("HandleMessage " + std::to_string(msg.what) + " " + msg.extra);
        return true;
    }
    void OnBackPressed() override { Note("OnBackPressed"); Base::OnBackPressed(); }

    // Describes the fields of the wrapped class, so that templates can set them on the recording
    // type too. The choice is made at compile time, and only the call that fits Base is compiled.
    static void Describe(ComponentType<Recording>& type) {
        if constexpr (std::is_base_of_v<Dialog, Base>) DescribeDialogFields(type);
        else DescribeLayerFields(type);
    }

private:
    void Note(const std::string& hook) {
        if (sLayerEvents) sLayerEvents->push_back(this->Name() + ":" + hook);
    }
};
using RecordingLayer = Recording<LayerMain>;
using RecordingDialog = Recording<Dialog>;

class LayerTest : public SceneTest {
protected:
    // The three screens differ in their banner settings: Recommend has none, Discover has banner
    // layout, and MyWork has banner layout with an offset. The banner test relies on this.
    static constexpr const char* kLayers = R"({"name": "Layers", "nodes": [{
      "name": "Main", "components": [{"component": "UIAnimationManager"}],
      "children": [
        {"name": "Manager", "components": [{"component": "LayerManager", "m_Container": "Canvas/Layers",
          "m_LayerDefaultEnterAnimation": "layer_slide_in", "m_LayerDefaultExitAnimation": "layer_slide_out",
          "m_DialogDefaultEnterAnimation": "dialog_show", "m_DialogDefaultExitAnimation": "dialog_hide",
          "m_Layers": ["Canvas/Layers/Recommend", "Canvas/Layers/Discover", "Canvas/Layers/MyWork"]}]},
        {"name": "Canvas", "rect": {}, "components": [{"component": "Canvas"}], "children": [
          {"name": "Layers", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
            {"name": "Recommend", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"component": "RecordingLayer"}]},
            {"name": "Discover", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"component": "RecordingLayer", "m_BannerLayoutEnable": true}],
             "children": [{"name": "button_go", "tag": "ButtonNoAnim", "rect": {},
                           "components": [{"component": "Image"}]}]},
            {"name": "MyWork", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"component": "RecordingLayer", "m_BannerLayoutEnable": true, "m_OffsetYOnBanner": -156}]}
          ]}
        ]}
      ]}]})";

    void SetUp() override {
        sLayerEvents = &layerEvents;
        // Registration comes before loading, because the scene text refers to component types by
        // name.
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        ComponentRegistry::Register<RecordingLayer>("RecordingLayer");
        ComponentRegistry::Register<RecordingDialog>("RecordingDialog");
        NodeTemplate::LoadSceneFromText(scene, "Layers", kLayers);
        manager = scene.Find("/Main/Manager")->GetComponent<LayerManager>();
        ASSERT_NE(manager, nullptr);
        manager->InitLayers();
    }
    // The event list is destroyed before the base class's part of the fixture, so the pointer is
    // cleared for hooks that might still run after that.
    void TearDown() override { sLayerEvents = nullptr; }

    // A dialog template: {name} with a "button_ok" and the given extra fields.
    static std::shared_ptr<const NodeTemplate> DialogTemplate(const std::string& name, const std::string& fields = "") {
        // The extra fields are raw JSON placed inside the component, such as "m_DestroyOnClose":
        // true. The comma is added only when there are some.
        return NodeTemplate::Parse(name, R"({"name": ")" + name + R"(", "rect": {},
          "components": [{"component": "RecordingDialog")" + (fields.empty() ? "" : ", " + fields) + R"(}],
          "children": [{"name": "panel", "rect": {}, "children": [
            {"name": "button_ok", "tag": "ButtonNoAnim", "rect": {}, "components": [{"component": "Image"}]}]}]})");
    }

    // Finds any layer the manager knows, whether or not it is on the stack.
    LayerMain* Layer(const std::string& name) const { return manager->GetLayer(name); }
    // Frames until the running transition has ended (at most 2 s).
    void Settle() {
        // Runs no frame when nothing is moving, and does not fail if the limit is reached. Pushes
        // that were queued during a transition are run out as well.
        for (int i = 0; i < 20 && manager->mLayerAnimating; ++i) Frame(0.1f);
    }
    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        for (const auto& layer : manager->mLayerStack) names.push_back(layer ? layer->Name() : "(gone)");
        return names;
    }
    // Hands over the events and leaves the list empty, so each check sees only what happened since
    // the one before.
    std::vector<std::string> TakeLayerEvents() { return std::exchange(layerEvents, {}); }

    std::vector<std::string> layerEvents;
    Log::Capture log;
    LayerManager* manager = nullptr;
};

}  // namespace kubrin::test
