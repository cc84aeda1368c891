/*
 * Keeps the two bars around the browse screens in step with the layer in front. A tap on a
 * navigation item goes to NavigationBarMain, which lights that item and pushes its layer, while
 * the title bar pops or pushes layers according to the name of the tapped node. The name of a
 * shown layer comes back through SetItemFocus and OnLayerFocus, so a screen opened by other means
 * moves the bars as well. Each bar publishes itself in sInstance between Awake and OnDestroy.
 * Listeners and observers registered here are taken back in OnDestroy, because they refer to the
 * component itself.
 */
#include "ui/browse/BrowseBars.h"

#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "ui/LayerMain.h"
#include "ui/LayerManager.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"
#include "ui/shell/LanguageDialog.h"
#include "ui/shell/CoinFlyView.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"

namespace kubrin {

namespace {

// Pushing a layer the scene does not have (a screen still to come) is no crash.
void PushNamed(LayerManager* manager, const std::string& name) {
    if (manager) manager->TryPushLayer(name);
}

// A null node, or one without an Image, is passed over, so callers can hand in optional scene
// references unchecked.
void Tint(Node* node, const Color& color) {
    if (Image* image = node ? node->GetComponent<Image>() : nullptr) image->SetColor(color);
}

// A template because each component type has its own description, while the member pointers all
// belong to NavigationBarItem, which the My Work item inherits. The enum names stand in the order
// of BarItemType's values: "LUCKY" at index 4 is BarItemType::LUCKY.
template <class Item>
void DescribeItemFields(ComponentType<Item>& type) {
    type.Enum("m_ItemType", &NavigationBarItem::m_ItemType, {"SHOP", "DISCOVER", "RECOMMEND", "MYWORK", "LUCKY"})
        .Field("m_GetFocusSprite", &NavigationBarItem::m_GetFocusSprite)
        .Field("m_LostFocusSprite", &NavigationBarItem::m_LostFocusSprite)
        .Field("m_Icon", &NavigationBarItem::m_Icon)
        .Field("m_Label", &NavigationBarItem::m_Label)
        .Field("m_RedPoint", &NavigationBarItem::m_RedPoint)
        .Field("m_NavigationBarMain", &NavigationBarItem::m_NavigationBarMain);
}

// Gives 0 when no engine is running. The first tap still passes then, because lastClickTime starts
// at -1000 and 0 + 1000 is above the interval.
float RealSeconds() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetClock().RealtimeSinceStartup() : 0.0f;
}

}  // namespace

// [SECTION] Navigation bar items

void NavigationBarItem::Awake() {
    // The lambda calls the virtual OnClick, so a subclass's override gets the tap without
    // attaching a button of its own. A language change repaints with the stored focus, because the
    // sprite is looked up in the localization sheet.
    SceneUtil::AttachButton(&GetNode(), [this](Node* n) { OnClick(n); });
    mLanguage = Notification::Publisher::Instance().Register(
        Notification::EventKeyDef::LOCALIZATION, [this](const std::string&, const std::any&) { SetItemFocus(mGetFocus); });
}

void NavigationBarItem::OnDestroy() {
    // The listener captured this; left registered, the next language change would call into a
    // destroyed item.
    Notification::Publisher::Instance().Unregister(Notification::EventKeyDef::LOCALIZATION, mLanguage);
}

void NavigationBarItem::Start() {
    SetItemFocus(mGetFocus);
    RefreshRedPointState();
}

