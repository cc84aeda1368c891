/*
 * Declares the scripts behind the browse screens, with a static Describe on each class for the
 * component system. Catalog data is held through shared_ptr, so a screen and the rows or tiles
 * built from it can refer to the same module without one owning it alone. Widgets are reached
 * through Ref members. RecommendMain and DiscoverMain pair a private Request with a public
 * SetData, which keeps asking for data apart from filling the list; MyWorkMain works from lists of
 * ids that SortWorks produces.
 */
#pragma once
// The browse screens: home ("Recommend", rows of recommended models),
// "Discover" (category tiles), "SubDiscover" (one category's models) and
// "MyWork" (finished, unfinished and liked models, behind three tabs).
// Lists are rebuilt from the catalog's answers (Discover's are appended).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/ResItem.h"
#include "catalog/ThumbDisplayer.h"
#include "ui/LayerMain.h"
#include "ui/Publisher.h"

namespace kubrin {

// Forward declarations suffice because this header uses these types just as pointers, references
// and template arguments; code that calls their methods has to include the full definitions.
class RefreshScrollRect;
class ScrollRect;
template <class T>
class ComponentType;

class ItemGroup : public Script {
public:
    // The values are written out and fixed at 32 bits, so reordering the names keeps them. A new
    // group starts as Normal, which is 2, not as the zero value Hot.
    enum class Type : int32_t { Hot = 0, New = 1, Normal = 2 };
    static constexpr const char* TEMPLATE = "Recommend/Prefabs/ItemGroup";
    static constexpr const char* SPRITE_PREFIX = "UIRes/Recommend/label_";

    Ref<Node> m_GroupContainer, m_Label, m_LabelText;
    std::shared_ptr<ResModuleData> mData;
    Type mType = Type::Normal;

    static ItemGroup* Create(Node* parent, std::shared_ptr<ResModuleData> module, Type type, ScrollRect* vertical);
    void SetData(std::shared_ptr<ResModuleData> module);
    void SetType(Type type);
    static const char* TypeName(Type type);

    static void Describe(ComponentType<ItemGroup>& type);
};

class RecommendMain : public NavigationLayer {
public:
    Ref<Node> m_MainContainer;
    Ref<RefreshScrollRect> m_Scrollrect;
    std::vector<std::shared_ptr<ResModuleData>> mData;

    // Takes the vector by value: a caller that is done with its list can move it in, and a copy
    // duplicates the pointers, not the modules they point to.
    void SetData(std::vector<std::shared_ptr<ResModuleData>> modules);
    bool HandleMessage(const Message& msg) override;
    void OnHide() override;

    static void Describe(ComponentType<RecommendMain>& type);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Request();
    ListenerId mLanguage;
};

class CategoryItem : public ThumbDisplayer {
public:
    static constexpr const char* TEMPLATE = "Discover/Prefabs/CategoryItem";
    Ref<Node> m_Title;
    std::shared_ptr<ResModuleInfo> mData;

    static CategoryItem* Create(Node* parent, std::shared_ptr<ResModuleInfo> info, std::function<void(Node*)> onClick);
    static void Describe(ComponentType<CategoryItem>& type);
};

class DiscoverMain : public NavigationLayer {
public:
    Ref<Node> m_Container;
    Ref<RefreshScrollRect> m_Refresh;
    std::vector<std::shared_ptr<ResModuleInfo>> mData;

    void SetData(std::vector<std::shared_ptr<ResModuleInfo>> infos);
    void OnClick(Node* clicked) override;
    void OnHide() override;

    static void Describe(ComponentType<DiscoverMain>& type);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Request();
    ListenerId mLanguage;
};

class SubDiscoverMain : public LayerMain {
public:
    static constexpr int32_t MSG_CODE_CATEGORY = 1;
    Ref<Node> m_Container;
    std::shared_ptr<ResModuleData> mData;

    void SetData(std::shared_ptr<ResModuleData> module);
    bool HandleMessage(const Message& msg) override;
    void OnShow() override;
    void OnClick(Node* clicked) override;

    static void Describe(ComponentType<SubDiscoverMain>& type);
};

// Has no member for the ids of the works: SortWorks writes them into vectors the caller owns, and
// FillPanel reads such a vector by const reference.
class MyWorkMain : public NavigationLayer {
public:
    Ref<Node> m_FinishedContent, m_UnfinishedContent, m_CollectContent;

    void OnShow() override;
    void OnClick(Node* clicked) override;
    // The unlocked models' ids split by their records: finished, then unfinished.
    static void SortWorks(std::vector<std::string>& finished, std::vector<std::string>& unfinished);

    static void Describe(ComponentType<MyWorkMain>& type);

private:
    void FillPanel(Node* panel, const std::vector<std::string>& ids);
};

class MyWorkGuideBar : public Script {
public:
    enum class GUIDE_BAR_TAB : int32_t { FINISH = 0, UNFINISH = 1, LIKE = 2 };
    // Two keys per tab, one plain and one for the chosen state, for the finished and unfinished
    // tabs. The like tab has no key among these constants, though it has its own pair of image
    // strings below.
    static constexpr const char* LOCALIZATION_MYWORK_TAB_IMAGE_FINISH = "mywork_tab_image_finish";
    static constexpr const char* LOCALIZATION_MYWORK_TAB_IMAGE_FINISH_CHOOSE = "mywork_tab_image_finish_choose";
    static constexpr const char* LOCALIZATION_MYWORK_TAB_IMAGE_UNFINISH = "mywork_tab_image_unfinish";
    static constexpr const char* LOCALIZATION_MYWORK_TAB_IMAGE_UNFINISH_CHOOSE = "mywork_tab_image_unfinish_choose";

    std::string m_FinishedForce, m_FinishedUnforce, m_UnfinishedForce, m_UnfinishedUnforce, m_LikeForce, m_LikeUnforce;
    Ref<Node> m_FinishedPanel, m_UnfinishedPanel, m_LikePanel;
    Ref<Node> mLastChoosePanel;
    GUIDE_BAR_TAB currentChooseTab = GUIDE_BAR_TAB::FINISH;

    void OnClick(Node* clicked);
    void OnChoose(const std::string& tabName);

    static void Describe(ComponentType<MyWorkGuideBar>& type);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetTabImage(const char* tabName, const char* key, const std::string& fallback);
    ListenerId mLanguage;
};

// The browse screens' and bars' scripts for scenes; the bars then follow every layer that shows.
void RegisterBrowseScreens();

}  // namespace kubrin
