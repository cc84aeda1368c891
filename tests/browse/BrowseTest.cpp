// The bars and scroll helpers of the browse screens, and My Work's split of
// the player's models.
#include <gtest/gtest.h>

#include "catalog/CatalogFixture.h"
#include "catalog/ResItem.h"
#include "catalog/UIModelBase.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/DateTime.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "player/DataController.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"
#include "ui/browse/BrowseBars.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/browse/BrowseLayers.h"
#include "ui/browse/BrowseScroll.h"

namespace kubrin::test {
namespace {

// Tests the browse screens' bars, scroll helpers and row lists in process, over one small scene
// written here as JSON. SetUp registers the component types, loads the scene and keeps pointers to
// the parts under test; the tests then call their handlers directly and let time pass with Frame,
// or with Wait when the UTC clock must move as well. Components point at nodes by path, so
// renaming a node here also means changing the component fields and the Find calls that name it.
constexpr const char* kScene = R"({"name": "Browse", "nodes": [{
  "name": "Main", "components": [{"component": "UIAnimationManager"}],
  "children": [
    {"name": "Manager", "components": [{"component": "LayerManager", "m_Container": "Canvas/Layers",
      "m_Layers": ["Canvas/Layers/Recommend", "Canvas/Layers/Shop"]}]},
    {"name": "Canvas", "rect": {}, "components": [{"component": "Canvas"}], "children": [
      {"name": "Layers", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
        {"name": "Recommend", "rect": {}, "components": [{"component": "NavigationLayer"}]},
        {"name": "Shop", "rect": {}, "components": [{"component": "NavigationLayer"}]}
      ]},
      {"name": "TitleBar", "rect": {}, "components": [{"component": "TitleBarMain", "m_GameMain": "Main/Manager",
        "m_Title": "Canvas/TitleBar/title", "m_CoinText": "Canvas/TitleBar/coin_add/coins",
        "m_CoinAdd": "Canvas/TitleBar/coin_add", "m_Back": "Canvas/TitleBar/back",
        "m_Setting": "Canvas/TitleBar/setting", "m_SettingRedPoint": "Canvas/TitleBar/setting/red_point"}],
       "children": [
        {"name": "title", "rect": {}, "components": [{"component": "Text"}]},
        {"name": "coin_add", "rect": {}, "components": [{"component": "Image"}],
         "children": [{"name": "coins", "rect": {}, "components": [{"component": "Text"}]}]},
        {"name": "back", "rect": {}, "components": [{"component": "Image"}]},
        {"name": "setting", "rect": {}, "components": [{"component": "Image"}],
         "children": [{"name": "red_point", "rect": {}, "components": [{"component": "Image"}]}]}
      ]},
      {"name": "Home", "rect": {}, "components": [{"component": "RecommendMain", "m_MainContainer": "Canvas/Home/Rows"}],
       "children": [{"name": "Rows", "rect": {}, "children": [{"name": "Header", "rect": {}}]}]},
      {"name": "List", "rect": {"sizeDelta": [1000, 1000]},
       "components": [{"component": "Image"}, {"component": "RefreshScrollRect", "content": "Canvas/List/Content",
         "horizontal": false, "m_RefreshIcon": "Canvas/List/Icon"}],
       "children": [
        {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 3000]},
         "children": [
          {"name": "Row", "rect": {"sizeDelta": [1000, 300]},
           "components": [{"component": "Image"}, {"component": "DragEventSyn", "m_VerticalScrollRect": "Canvas/List"},
             {"component": "ScrollRect", "content": "Canvas/List/Content/Row/Strip", "vertical": false}],
           "children": [{"name": "Strip", "rect": {"sizeDelta": [4000, 300]}}]}
        ]},
        {"name": "Icon", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [96, 96]},
         "components": [{"component": "Image"}]}
      ]}
    ]}
  ]}]})";

class BrowseTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        // The source reads a member of this fixture, so time stands still unless a test moves it,
        // and TearDown has to remove the source before the fixture goes.
        DateTime::SetUtcTicksSource([this] { return utcTicks; });
        Screen::SetSize(1080, 1920);
        // All registrations come before the scene is loaded, since its text refers to components
        // by their registered names.
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterLocalizationScripts();
        RegisterCatalogScripts();
        RegisterBrowseScreens();
        NodeTemplate::LoadSceneFromText(scene, "Browse", kScene);
        manager = scene.Find("/Main/Manager")->GetComponent<LayerManager>();
        manager->InitLayers();
        // Gives the title bar tests a front layer to start from, so that opening the shop is a
        // real change of layer.
        manager->PushLayer("Recommend", false);
        title = scene.Find("/Main/Canvas/TitleBar")->GetComponent<TitleBarMain>();
        list = scene.Find("/Main/Canvas/List")->GetComponent<RefreshScrollRect>();
        Frame(1.0f / 60.0f);
        // Puts the list at its top, where a downward drag pulls the refresh icon instead of
        // scrolling the rows.
        list->SetVerticalNormalizedPosition(1.0f);
    }
    void TearDown() override {
        DateTime::SetUtcTicksSource(nullptr);
        Screen::Reset();
        // A static table, so items from one test would otherwise still be there in the next.
        ResItem::sItemDic.clear();
        Singletons::ResetAll();
        CatalogTest::TearDown();
    }
    // Moves the UTC clock and the frame time together in steps of a sixtieth of a second. Frame
    // alone leaves utcTicks where it is.
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            // Multiplies before dividing to keep the fraction: 1000 / 60 in whole numbers is 16
            // ms, not 16.67, and the clock would fall about 4% behind the frames. It moves first,
            // so the frame sees the new time.
            utcTicks += int64_t(DateTime::TicksPerMillisecond * 1000 / 60);
            Frame(1.0f / 60.0f);
        }
    }
    // Inactive nodes too (a hidden button is still there).
    Node* Find(const std::string& path) {
        Node* node = scene.Find("/Main/Canvas");
        size_t from = 0;
        // Takes one path part per turn. For "TitleBar/back" (13 characters) the slash at 8 gives
        // "TitleBar" and from becomes 9; then no slash is found, min gives 13, the part is "back",
        // and from = 14 ends the loop. A missing child gives null and stops the walk at once.
        while (node && from <= path.size()) {
            const size_t slash = std::min(path.find('/', from), path.size());
            node = SceneUtil::FindChild(node, path.substr(from, slash - from));
            from = slash + 1;
        }
        return node;
    }
    // A running total for the whole test, counted from the statistics calls the host received;
    // nothing resets it between taps.
    int ShopShows() const { return int(host.Named("Upload101Statistics").size()); }
    // A pointer pressed at the list's centre and dragged by (dx, dy) screen pixels (y up).
    PointerEventData Pointer(float dx, float dy) {
        PointerEventData e;
        e.pressPosition = {540, 960};
        e.position = {540 + dx, 960 + dy};
        return e;
    }
    // Plays a whole drag in the order a pointer would cause it. The first 10 pixels only begin the
    // drag, so the list then moves by exactly the given distance: Pull(150) goes from y 960 to
    // 950, where the drag begins, and on to 800.
    void Pull(float pixels) {
        PointerEventData e = Pointer(0, 0);
        list->OnInitializePotentialDrag(e);
        e = Pointer(0, -10);
        list->OnBeginDrag(e);
        e = Pointer(0, -10 - pixels);
        list->OnDrag(e);
        list->OnEndDrag(e);
    }

    // A fixed start, 1.8 trillion milliseconds after the Unix epoch, so results do not depend on
    // the day the test runs. It is far from zero, which keeps a running beginTime apart from the 0
    // that means nothing is showing.
    int64_t utcTicks = DateTime::UnixEpochTicks + int64_t(1'800'000'000'000) * DateTime::TicksPerMillisecond;
    // The scene owns these three components; the pointers are set in SetUp and hold while the
    // scene lives.
    LayerManager* manager = nullptr;
    TitleBarMain* title = nullptr;
    RefreshScrollRect* list = nullptr;
};

TEST_F(BrowseTest, TitleBarTapsCloserThanHalfASecondAreDropped) {
    Node* coin = Find("TitleBar/coin_add");
    title->OnClick(coin);
    Frame(0.25f);
    title->OnClick(coin);
    EXPECT_EQ(ShopShows(), 1) << "the second tap came 0.25 s later";
    // The third tap comes 0.55 s after the first but just 0.3 s after the dropped one. It counts
    // only if a dropped tap does not start the half second again.
    Frame(0.3f);
    title->OnClick(coin);
    EXPECT_EQ(ShopShows(), 2);
    // At most ten frames, one second in all, so an animation that never ends fails the next check
    // instead of hanging the test.
    for (int i = 0; i < 10 && manager->mLayerAnimating; ++i) Frame(0.1f);
    EXPECT_TRUE(manager->IsCurrentLayer("Shop"));

    // The title answers only in developers' runs, with the language dialog.
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // The false pass has to run first: the true pass leaves the language dialog in front, and
        // the check for its absence would then fail.
        TitleBarMain::sDebug = debug;
        // Longer than the half-second gap, so this tap is not dropped for coming too soon after
        // the last one.
        Frame(0.6f);
        title->OnClick(Find("TitleBar/title"));
        for (int i = 0; i < 10 && manager->mLayerAnimating; ++i) Frame(0.1f);
        EXPECT_EQ(manager->IsCurrentLayer("LanguageDialog"), debug);
    }
    // Static, so a value left at true would carry over into later tests.
    TitleBarMain::sDebug = false;
}

