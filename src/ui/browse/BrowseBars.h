#pragma once
// The bars around the browse screens: the navigation bar at the bottom (five
// items, one per top-level screen) and the title bar at the top (title, coin
// balance, coin, settings and back buttons). Both follow the front layer:
// every layer's OnShow tells them its name.
//
//   NavigationBarMain::sInstance->OnItemClick(BarItemType::DISCOVER);   // focus and push "Discover"
//   TitleBarMain::sInstance->OnLayerFocus("SubDiscover");              // title and back mode
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Script.h"
#include "ui/Observable.h"
#include "ui/Publisher.h"

namespace kubrin {

class LayerManager;
class LocalizationUITitleBarText;
class NavigationBarMain;
class Sprite;
template <class T>
class ComponentType;

enum class BarItemType : int32_t { SHOP = 0, DISCOVER = 1, RECOMMEND = 2, MYWORK = 3, LUCKY = 4 };

class NavigationBarItem : public Script {
public:
    static constexpr const char* LOCALIZATION_NAVIGATION_BAR_ITEM_CHOOSE_KEY_PREFIX = "navigation_bar_item_choose_key_";
    static constexpr const char* LOCALIZATION_NAVIGATION_BAR_ITEM_UNCHOOSE_KEY_PREFIX =
        "navigation_bar_item_unchoose_key_";

    BarItemType m_ItemType = BarItemType::RECOMMEND;
    std::string m_GetFocusSprite, m_LostFocusSprite;   // sprite paths, the fallbacks of the sheet's
    Ref<Node> m_Icon;                                  // the image that changes (null: this node's)
    Ref<Node> m_Label;                                 // text tinted with the focus (optional)
    Ref<Node> m_RedPoint;
    Ref<NavigationBarMain> m_NavigationBarMain;
    bool mGetFocus = false;

    virtual void SetItemFocus(bool focus);
    virtual void OnClick(Node* clicked);
    virtual void RefreshRedPointState() {}

    static void Describe(ComponentType<NavigationBarItem>& type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    ListenerId mLanguage;
};

// Shows its red point when the catalog's models were updated; a tap clears it.
class MyWorkNavigationBarItem : public NavigationBarItem, public Observer {
public:
    void OnClick(Node* clicked) override;
    void OnUpdate(Observable& source, const std::any& arg) override;
    static void Describe(ComponentType<MyWorkNavigationBarItem>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool mObserving = false;
};

class NavigationBarMain : public Script {
public:
    static inline NavigationBarMain* sInstance = nullptr;

    std::vector<Ref<NavigationBarItem>> m_BarItemList;
    Ref<LayerManager> m_GameMain;

    void SetItemFocus(const std::string& layerName);
    void SetItemFocus(BarItemType type);
    void OnItemClick(BarItemType type);
    static std::string GetLayer(BarItemType type);

    static void Describe(ComponentType<NavigationBarMain>& type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    LayerManager* Manager() const;
};

class TitleBarMain : public Script, public Observer {
public:
    static constexpr const char* RECOMMEND_TITLE = "Kubrin";
    static constexpr const char* DISCOVER_TITLE = "Discover";
    static constexpr const char* SUBDISCOVER_TITLE = "Subdiscover";
    static constexpr const char* MYWORK_TITLE = "My Work";
    static constexpr const char* LUCKY_TITLE = "Lucky";
    static constexpr const char* SHOP_TITLE = "Shop";
    static constexpr const char* GD_FOLLOW_US_FIRST_CLICK = "follow_us_first_click";
    static constexpr float CLICK_INTERVAL = 0.5f;   // real seconds; closer taps are dropped

    static inline TitleBarMain* sInstance = nullptr;
    static inline bool sDebug = false;   // developers' runs: the title opens the language dialog

    Ref<LayerManager> m_GameMain;
    Ref<Node> m_Title;
    Ref<LocalizationUITitleBarText> m_TitleBarText;
    Ref<Node> m_CoinText, m_CoinAdd, m_Back, m_Setting, m_SettingRedPoint;
    float lastClickTime = -1000.0f;
    int32_t test = 0;

    void OnLayerFocus(const std::string& layerName);
    void SetButtonState(bool settingActive);
    void SetTitleName(const std::string& text);
    void OnClick(Node* clicked);
    void OnUpdate(Observable& source, const std::any& arg) override;
    void RefreshSettingRedPoint();

    static void Describe(ComponentType<TitleBarMain>& type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    LayerManager* Manager() const;
    void ShowCoins();
    bool mObserving = false;
};

}  // namespace kubrin
