/*
 * Fills the browse screens with tiles and ties them to the bars. Home and Discover ask ResCenter
 * for their data and build their lists in the answer's callback; a tapped category travels as an
 * id in a Message to SubDiscoverMain, which looks its module up. My Work is rebuilt at each show
 * from the player's unlocked models, their records and the collected list, and its guide bar
 * switches between the three panels. Callbacks handed to ResCenter hold a Ref instead of a bare
 * pointer, because the screen may be gone when they run. RegisterBrowseScreens makes the component
 * types known and connects shown layers to both bars.
 */
#include "ui/browse/BrowseLayers.h"

#include <regex>

#include "catalog/ResCenter.h"
#include "catalog/UIModelBase.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "game/GameDialogs.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"
#include "ui/browse/BrowseBars.h"
#include "ui/browse/BrowseScroll.h"
#include "ui/shell/Localization.h"

namespace kubrin {

namespace {

// Goes through the layer's own manager and does nothing without one. The message is passed by
// address and belongs to the caller, usually a local, so it is valid only for the length of this
// call.
void PushNamed(LayerMain& layer, const std::string& name, bool animate = true, const Message* msg = nullptr) {
    if (LayerManager* manager = layer.Manager()) manager->TryPushLayer(name, animate, msg);
}

// A catalog request's answers for the list it fills: a retry (the player
// tapped it on the error dialog) shows the loading icon afresh, a cancel hides it.
std::function<void()> RetryOn(Ref<RefreshScrollRect> list) {
    // The Ref is copied into the closure and looked up when the player answers, since the list may
    // have been destroyed while the dialog was open.
    return [list] {
        if (RefreshScrollRect* l = list.Get()) {
            l->OnHide();
            l->ShowLoading();
        }
    };
}

std::function<void()> CancelOn(Ref<RefreshScrollRect> list) {
    return [list] {
        if (RefreshScrollRect* l = list.Get()) l->HideLoading();
    };
}

// Destroys every child of the node from index `from` on, now, last first.
void DestroyChildrenFrom(Node* node, int from) {
    if (!node) return;
    // Going down keeps the indices still to visit valid, as removing a child shifts only those
    // after it. With four children and from = 1, children 3, 2 and 1 go and child 0 stays; with no
    // child at or beyond from, nothing happens.
    for (int i = node->ChildCount() - 1; i >= from; --i) DestroyImmediate(node->GetChild(i));
}

}  // namespace

// [SECTION] Item group

const char* ItemGroup::TypeName(Type type) {
    // The text is the last part of the label sprite's path in SetType, so a change here needs a
    // sprite of the matching name.
    switch (type) {
        case Type::Hot: return "Hot";
        case Type::New: return "New";
        case Type::Normal: return "Normal";
    }
    return "Normal";
}

// Builds one group under the parent from the template, then gives it its tiles and its label.
// Returns null when the template's root carries no ItemGroup. The vertical scroll rect belongs to
// the page around the group and may be null.
ItemGroup* ItemGroup::Create(Node* parent, std::shared_ptr<ResModuleData> module, Type type, ScrollRect* vertical) {
    Node* node = ResourceManager::LoadTemplate(TEMPLATE, true)->Instantiate(parent);
    SceneUtil::RemovePostfixCloneOfName(node);
    ItemGroup* group = node->GetComponent<ItemGroup>();
    if (!group) return nullptr;
    // The row scrolls inside a page that scrolls too, so its drag component is told which outer
    // scroll rect it works with.
    if (Node* scroll = SceneUtil::FindChild(node, "ScrollView"))
        if (auto* syn = scroll->GetComponent<DragEventSyn>()) syn->m_VerticalScrollRect = vertical;
    group->SetData(std::move(module));
    group->SetType(type);
    return group;
}

void ItemGroup::SetData(std::shared_ptr<ResModuleData> module) {
    mData = std::move(module);
    // Without a module the group gets no tiles, text or name suffix; Create still sets its label
    // image.
    if (!mData) return;
    Node* container = m_GroupContainer ? m_GroupContainer.Get() : &GetNode();
    // Tiles are added without clearing the container, so a second call on the same group would
    // append to the first call's tiles. RecommendMain makes new groups for new data instead.
    for (const auto& item : mData->childs)
        if (item) UIRecommendModel::Create(container, item);
    // The built-in group of shipped models (shown before, or without, the server's answer) is named in the
    // player's language; the server names its own groups.
    const std::string label = mData->id == "0" && mData->name == "BEGINNER"
                                  ? Localization::Instance().GetText("recommend_group_beginner", "Start here")
                                  : mData->name;
    if (m_LabelText) SceneUtil::SetText(m_LabelText.Get(), label);
    Node& node = GetNode();
    // The suffix is the module's own name, not the translated label, so the node is called the
    // same in each language. The search for '#' keeps a repeated call from adding a second suffix.
    if (node.Name().find('#') == std::string::npos) node.SetName(node.Name() + "#" + mData->name);
}

void ItemGroup::SetType(Type type) {
    mType = type;
    if (!m_Label) return;
    if (Image* image = m_Label->GetComponent<Image>()) {
        // The sprite has to be set before SetNativeSize, which takes the size from it; otherwise
        // the label would keep the size of the previous image.
        image->SetSprite(ResourceManager::LoadSprite(std::string(SPRITE_PREFIX) + TypeName(type), true));
        image->SetNativeSize();
    }
}

void ItemGroup::Describe(ComponentType<ItemGroup>& type) {
    type.Field("m_GroupContainer", &ItemGroup::m_GroupContainer)
        .Field("m_Label", &ItemGroup::m_Label)
        .Field("m_LabelText", &ItemGroup::m_LabelText);
}

// [SECTION] Home

void RecommendMain::Start() {
    // The groups' names come from the server in the player's language, so a
    // new language asks for them again (the answer replaces the groups).
    mLanguage = Notification::Publisher::Instance().Register(
        Notification::EventKeyDef::LOCALIZATION, [this](const std::string&, const std::any&) { Request(); });
    // The listener only hears of later changes, so the first request is made here.
    Request();
}

void RecommendMain::OnDestroy() {
    // The listener captured this and must not outlive the screen.
    Notification::Publisher::Instance().Unregister(Notification::EventKeyDef::LOCALIZATION, mLanguage);
}

void RecommendMain::Request() {
    // The answer may arrive after the screen is destroyed; the callback tests this Ref before
    // touching it.
    Ref<RecommendMain> self(this);
    if (ResCenter* center = ResCenter::Instance()) {
        center->GetRecommendData(
            [self](const std::vector<std::shared_ptr<ResModuleData>>& modules) {
                if (self) self->SetData(modules);
            },
            RetryOn(m_Scrollrect), CancelOn(m_Scrollrect));
    }
    if (m_Scrollrect) m_Scrollrect->ShowLoading();
}

void RecommendMain::SetData(std::vector<std::shared_ptr<ResModuleData>> modules) {
    mData = std::move(modules);
    Node* container = m_MainContainer.Get();
    if (!container) return;
    // Child 0 has to be the header in the scene, as it is spared by position alone. The old groups
    // go before new ones are made, so a repeated answer replaces the list rather than lengthening
    // it.
    DestroyChildrenFrom(container, 1);   // the header stays
    ScrollRect* vertical = nullptr;
    // This is the page's own "Scroll View", with a space; the row inside each group is
    // "ScrollView", without one.
    if (Node* scroll = SceneUtil::FindChild(&GetNode(), "Scroll View")) vertical = scroll->GetComponent<ScrollRect>();
    for (size_t i = 0; i < mData.size(); ++i) {
        // The label follows from the position in the answer, not from the module: four modules
        // become Hot, New, Normal and Normal.
        const ItemGroup::Type type = i == 0 ? ItemGroup::Type::Hot : i == 1 ? ItemGroup::Type::New : ItemGroup::Type::Normal;
        ItemGroup::Create(container, mData[i], type, vertical);
    }
    if (m_Scrollrect) m_Scrollrect->HideLoading();
}

bool RecommendMain::HandleMessage(const Message& msg) {
    // Back from a finished model: the rating request is offered here once it exists.
    return msg.what == MsgCode::MSG_FINISH_COLOR_AND_TURN_TO_RECOMMEND;
}

void RecommendMain::OnHide() {
    if (m_Scrollrect) m_Scrollrect->OnHide();
}

void RecommendMain::Describe(ComponentType<RecommendMain>& type) {
    // The fields shared by layers are described first, then the screen's own.
    DescribeLayerFields(type);
    type.Field("m_MainContainer", &RecommendMain::m_MainContainer).Field("m_Scrollrect", &RecommendMain::m_Scrollrect);
}

// [SECTION] Discover

CategoryItem* CategoryItem::Create(Node* parent, std::shared_ptr<ResModuleInfo> info, std::function<void(Node*)> onClick) {
    // Makes one category tile and attaches the caller's handler to its root node, which is
    // therefore the node DiscoverMain::OnClick receives. Returns null, with no button attached,
    // when the template lacks the component.
    Node* node = ResourceManager::LoadTemplate(TEMPLATE, true)->Instantiate(parent);
    SceneUtil::RemovePostfixCloneOfName(node);
    CategoryItem* tile = node->GetComponent<CategoryItem>();
    if (!tile) return nullptr;
    // The tile keeps the info because the click handler reads the category's id and name back from
    // it.
    tile->mData = info;
    if (tile->m_Title && info) SceneUtil::SetText(tile->m_Title.Get(), info->name);
    tile->SetData(info);
    SceneUtil::AttachButton(node, std::move(onClick));
    return tile;
}

void CategoryItem::Describe(ComponentType<CategoryItem>& type) {
    // The preview is a member of the base class, hence the pointer through ThumbDisplayer.
    type.Field("m_Preview", &ThumbDisplayer::m_Preview).Field("m_Title", &CategoryItem::m_Title);
}

void DiscoverMain::Start() {
    mLanguage = Notification::Publisher::Instance().Register(
        Notification::EventKeyDef::LOCALIZATION, [this](const std::string&, const std::any&) {
            Log::Info("DiscoverMain", "discover main language change");
            // SetData only appends tiles, so the old language's tiles have to go before the new
            // request, or the list would hold both. Home needs no such step, since its SetData
            // clears the old groups itself.
            SceneUtil::DestroyChildren(m_Container.Get());
            if (m_Refresh) m_Refresh->HideLoading();
            Request();
        });
    Request();
}

void DiscoverMain::OnDestroy() {
    Notification::Publisher::Instance().Unregister(Notification::EventKeyDef::LOCALIZATION, mLanguage);
}

void DiscoverMain::Request() {
    Ref<DiscoverMain> self(this);
    if (ResCenter* center = ResCenter::Instance()) {
        center->GetDiscoverData(
            [self](const std::vector<std::shared_ptr<ResModuleInfo>>& infos) {
                if (self) self->SetData(infos);
            },
            RetryOn(m_Refresh), CancelOn(m_Refresh));
    }
    if (m_Refresh) m_Refresh->ShowLoading();
}

void DiscoverMain::SetData(std::vector<std::shared_ptr<ResModuleInfo>> infos) {
    mData = std::move(infos);
    if (!m_Container) return;
    // The handler may hold a bare this because it sits on buttons inside the screen's own
    // container. Null entries are skipped.
    for (const auto& info : mData)
        if (info) CategoryItem::Create(m_Container.Get(), info, [this](Node* n) { OnClick(n); });
    // Lays the new tiles out at once rather than waiting for a later layout pass.
    if (RectTransform* rect = RectTransform::Of(m_Container.Get())) LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    if (m_Refresh) m_Refresh->HideLoading();
}

void DiscoverMain::OnClick(Node* clicked) {
    if (!clicked) return;
    const std::string& name = clicked->Name();
    // Only the start of the name is compared, so a tile whose name has gained a suffix is still
    // recognized; the component lookup below then makes sure it is a tile.
    if (name.starts_with("CategoryItem")) {
        auto* tile = clicked->GetComponent<CategoryItem>();
        if (!tile || !tile->mData) return;
        Log::Info("DiscoverMain", tile->mData->name);
        Message msg;
        msg.what = SubDiscoverMain::MSG_CODE_CATEGORY;
        // The id is all that travels: SubDiscoverMain::HandleMessage reads it from extra and looks
        // the module up again.
        msg.extra = tile->mData->id;
        PushNamed(*this, "SubDiscover", false, &msg);
    } else if (name == "setting") {
        PushNamed(*this, "Setting");
    }
}

void DiscoverMain::OnHide() {
    if (m_Refresh) m_Refresh->OnHide();
}

void DiscoverMain::Describe(ComponentType<DiscoverMain>& type) {
    DescribeLayerFields(type);
    type.Field("m_Container", &DiscoverMain::m_Container).Field("m_Refresh", &DiscoverMain::m_Refresh);
}

// [SECTION] One category

bool SubDiscoverMain::HandleMessage(const Message& msg) {
    // Other codes are left to the base class. With no ResCenter the module is null, and SetData
    // then empties the list, so no earlier category's tiles remain.
    if (msg.what != MSG_CODE_CATEGORY) return LayerMain::HandleMessage(msg);
    ResCenter* center = ResCenter::Instance();
    SetData(center ? center->GetModuleByCategoryID(msg.extra) : nullptr);
    return true;
}

void SubDiscoverMain::SetData(std::shared_ptr<ResModuleData> module) {
    mData = std::move(module);
    // The title is set here as well as in OnShow, so it is right whether the message arrives
    // before or after the screen is shown. A null module leaves the title alone.
    if (mData && TitleBarMain::sInstance) TitleBarMain::sInstance->SetTitleName(mData->name);
    SceneUtil::DestroyChildren(m_Container.Get());
    if (!mData || !m_Container) return;
    for (const auto& item : mData->childs)
        if (item) UICommonModel::Create(m_Container.Get(), item, StatCode::ENTRANCE_DISCOVER);
}

void SubDiscoverMain::OnShow() {
    // The base call has to come first: it leads to the bar being given the layer's name, which
    // would otherwise replace the category's name set below.
    LayerMain::OnShow();
    // The bar has just shown the screen's own title; the category's name goes over it.
    if (mData && TitleBarMain::sInstance) TitleBarMain::sInstance->SetTitleName(mData->name);
}

void SubDiscoverMain::OnClick(Node* clicked) {
    if (clicked && clicked->Name() == "back") PushNamed(*this, "Discover");
    else Log::Info("SubDiscoverMain", "OnClick.....");
}

void SubDiscoverMain::Describe(ComponentType<SubDiscoverMain>& type) {
    DescribeLayerFields(type);
    type.Field("m_Container", &SubDiscoverMain::m_Container);
}

// [SECTION] My Work

void MyWorkMain::SortWorks(std::vector<std::string>& finished, std::vector<std::string>& unfinished) {
    DataController& dc = DataController::Instance();
    // Splits the unlocked ids into two lists, appending in the controller's order. Ids that are no
    // longer unlocked or give no positive number are left out, since records are looked up by that
    // number.
    for (const std::string& id : dc.UnlockedModelsID()) {
        const int32_t numericId = ResItem::NumericId(id);
        if (!dc.isModelUnlocked(id) || numericId <= 0) continue;
        // A model with no record yet has not been started and counts as unfinished.
        auto record = ModelRecordManager::GetInstance().GetRecord(numericId);
        (record && record->IsCompleted() ? finished : unfinished).push_back(id);
    }
}

namespace {
// The panel's designed empty state (a sibling of its list) shows while the list is empty.
void ShowEmpty(Node* content) {
    // The content's parent is searched for a node named "empty"; without a parent or such a node
    // nothing is shown or hidden. The test is the child count, so this has to run after the tiles
    // are made.
    Node* panel = content ? content->Parent() : nullptr;
    if (Node* empty = panel ? SceneUtil::FindChild(panel, "empty") : nullptr) empty->SetActive(content->ChildCount() == 0);
}
}  // namespace

void MyWorkMain::FillPanel(Node* panel, const std::vector<std::string>& ids) {
    if (!panel) return;
    SceneUtil::DestroyChildren(panel);
    // An id from which no item can be made gets no tile; if that leaves the panel without tiles,
    // the empty state shows even though ids was not empty.
    for (const std::string& id : ids)
        if (auto item = ResItem::CreateByIDStr(id)) UICommonModel::Create(panel, item, StatCode::ENTRANCE_MY_WORKS);
    ShowEmpty(panel);
}

void MyWorkMain::OnShow() {
    // The lists are rebuilt at each show, because playing a model can move it from unfinished to
    // finished while another layer is in front.
    NavigationLayer::OnShow();
    std::vector<std::string> finished, unfinished;
    SortWorks(finished, unfinished);
    FillPanel(m_FinishedContent.Get(), finished);
    FillPanel(m_UnfinishedContent.Get(), unfinished);
    ResCenter* center = ResCenter::Instance();
    // The first two panels need only the player's own data and are already filled; the collected
    // list needs ResCenter.
    if (!center) return;
    Ref<MyWorkMain> self(this);
    center->GetCollectedList([self](const std::vector<std::shared_ptr<ResItem>>& items) {
        // Both the screen and its panel are checked when the answer arrives. The old tiles are
        // cleared here and not before the request, so they stay visible until there is something
        // to replace them.
        if (!self || !self->m_CollectContent) return;
        SceneUtil::DestroyChildren(self->m_CollectContent.Get());
        // Compiled once and kept. Everything around the dot may match nothing, so in effect an id
        // needs a dot to pass: "12.abc" does and "12" does not.
        static const std::regex kCatalogId(".*[0-9]*\\.[a-zA-Z_]*");
        for (const auto& item : items)
            if (item && std::regex_search(item->id, kCatalogId))
                UICommonModel::Create(self->m_CollectContent.Get(), item, StatCode::ENTRANCE_MY_WORKS);
        ShowEmpty(self->m_CollectContent.Get());
    });
}

void MyWorkMain::OnClick(Node* clicked) {
    if (clicked && clicked->Name() == "setting") PushNamed(*this, "Setting");
}

void MyWorkMain::Describe(ComponentType<MyWorkMain>& type) {
    DescribeLayerFields(type);
    type.Field("m_FinishedContent", &MyWorkMain::m_FinishedContent)
        .Field("m_UnfinishedContent", &MyWorkMain::m_UnfinishedContent)
        .Field("m_CollectContent", &MyWorkMain::m_CollectContent);
}

void MyWorkGuideBar::Start() {
    // The node names double as tab names: OnClick passes the name of the tapped node straight to
    // OnChoose. A tab missing from the scene is skipped.
    for (const char* tab : {"tab_finished", "tab_unfinished", "tab_like"})
        if (Node* node = SceneUtil::FindChild(&GetNode(), tab))
            SceneUtil::AttachButton(node, [this](Node* n) { OnClick(n); });
    mLanguage = Notification::Publisher::Instance().Register(
        Notification::EventKeyDef::LOCALIZATION, [this](const std::string&, const std::any&) {
            // Choosing the current tab again reloads the images of all three tabs, while the
            // player stays on the same panel.
            OnChoose(currentChooseTab == GUIDE_BAR_TAB::FINISH     ? "tab_finished"
                     : currentChooseTab == GUIDE_BAR_TAB::UNFINISH ? "tab_unfinished"
                                                                   : "tab_like");
        });
    // OnChoose hides only the panel it showed last, and at this point there is none, so the two
    // other panels have to be switched off by hand.
    if (m_UnfinishedPanel) m_UnfinishedPanel->SetActive(false);
    if (m_LikePanel) m_LikePanel->SetActive(false);
    OnChoose("tab_finished");
}

void MyWorkGuideBar::OnDestroy() {
    Notification::Publisher::Instance().Unregister(Notification::EventKeyDef::LOCALIZATION, mLanguage);
}

void MyWorkGuideBar::OnClick(Node* clicked) {
    if (clicked) OnChoose(clicked->Name());
}

void MyWorkGuideBar::SetTabImage(const char* tabName, const char* key, const std::string& fallback) {
    Node* tab = SceneUtil::FindChild(&GetNode(), tabName);
    Image* image = tab ? tab->GetComponent<Image>() : nullptr;
    if (!image) return;
    // The chosen tab is the accent pill with a white label; the others are white with a muted one.
    const bool chosen = key ? std::string_view(key).ends_with("_choose") : fallback == m_LikeForce;
    image->SetColor(chosen ? Color(0.424f, 0.31f, 0.965f, 1.0f) : Color(1, 1, 1, 1));
    SceneUtil::SetColor(SceneUtil::FindChild(tab, "Label"), chosen ? Color(1, 1, 1, 1) : Color(0.455f, 0.4f, 0.753f, 1.0f));
    // An empty path keeps the sprite the image has now; a sheet key, if given, is still tried
    // first.
    std::shared_ptr<Sprite> fallbackSprite = fallback.empty() ? image->GetSprite() : ResourceManager::LoadSprite(fallback, true);
    image->SetSprite(key ? Localization::Instance().GetSprite(key, fallbackSprite) : fallbackSprite);
}

void MyWorkGuideBar::OnChoose(const std::string& tabName) {
    // All three tabs are painted as not chosen first, then the chosen one is painted over, so no
    // branch below has to know which tab was lit before.
    SetTabImage("tab_finished", LOCALIZATION_MYWORK_TAB_IMAGE_FINISH, m_FinishedUnforce);
    SetTabImage("tab_unfinished", LOCALIZATION_MYWORK_TAB_IMAGE_UNFINISH, m_UnfinishedUnforce);
    SetTabImage("tab_like", nullptr, m_LikeUnforce);
    // The old panel is hidden before mLastChoosePanel is overwritten, as nothing else remembers
    // it. Choosing the same tab again hides the panel and shows it once more at the end.
    if (mLastChoosePanel) mLastChoosePanel->SetActive(false);
    if (tabName == "tab_finished") {
        SetTabImage("tab_finished", LOCALIZATION_MYWORK_TAB_IMAGE_FINISH_CHOOSE, m_FinishedForce);
        mLastChoosePanel = m_FinishedPanel;
        currentChooseTab = GUIDE_BAR_TAB::FINISH;
    } else if (tabName == "tab_unfinished") {
        SetTabImage("tab_unfinished", LOCALIZATION_MYWORK_TAB_IMAGE_UNFINISH_CHOOSE, m_UnfinishedForce);
        mLastChoosePanel = m_UnfinishedPanel;
        currentChooseTab = GUIDE_BAR_TAB::UNFINISH;
    } else if (tabName == "tab_like") {
        SetTabImage("tab_like", nullptr, m_LikeForce);
        mLastChoosePanel = m_LikePanel;
        currentChooseTab = GUIDE_BAR_TAB::LIKE;
    }
    // A name that matches no tab leaves mLastChoosePanel as it was, so the previous panel comes
    // back though no tab is painted as chosen.
    if (mLastChoosePanel) mLastChoosePanel->SetActive(true);
}

void MyWorkGuideBar::Describe(ComponentType<MyWorkGuideBar>& type) {
    type.Field("m_FinishedForce", &MyWorkGuideBar::m_FinishedForce)
        .Field("m_FinishedUnforce", &MyWorkGuideBar::m_FinishedUnforce)
        .Field("m_UnfinishedForce", &MyWorkGuideBar::m_UnfinishedForce)
        .Field("m_UnfinishedUnforce", &MyWorkGuideBar::m_UnfinishedUnforce)
        .Field("m_LikeForce", &MyWorkGuideBar::m_LikeForce)
        .Field("m_LikeUnforce", &MyWorkGuideBar::m_LikeUnforce)
        .Field("m_FinishedPanel", &MyWorkGuideBar::m_FinishedPanel)
        .Field("m_UnfinishedPanel", &MyWorkGuideBar::m_UnfinishedPanel)
        .Field("m_LikePanel", &MyWorkGuideBar::m_LikePanel);
}

// [SECTION] Registration

void RegisterBrowseScreens() {
    // The model tiles used by the groups and lists have a registration of their own.
    RegisterModelTiles();
    ComponentRegistry::Register<NavigationBarItem>("NavigationBarItem");
    ComponentRegistry::Register<MyWorkNavigationBarItem>("MyWorkNavigationBarItem");
    ComponentRegistry::Register<NavigationBarMain>("NavigationBarMain");
    ComponentRegistry::Register<TitleBarMain>("TitleBarMain");
    ComponentRegistry::Register<RefreshScrollRect>("RefreshScrollRect");
    ComponentRegistry::Register<ScrollPicker>("ScrollPicker");
    ComponentRegistry::Register<DragEventSyn>("DragEventSyn");
    ComponentRegistry::Register<ItemGroup>("ItemGroup");
    ComponentRegistry::Register<RecommendMain>("RecommendMain");
    ComponentRegistry::Register<CategoryItem>("CategoryItem");
    ComponentRegistry::Register<DiscoverMain>("DiscoverMain");
    ComponentRegistry::Register<SubDiscoverMain>("SubDiscoverMain");
    ComponentRegistry::Register<MyWorkMain>("MyWorkMain");
    ComponentRegistry::Register<MyWorkGuideBar>("MyWorkGuideBar");
    // A finished model's tile offers the game screen's choices (continue or animation, replay).
    UIModelBase::sShowActionDialog = [](int32_t recordId, const std::string& entrance, bool hasAnim,
                                        std::function<void()> action1, std::function<void()> action2) {
        // The manager is looked up when the dialog is wanted, not when this hook is installed.
        // Without one no dialog opens and neither action runs.
        if (LayerManager::sInstance)
            GameActionDialog::Show(*LayerManager::sInstance, recordId, entrance, hasAnim, std::move(action1), std::move(action2));
    };
    // The bars are looked up at each call, so they may be created or destroyed after this point; a
    // layer shown while a bar is missing simply does not reach it. Layers given here by name have
    // to use the names the two bars compare against.
    LayerMain::sOnLayerShown = [](const std::string& name) {
        if (NavigationBarMain::sInstance) NavigationBarMain::sInstance->SetItemFocus(name);
        if (TitleBarMain::sInstance) TitleBarMain::sInstance->OnLayerFocus(name);
    };
}

}  // namespace kubrin