// Paints one of two states and remembers it for Start and the language listener. The sheet key is
// the state's prefix plus the item's number: DISCOVER (1) looks up
// navigation_bar_item_choose_key_1 when focused and navigation_bar_item_unchoose_key_1 when not.
void NavigationBarItem::SetItemFocus(bool focus) {
    mGetFocus = focus;
    const std::string key = std::string(focus ? LOCALIZATION_NAVIGATION_BAR_ITEM_CHOOSE_KEY_PREFIX
                                              : LOCALIZATION_NAVIGATION_BAR_ITEM_UNCHOOSE_KEY_PREFIX) +
                            std::to_string(int32_t(m_ItemType));
    const std::string& fallbackPath = focus ? m_GetFocusSprite : m_LostFocusSprite;
    Node* icon = m_Icon ? m_Icon.Get() : &GetNode();
    if (Image* image = icon->GetComponent<Image>()) {
        // With no path set, the sprite already on the image becomes the fallback.
        std::shared_ptr<Sprite> fallback = fallbackPath.empty() ? image->GetSprite() : ResourceManager::LoadSprite(fallbackPath, true);
        image->SetSprite(Localization::Instance().GetSprite(key, fallback));
    }
    // The focused tab sits on the accent pill in white; the others are muted on the bar.
    const Color muted(0.455f, 0.4f, 0.753f, 1.0f), white(1, 1, 1, 1);
    if (m_Icon) {
        Tint(m_Icon.Get(), focus ? white : muted);
        // With a separate icon node, this node's own image is the pill: accent when focused, alpha
        // 0 otherwise so that the bar shows through. If the icon is this very node, the pill's
        // colour would overwrite the tint just set, hence the check.
        if (m_Icon.Get() != &GetNode()) Tint(&GetNode(), focus ? Color(0.424f, 0.31f, 0.965f, 1.0f) : Color(1, 1, 1, 0));
    }
    if (m_Label) SceneUtil::SetColor(m_Label.Get(), focus ? white : muted);
}

void NavigationBarItem::OnClick(Node*) {
    if (m_NavigationBarMain) m_NavigationBarMain->OnItemClick(m_ItemType);
    if (m_ItemType == BarItemType::SHOP) AppUtils::Upload101(StatCode::VOXEL_SHOP_SHOW, "", "2", "0");
}

void NavigationBarItem::Describe(ComponentType<NavigationBarItem>& type) { DescribeItemFields(type); }

void MyWorkNavigationBarItem::Awake() {
    NavigationBarItem::Awake();
    // The result is kept so that OnDestroy unregisters only what was really registered.
    mObserving = DataController::Instance().Register(DataController::OBSERVER_MODEL_UPDATE, this);
}

void MyWorkNavigationBarItem::OnDestroy() {
    if (mObserving) DataController::Instance().Unregister(DataController::OBSERVER_MODEL_UPDATE, this);
    mObserving = false;
    NavigationBarItem::OnDestroy();
}

void MyWorkNavigationBarItem::OnUpdate(Observable&, const std::any&) {
    if (m_RedPoint) m_RedPoint->SetActive(true);
}

void MyWorkNavigationBarItem::OnClick(Node* clicked) {
    // The base call lights the tab and pushes the layer; the point goes out last, so an update
    // raised during the push does not leave it lit.
    NavigationBarItem::OnClick(clicked);
    if (m_RedPoint) m_RedPoint->SetActive(false);
}

void MyWorkNavigationBarItem::Describe(ComponentType<MyWorkNavigationBarItem>& type) { DescribeItemFields(type); }

// [SECTION] Navigation bar

void NavigationBarMain::Awake() { sInstance = this; }

void NavigationBarMain::OnDestroy() {
    // If a second bar has woken before the first is destroyed, sInstance already names the second
    // one and must stay.
    if (sInstance == this) sInstance = nullptr;
}

LayerManager* NavigationBarMain::Manager() const {
    // The scene's reference wins over the global manager. Both may be unset, so callers have to
    // accept null.
    return m_GameMain ? m_GameMain.Get() : LayerManager::sInstance;
}

void NavigationBarMain::Start() {
    // The focus is set by hand because a home screen shown before this bar's Awake found sInstance
    // null and could not light its tab.
    SetItemFocus(BarItemType::RECOMMEND);
    // The root may have opened the home screen already in its own first frame.
    LayerManager* manager = Manager();
    if (manager && !manager->IsCurrentLayer(GetLayer(BarItemType::RECOMMEND)))
        PushNamed(manager, GetLayer(BarItemType::RECOMMEND));
}

void NavigationBarMain::SetItemFocus(BarItemType type) {
    for (const auto& item : m_BarItemList)
        if (item) item->SetItemFocus(item->m_ItemType == type);
}

