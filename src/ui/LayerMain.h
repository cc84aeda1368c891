#pragma once
// LayerMain: the scene script of one screen. Screens are opaque layers;
// dialogs (Dialog.h) are translucent ones. The LayerManager opens and closes
// them by their node's name and calls the hooks below as they are covered,
// uncovered, paused and resumed.
//
//   class ShopMain : public LayerMain {
//       void OnClick(Node* node) override { if (node->Name() == "back") PopLayer(); }
//   };
//
// Fields named m_ are set in the scene or the layer's template (LayerFields.h
// describes them for subclasses). Animations are names of files under
// "Animation/" ("" for none).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Script.h"

namespace kubrin {

class LayerManager;
struct Message;
template <class T>
class ComponentType;

class LayerMain : public Script {
public:
    Ref<LayerManager> m_GameMain;       // the root; set in the scene or by a dialog's show operation
    std::string m_EnterAnimation;       // "" : the manager's default for the layer's kind
    std::string m_ExitAnimation;
    std::string m_NormalAnimation;      // looping idle animation after the enter animation
    bool m_DestroyOnClose = false;      // forgotten and destroyed when its exit ends
    bool m_BannerLayoutEnable = false;  // gives room to the advertising banner
    int32_t m_OffsetYOnBanner = 0;      // not 0: moves by this much instead of shrinking

    bool sourceDataChanged = false;     // free for subclasses
    bool canEscape = false;             // the back key may act; true once created
    int32_t sortingOrder = 0;           // the drawing order last given by the manager

    // Told the name of every layer that shows, so the bars follow the front layer.
    static inline std::function<void(const std::string& name)> sOnLayerShown;

    // [SECTION] Hooks, called by the manager
    virtual void OnShow();
    virtual void OnTranslucentShow() {}
    virtual void OnEnterAnimationEnd() {}
    virtual void OnExitAnimationStart() {}
    virtual void OnHide() {}
    virtual void OnTranslucentHide() {}
    virtual void OnAppResume(float pauseSeconds) {}
    virtual void OnAppPause() {}
    virtual bool CanClick();
    virtual void OnClick(Node* clicked) {}
    virtual bool HandleMessage(const Message& msg) { return false; }
    virtual bool IsOpaque() { return true; }
    virtual bool IsDialog() { return false; }
    virtual void OnBackPressed();
    // Moves the layer by m_OffsetYOnBanner and answers true, or answers
    // false (the manager resizes it) when that offset is 0.
    virtual bool OnBannerChange(int32_t bannerHeight);

    // [SECTION] Helpers on the manager (m_GameMain, else the scene's manager)
    LayerMain* PushLayer(const std::string& name);
    LayerMain* PopLayer();
    LayerMain* PopToLayer(const std::string& name);
    bool IsAppPausing() const;
    bool IsVisible() const { return GetNode().ActiveSelf(); }
    LayerManager* Manager() const;

    static void Describe(ComponentType<LayerMain>& type);

protected:
    // The creation step: every button of the layer's tree reports to OnClick.
    void Awake() override;
};

// A top-level screen of the navigation bar. Its back key is meant to ask
// whether to quit; until the quit dialog exists the key leaves it open
// rather than close the app's last screen.
class NavigationLayer : public LayerMain {
public:
    void OnBackPressed() override {}

    static void Describe(ComponentType<NavigationLayer>& type);
};

}  // namespace kubrin