TEST_F(BrowseTest, TitleBarFollowsTheFrontLayerAndTheCoins) {
    struct Case {
        const char* layer;
        const char* title;   // expected after the layer shows
        bool setting;
    };
    // The order of rows matters: VoxelGame brings no title of its own and is expected to keep
    // "Subdiscover" from the row before it.
    const Case cases[] = {{"Recommend", "Kubrin", true},   {"SubDiscover", "Subdiscover", false},
                          {"VoxelGame", "Subdiscover", false}, {"MyWork", "My Work", true},
                          {"Shop", "Shop", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Called directly, so rows may name layers such as MyWork that the scene does not contain.
        title->OnLayerFocus(c.layer);
        EXPECT_EQ(Find("TitleBar/title")->GetComponent<Text>()->GetText(), c.title);
        EXPECT_EQ(Find("TitleBar/setting")->ActiveSelf(), c.setting);
        EXPECT_EQ(Find("TitleBar/back")->ActiveSelf(), !c.setting);
    }
    // Neither the title bar nor a frame is involved here, so the new text shows that the bar
    // follows coin changes by itself.
    DataController::Instance().SetCoins(1234);
    EXPECT_EQ(Find("TitleBar/coin_add/coins")->GetComponent<Text>()->GetText(), "1234");
}

TEST_F(BrowseTest, TheDragRouterSendsEachDragToTheListOfItsMainAxis) {
    auto* syn = Find("List/Content/Row")->GetComponent<DragEventSyn>();
    auto* strip = Find("List/Content/Row")->GetComponent<ScrollRect>();
    struct Case {
        float dx, dy;
        bool horizontal;
    };
    // Size decides, not sign: (-60, -59) is horizontal by one pixel. The tie (30, 30) goes to the
    // vertical list.
    const Case cases[] = {{60, 10, true}, {-60, -59, true}, {10, 60, false}, {30, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        PointerEventData e = Pointer(c.dx, c.dy);
        syn->OnBeginDrag(e);
        // The strip sits on the same node as the router and gets the drag too, so its own
        // horizontal flag has to be off during a vertical move.
        EXPECT_EQ(strip->horizontal, c.horizontal);
        EXPECT_EQ(list->IsDragging(), !c.horizontal) << "the outer list drags only vertical moves";
        // Ending the drag must clear both the direction and the outer list's drag, or the next row
        // would start from this one's state.
        syn->OnEndDrag(e);
        EXPECT_EQ(syn->draggingDirection, DragEventSyn::ORIENTION::NULL_);
        EXPECT_FALSE(list->IsDragging());
    }
}

TEST_F(BrowseTest, PullToRefreshStopsAtItsThresholdAndALeftIconHidesItself) {
    // Read before any pull, as the position the icon has to return to each time.
    const float rest = list->IconY();
    Pull(150);   // short of the 210-unit threshold
    Wait(0.5f);
    EXPECT_FLOAT_EQ(list->IconY(), rest) << "slid back";
    EXPECT_FALSE(list->isLoadShowing);

    Pull(400);
    Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(list->IconY(), list->m_StopanchoredPositionY) << "stopped at the threshold";
    EXPECT_TRUE(list->isLoadShowing) << "and spins";
    Wait(1.5f);
    EXPECT_TRUE(list->isLoadShowing) << "no refresh action: it waits 2 s";
    // Together with the 1.5 s above this makes 2.5 s, which leaves half a second after the 2 s
    // wait for the icon to slide back.
    Wait(1.0f);
    EXPECT_FLOAT_EQ(list->IconY(), rest);

    // Shown from code this time, without a pull, and nothing ever hides it, so the 10 s limit has
    // to. The checks stand on both sides of it, at 9.5 s and 10.5 s.
    list->ShowLoading();
    Wait(0.5f);
    EXPECT_FLOAT_EQ(list->IconY(), list->m_StopanchoredPositionY);
    Wait(9.0f);
    EXPECT_TRUE(list->isLoadShowing) << "9.5 s after showing";
    Wait(1.0f);
    EXPECT_FLOAT_EQ(list->IconY(), rest) << "hidden by itself after 10 s";
    EXPECT_EQ(list->beginTime, 0);
}

TEST_F(BrowseTest, EachRecommendAnswerRebuildsTheRowsUnderTheHeader) {
    auto* home = Find("Home")->GetComponent<RecommendMain>();
    // Builds an answer of the given length with one model per module; for i = 0 that is module
    // 103980, "Row0", holding "2001.m".
    auto modules = [](int count) {
        std::vector<std::shared_ptr<ResModuleData>> list;
        for (int i = 0; i < count; ++i) {
            auto module = std::make_shared<ResModuleData>();
            module->id = std::to_string(103980 + i);
            module->name = "Row" + std::to_string(i);
            auto item = std::make_shared<ResItem>();
            item->id = std::to_string(2001 + i) + ".m";
            module->childs = {item};
            list.push_back(module);
        }
        return list;
    };
    // Lists the container's children from top to bottom. A child without an ItemGroup is reported
    // by its node name, which is how the header appears in the expected lists.
    auto rows = [&] {
        std::vector<std::string> types;
        Node* container = Find("Home/Rows");
        for (int i = 0; i < container->ChildCount(); ++i) {
            auto* group = container->GetChild(i)->GetComponent<ItemGroup>();
            types.push_back(group ? ItemGroup::TypeName(group->mType) : container->GetChild(i)->Name());
        }
        return types;
    };
    home->SetData(modules(5));
    // The place in the answer picks the type: the first module becomes Hot, the second New and the
    // rest Normal, whatever their ids or names.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Header", "Hot", "New", "Normal", "Normal", "Normal"}));
    home->SetData(modules(2));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Header", "Hot", "New"})) << "replaced, the header kept";
    // Fetched after the second SetData, because the rebuild replaced the earlier row nodes.
    Node* firstRow = Find("Home/Rows")->GetChild(1);
    EXPECT_EQ(firstRow->Name(), "ItemGroup#Row0");
    Node* tile = SceneUtil::FindChild(firstRow, "ModelItem");
    ASSERT_NE(tile, nullptr);
    auto* model = tile->GetComponent<UIRecommendModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mData->id, "2001.m");
    EXPECT_EQ(model->mStatEntrance, "1");
    auto label = [](Node* row) { return row->GetComponent<ItemGroup>()->m_LabelText->GetComponent<Text>()->GetText(); };
    EXPECT_EQ(label(firstRow), "Row0");

    // The built-in group of shipped models is named through the sheets; a served group named so is not.
    auto builtIn = modules(2);
    // Both modules get the same name but just the first gets id "0", so the two labels show that
    // the id, not the name, marks the built-in group.
    builtIn[0]->id = "0";
    builtIn[0]->name = builtIn[1]->name = "BEGINNER";
    home->SetData(builtIn);
    EXPECT_EQ(label(Find("Home/Rows")->GetChild(1)), "Start here");
    EXPECT_EQ(label(Find("Home/Rows")->GetChild(2)), "BEGINNER");

    // The rows' names come from the server in the player's language, so a
    // new language asks again: the shipped module at once, the server's after.
    Notification::Publisher::Instance().Publish(Notification::EventKeyDef::LOCALIZATION);
    // Checked with no frame in between: the second row has gone and the shipped module stands
    // alone. The node name keeps the raw "BEGINNER", as the translation goes into the label.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Header", "Hot"}));
    EXPECT_EQ(Find("Home/Rows")->GetChild(1)->Name(), "ItemGroup#BEGINNER");
}

TEST_F(BrowseTest, MyWorkSplitsTheUnlockedModelsByTheirRecords) {
    DataController& dc = DataController::Instance();
    for (const char* id : {"501.fox", "502.owl", "503.cat"}) dc.UnlockModel(id, 1);
    // Records are keyed by the number before the dot, so 502 belongs to "502.owl".
    auto owl = ModelRecordManager::GetInstance().GetRecord(502);
    owl->SetFlag(ModelRecord::FLAG_COMPLETED, true);
    owl->Save();
    std::vector<std::string> finished, unfinished;
    // The test completes no record for 501 or 503, and a model like that must still be listed, as
    // unfinished, rather than left out.
    MyWorkMain::SortWorks(finished, unfinished);
    EXPECT_EQ(finished, std::vector<std::string>{"502.owl"});
    EXPECT_EQ(unfinished, (std::vector<std::string>{"501.fox", "503.cat"}));
}

}  // namespace
}  // namespace kubrin::test