void NavigationBarMain::SetItemFocus(const std::string& layerName) {
    // A category screen has no tab of its own and keeps Discover lit. A name not listed here, such
    // as "Setting", changes nothing, so the tab last chosen stays lit.
    if (layerName == "Discover" || layerName == "SubDiscover") SetItemFocus(BarItemType::DISCOVER);
    else if (layerName == "Lucky") SetItemFocus(BarItemType::LUCKY);
    else if (layerName == "Recommend") SetItemFocus(BarItemType::RECOMMEND);
    else if (layerName == "Shop") SetItemFocus(BarItemType::SHOP);
    else if (layerName == "MyWork") SetItemFocus(BarItemType::MYWORK);
}

void NavigationBarMain::OnItemClick(BarItemType type) {
    // The tab lights before the push; once the layer shows, the same item is focused again by the
    // layer's name, which changes nothing.
    SetItemFocus(type);
    PushNamed(Manager(), GetLayer(type));
}

std::string NavigationBarMain::GetLayer(BarItemType type) {
    // These names have to agree with the ones compared in SetItemFocus and
    // TitleBarMain::OnLayerFocus, or a pushed screen would not light its tab or set its title.
    switch (type) {
        case BarItemType::SHOP: return "Shop";
        case BarItemType::DISCOVER: return "Discover";
        case BarItemType::RECOMMEND: return "Recommend";
        case BarItemType::MYWORK: return "MyWork";
        case BarItemType::LUCKY: return "Lucky";
    }
    // Reached only by a number outside the enumerators, which goes to the home screen.
    return "Recommend";
}

void NavigationBarMain::Describe(ComponentType<NavigationBarMain>& type) {
    type.Field("m_BarItemList", &NavigationBarMain::m_BarItemList).Field("m_GameMain", &NavigationBarMain::m_GameMain);
}

// [SECTION] Title bar

void TitleBarMain::Awake() { sInstance = this; }

void TitleBarMain::OnDestroy() {
    if (sInstance == this) sInstance = nullptr;
    // The target is cleared only while it is still this bar's icon, so one set since by another
    // bar survives.
    if (Node* coins = m_CoinAdd.Get(); coins != nullptr && CoinFlyView::BalanceTarget() == SceneUtil::FindChild(coins, "icon"))
        CoinFlyView::SetBalanceTarget(nullptr);
    if (mObserving) DataController::Instance().Unregister(DataController::OBSERVER_COIN, this);
    mObserving = false;
}

LayerManager* TitleBarMain::Manager() const { return m_GameMain ? m_GameMain.Get() : LayerManager::sInstance; }

void TitleBarMain::Start() {
    // All buttons share one handler, which tells them apart by node name.
    for (Node* button : {m_CoinAdd.Get(), m_Back.Get(), m_Setting.Get()})
        if (button) SceneUtil::AttachButton(button, [this](Node* n) { OnClick(n); });
    if (m_Title) SceneUtil::AttachButton(m_Title.Get(), [this](Node* n) { OnClick(n); });
    mObserving = DataController::Instance().Register(DataController::OBSERVER_COIN, this);
    ShowCoins();
    RefreshSettingRedPoint();
    // Coins claimed in a reward dialog fly to the balance's icon.
    if (Node* coins = m_CoinAdd.Get()) CoinFlyView::SetBalanceTarget(SceneUtil::FindChild(coins, "icon"));
}

// Reads the balance afresh from the controller, which is why OnUpdate can ignore its argument and
// Start can call this for the first value.
void TitleBarMain::ShowCoins() {
    if (m_CoinText) SceneUtil::SetText(m_CoinText.Get(), std::to_string(DataController::Instance().Coins()));
}

void TitleBarMain::OnUpdate(Observable&, const std::any&) { ShowCoins(); }

void TitleBarMain::RefreshSettingRedPoint() {
    if (!m_SettingRedPoint) return;
    const DataController& dc = DataController::Instance();
    // A flag never stored reads as false, so the point shows until the first click on "follow us"
    // has been recorded, even with no new version or news.
    const bool shown = !GameData::GetInstance().GetBool(GD_FOLLOW_US_FIRST_CLICK, false) || dc.HasNewVersion ||
                       dc.ShowGameNewsReddot;
    m_SettingRedPoint->SetActive(shown);
}

void TitleBarMain::OnLayerFocus(const std::string& layerName) {
    // Has to come before SetButtonState: in back mode that call hides the point this one may have
    // shown. Returning to a top-level screen, this is also what brings the point back.
    RefreshSettingRedPoint();
    if (layerName == "SubDiscover") {
        SetTitleName(SUBDISCOVER_TITLE);
        SetButtonState(false);
        return;
    }
    const char* title = layerName == "Discover"    ? DISCOVER_TITLE
                        : layerName == "Lucky"     ? LUCKY_TITLE
                        : layerName == "Recommend" ? RECOMMEND_TITLE
                        : layerName == "Shop"      ? SHOP_TITLE
                        : layerName == "MyWork"    ? MYWORK_TITLE
                                                   : nullptr;
    // Other layers keep the title and buttons of the screen before them.
    if (!title) return;
    SetTitleName(title);
    SetButtonState(true);
}

void TitleBarMain::SetTitleName(const std::string& text) {
    // A screen's title goes through its sheet key; any other (a category's name) is shown as it is.
    const bool screenTitle = text == RECOMMEND_TITLE || text == DISCOVER_TITLE || text == SUBDISCOVER_TITLE ||
                             text == MYWORK_TITLE || text == LUCKY_TITLE || text == SHOP_TITLE;
    // Without a title component wired, even a screen's own title is written as plain text.
    if (m_TitleBarText && screenTitle) m_TitleBarText->SetTitleText(text);
    else if (m_Title) SceneUtil::SetText(m_Title.Get(), text);
}

void TitleBarMain::SetButtonState(bool settingActive) {
    if (m_Setting) m_Setting->SetActive(settingActive);
    if (m_Back) m_Back->SetActive(!settingActive);
    // The point is only hidden here; showing it is left to RefreshSettingRedPoint, which knows
    // whether there is a reason to.
    if (m_SettingRedPoint && !settingActive) m_SettingRedPoint->SetActive(false);
}

void TitleBarMain::OnClick(Node* clicked) {
    if (!clicked) return;
    const float now = RealSeconds();
    // One timer serves all the buttons, and a dropped tap does not restart it: after a tap at 10.0
    // s, one at 10.4 is dropped (0.4 <= 0.5) and one at 10.6 passes.
    if (now - lastClickTime <= CLICK_INTERVAL) return;
    lastClickTime = now;
    const std::string& name = clicked->Name();
    LayerManager* manager = Manager();
    // The strings are the names of the scene's nodes; a renamed node would still take the tap but
    // do nothing.
    if (name == "back") {
        if (manager) manager->PopLayer();
    } else if (name == "setting") {
        PushNamed(manager, "Setting");
    } else if (name == "coin_add") {
        // The same code is sent for a tap on the SHOP tab, there with "2" in place of "1".
        AppUtils::Upload101(StatCode::VOXEL_SHOP_SHOW, "", "1", "0");
        PushNamed(manager, "Shop");
    } else if (name == "title" && sDebug && manager) {
        ++test;
        LanguageDialog::Show(*manager);
    }
}

void TitleBarMain::Describe(ComponentType<TitleBarMain>& type) {
    type.Field("m_GameMain", &TitleBarMain::m_GameMain)
        .Field("m_Title", &TitleBarMain::m_Title)
        .Field("m_TitleBarText", &TitleBarMain::m_TitleBarText)
        .Field("m_CoinText", &TitleBarMain::m_CoinText)
        .Field("m_CoinAdd", &TitleBarMain::m_CoinAdd)
        .Field("m_Back", &TitleBarMain::m_Back)
        .Field("m_Setting", &TitleBarMain::m_Setting)
        .Field("m_SettingRedPoint", &TitleBarMain::m_SettingRedPoint);
}

}  // namespace kubrin
