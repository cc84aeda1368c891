// The model tiles: their badges and progress from the item, the player's
// unlocks and the model's record; the tap road to the game screen (unlock,
// the finished model's choices, the bundle's MD5 check and download); and the
// favourite toggle, against the content server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "ServedCatalogFixture.h"
#include "catalog/BundleUtils.h"
#include "catalog/ResCenter.h"
#include "catalog/UIModelBase.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "net/ServerAddresses.h"
#include "player/DataController.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"

namespace kubrin::test {
namespace {

namespace fs = std::filesystem;

// The game screen's stand-in: keeps every message it is opened with.
class GameProbe : public LayerMain {
public:
    // The scene creates the probe from JSON, so a test cannot pass it anything directly; this
    // pointer leads to the running test's list. While it is null, messages are accepted but not
    // kept.
    static inline std::vector<Message>* sMessages = nullptr;
    // Stores a copy and reports the message as handled, whatever it is.
    bool HandleMessage(const Message& msg) override {
        if (sMessages) sMessages->push_back(msg);
        return true;
    }
    static void Describe(ComponentType<GameProbe>& type) { DescribeLayerFields(type); }
};

// A minimal layer stack. The manager finds its layers by the paths in m_Layers, and the tests push
// and query them by node name, so Home and VoxelGame must keep their names. The probe sits on
// VoxelGame, and the tiles are created under Home/Tiles.
constexpr const char* kScene = R"({"name": "Tiles", "nodes": [{
  "name": "Main", "components": [{"component": "UIAnimationManager"}],
  "children": [
    {"name": "Manager", "components": [{"component": "LayerManager", "m_Container": "Canvas/Layers",
      "m_Layers": ["Canvas/Layers/Home", "Canvas/Layers/VoxelGame"]}]},
    {"name": "Canvas", "rect": {}, "components": [{"component": "Canvas"}], "children": [
      {"name": "Layers", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
        {"name": "Home", "rect": {}, "components": [{"component": "NavigationLayer"}],
         "children": [{"name": "Tiles", "rect": {}}]},
        {"name": "VoxelGame", "rect": {}, "components": [{"component": "GameProbe"}]}
      ]}
    ]}
  ]}]})";

// Each m_ field holds the path of a child relative to the tile, so renaming a child means changing
// its path here as well. The tests read badges and texts through these fields.
constexpr const char* kTile = R"({"name": "ModelItem", "rect": {"sizeDelta": [320, 320]},
  "components": [{"component": "RawImage"}, {"component": "UICommonModel",
    "m_CoinsObj": "coins", "m_PriceText": "coins/price", "m_VideoObj": "video", "m_LabelAnim": "label_anim",
    "m_LabelNew": "label_new", "m_Progress": "progress", "m_CollectState": "collect",
    "m_CollectCount": "collect/count"}],
  "children": [
    {"name": "coins", "rect": {}, "components": [{"component": "Image"}],
     "children": [{"name": "price", "rect": {}, "components": [{"component": "Text"}]}]},
    {"name": "video", "rect": {}, "components": [{"component": "Image"}]},
    {"name": "label_anim", "rect": {}, "components": [{"component": "Image"}]},
    {"name": "label_new", "rect": {}, "components": [{"component": "Image"}]},
    {"name": "progress", "rect": {}, "components": [{"component": "Text"}]},
    {"name": "collect", "rect": {}, "components": [{"component": "Image"}],
     "children": [{"name": "count", "rect": {}, "components": [{"component": "Text"}]}]}
  ]})";

// Real tiles are created in a small scene and tapped by calling their handlers. The dialogs are
// replaced by static hooks, the game screen by the probe, and unlocks and model records live in
// singletons. A typical test sets the record, creates the tile, taps it and waits for GameOpened.
class ModelTileTest : public ServedCatalogTest {
protected:
    void SetUp() override {
        ServedCatalogTest::SetUp();
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterCatalogScripts();
        RegisterModelTiles();
        // The name must match the component on VoxelGame in kScene.
        ComponentRegistry::Register<GameProbe>("GameProbe");
        GameProbe::sMessages = &opened;
        // All registrations come before this, since the scene text names its components and they
        // have to be known when it is loaded.
        NodeTemplate::LoadSceneFromText(scene, "Tiles", kScene);
        manager = scene.Find("/Main/Manager")->GetComponent<LayerManager>();
        manager->InitLayers();
        // Home is pushed without an animation, and the frame after it lets the layer settle before
        // tiles are added.
        manager->PushLayer("Home", false);
        Frame(1.0f / 60.0f);
        tileTemplate = NodeTemplate::Parse("ModelItem", kTile);
        container = scene.Find("/Main/Canvas/Layers/Home/Tiles");
    }
    void TearDown() override {
        GameProbe::sMessages = nullptr;
        // The hooks are static and the tests' versions capture local variables by reference, so
        // they must not outlive the test.
        UIModelBase::sShowUnlockDialog = nullptr;
        UIModelBase::sShowActionDialog = nullptr;
        // Unlocks and records are kept in singletons under the model's id; resetting them stops
        // one test's models from appearing unlocked or finished in another.
        Singletons::ResetAll();
        ServedCatalogTest::TearDown();
    }
    // The server's update module's items (real ids, bundles, MD5s and map ids).
    std::vector<std::shared_ptr<ResItem>> ServedItems() {
        // The outer optional says whether an answer came, the pointer inside whether it held a
        // module. If either is missing the list is empty, so callers check for that before taking
        // the first item. StartServer has to come first.
        std::optional<std::shared_ptr<ResModuleData>> update;
        ResCenter::Instance()->GetUpdateModelInfo([&](std::shared_ptr<ResModuleData> m) { update = m; });
        EXPECT_TRUE(FramesUntil([&] { return update.has_value(); }));
        if (!update || !*update) return {};
        return (*update)->childs;
    }
    // No source, MD5 or mapid is set; a test that opens the model sets the source itself.
    static std::shared_ptr<ResItem> Item(const std::string& id, int32_t unlockType, const std::string& price = "300") {
        auto item = std::make_shared<ResItem>();
        item->id = id;
        item->unlockType = unlockType;
        item->price = price;
        return item;
    }
    UICommonModel* Tile(std::shared_ptr<ResItem> item) {
        // The 2 is the entrance, which the finished-model dialog receives back as its text.
        UICommonModel* tile = UICommonModel::Create(container, std::move(item), "2", *tileTemplate);
        EXPECT_NE(tile, nullptr);
        return tile;
    }
    // The tabs of the statistics sent under a code.
    std::vector<std::string> Stats(const std::string& code) const {
        std::vector<std::string> tabs;
        // The host records each call with its arguments: the code comes first and the tab fourth,
        // so shorter calls are skipped.
        for (const auto& call : host.Named("Upload101Statistics"))
            if (call.args.size() > 3 && call.args[0] == code) tabs.push_back(call.args[3]);
        return tabs;
    }
    // A missing node counts as hidden.
    static bool Shown(const Ref<Node>& node) { return node && node->ActiveSelf(); }
    static std::string TextOf(const Ref<Node>& node) { return node->GetComponent<Text>()->GetText(); }
    static void SetRecord(const std::string& id, int32_t total, int32_t filled, int32_t flags) {
        // Changes the manager's own record, found by the numeric part of the id. The tests do this
        // before creating the tile, which reads its progress from there.
        auto record = ModelRecordManager::GetInstance().GetRecord(ResItem::NumericId(id));
        record->voxelTotal = total;
        record->voxelFilled = filled;
        record->flags = flags;
    }
    // Frames until the manager rests and the game screen is on top (or 3 s pass).
    bool GameOpened() {
        // The message alone is not enough, since the layer may still be moving when it arrives.
        // Old messages stay in opened, so a test that enters more than once must clear it between
        // entries.
        return FramesUntil([&] { return !opened.empty() && manager->IsCurrentLayer("VoxelGame") && !manager->mLayerAnimating; }, 3.0);
    }

    std::vector<Message> opened;
    LayerManager* manager = nullptr;
    Node* container = nullptr;
    std::shared_ptr<const NodeTemplate> tileTemplate;
};

TEST_F(ModelTileTest, BadgesProgressAndColourFollowTheUnlockAndTheRecord) {
    struct Case {
        const char* name;
        int32_t unlockType;
        bool unlockedByPlayer;
        int32_t total, filled, flags;
        bool coins, video, isNewShown, progress;
        const char* percent;   // when progress is shown
        bool greyscale;
    };
    const int32_t done = ModelRecord::FLAG_COMPLETED;
    // Unlock type 0 shows coins, 1 a video and 2 is free. The percentage is cut to a whole number:
    // 33 of 100 shows 33%, 1 of 300 comes to 0 and is hidden, and a total of 0 shows nothing.
    // Colour needs both an unlocked and a completed model.
    const Case cases[] = {
        {"locked for coins", 0, false, 100, 50, 0, true, false, true, false, "", true},
        {"locked for a video", 1, false, 100, 50, 0, false, true, true, false, "", true},
        {"free, untouched", 2, false, 100, 0, 0, false, false, false, false, "", true},
        {"free, never opened (no total yet)", 2, false, 0, 0, 0, false, false, false, false, "", true},
        {"free, a third done", 2, false, 100, 33, 0, false, false, false, true, "33%", true},
        {"free, 1 of 300 truncates to nothing", 2, false, 300, 1, 0, false, false, false, false, "", true},
        {"bought and finished: colour, no percent", 0, true, 100, 100, done, false, false, false, false, "", false},
        {"finished but locked stays grey", 0, false, 100, 100, done, true, false, true, false, "", true},
    };
    int n = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets an id of its own, from 101.case on, because records and unlocks are
        // remembered by id.
        const std::string id = std::to_string(++n) + ".case";
        SetRecord(id, c.total, c.filled, c.flags);
        // Unlocked before the tile exists, so this checks the tile's first state; the refresh of
        // an existing tile has its own test.
        if (c.unlockedByPlayer) DataController::Instance().UnlockModel(id, 0);
        auto item = Item(id, c.unlockType);
        // Set in every row, which shows that the New label also depends on the model still being
        // locked.
        item->isNew = true;
        UICommonModel* tile = Tile(item);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(Shown(tile->m_CoinsObj), c.coins);
        EXPECT_EQ(Shown(tile->m_VideoObj), c.video);
        EXPECT_EQ(Shown(tile->m_LabelNew), c.isNewShown);
        EXPECT_EQ(Shown(tile->m_Progress), c.progress);
        if (c.progress) {
            EXPECT_EQ(TextOf(tile->m_Progress), c.percent);
        }
        EXPECT_EQ(tile->Greyscale(), c.greyscale);
        EXPECT_FALSE(Shown(tile->m_CollectCount)) << "the favourite count starts hidden";
    }
}

TEST_F(ModelTileTest, AnUnlockNoticeRefreshesOnlyThatModelsTiles) {
    // 30 of 90 is 33.3 percent, shown as 33%. The record is there from the start, but the progress
    // stays hidden until the model is unlocked.
    SetRecord("201.fox", 90, 30, 0);
    UICommonModel* fox = Tile(Item("201.fox", 0, "250"));
    UICommonModel* owl = Tile(Item("202.owl", 0));
    ASSERT_TRUE(fox && owl);
    EXPECT_EQ(TextOf(fox->m_PriceText), "250");
    // No frame runs between this call and the checks, so the tile has to be refreshed during the
    // unlock itself.
    DataController::Instance().UnlockModel("201.fox", 1);
    EXPECT_FALSE(Shown(fox->m_CoinsObj));
    EXPECT_TRUE(Shown(fox->m_Progress));
    EXPECT_EQ(TextOf(fox->m_Progress), "33%");
    EXPECT_TRUE(Shown(owl->m_CoinsObj)) << "another model's notice changes nothing";
}

TEST_F(ModelTileTest, ALockedTapAsksTheUnlockDialogWithThePriceAndOpensOnceUnlocked) {
    struct Case {
        const char* price;
        std::optional<int32_t> asked;   // none: no dialog
    };
    // A price that is no number, such as Coming or an empty text, reaches the dialog as 0. A
    // negative price opens no dialog.
    const Case cases[] = {{"300", 300}, {"Coming", 0}, {"", 0}, {"-5", std::nullopt}};
    std::optional<int32_t> asked;
    UIModelBase::UnlockedAction unlocked;
    UIModelBase::sShowUnlockDialog = [&](const std::shared_ptr<ResItem>&, int32_t price, UIModelBase::UnlockedAction a) {
        asked = price;
        // The action is kept instead of run, so the test decides when the unlock happens.
        unlocked = std::move(a);
    };
    int n = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Without the reset, the -5 row would see the 0 asked by the row before it.
        asked.reset();
        UICommonModel* tile = Tile(Item(std::to_string(++n) + ".x", 0, c.price));
        tile->OnClickItem(&tile->GetNode());
        EXPECT_EQ(asked, c.asked);
    }

    // Unlocked through the dialog, a shipped model opens at once in the first mode.
    auto item = Item("310.ship", 0, "100");
    // A shipped model needs no download, so no server is started for this test.
    item->mSourceType = ThumbBean::TYPE_SOURCE_LOCAL;
    UICommonModel* tile = Tile(item);
    // This tap replaces the action kept from the price rows with the one for this tile.
    tile->OnClickItem(&tile->GetNode());
    ASSERT_TRUE(unlocked);
    // The unlock is recorded first, because the action only continues the tap and leaves the
    // unlocking to the dialog.
    DataController::Instance().UnlockModel("310.ship", 1);
    unlocked();
    ASSERT_TRUE(GameOpened());
    ASSERT_EQ(opened.size(), 1u);
    // The message carries the model id in extra, the source in arg1 and the mode in arg2.
    EXPECT_EQ(opened[0].what, MsgCode::GAME_MODEL_ID);
    EXPECT_EQ(opened[0].extra, "310.ship");
    EXPECT_EQ(opened[0].arg1, ThumbBean::TYPE_SOURCE_LOCAL);
    EXPECT_EQ(opened[0].arg2, UIModelBase::MODE_NORMAL);
    EXPECT_FALSE(Shown(tile->m_CoinsObj));
}

TEST_F(ModelTileTest, AFinishedModelOffersItsChoicesAndEachOpensInItsMode) {
    struct Case {
        bool hasAnim;
        bool replay;
        int32_t mode;
    };
    // The first choice plays the animation if the model has one and otherwise continues; the
    // second replays. The mode shows which action was run.
    const Case cases[] = {{true, false, UIModelBase::MODE_ANIMATION}, {false, false, UIModelBase::MODE_CONTINUE},
                          {false, true, UIModelBase::MODE_REPLAY}};
    std::function<void()> action1, action2;
    std::string entrance;
    bool offeredAnim = false;
    UIModelBase::sShowActionDialog = [&](int32_t, const std::string& e, bool hasAnim, std::function<void()> a1,
                                         std::function<void()> a2) {
        entrance = e;
        offeredAnim = hasAnim;
        action1 = std::move(a1);
        action2 = std::move(a2);
    };
    int n = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string id = std::to_string(++n) + ".done";
        // The offer of an animation follows the flag in the record; the item's own hasAnim is
        // never set here.
        SetRecord(id, 10, 10, ModelRecord::FLAG_COMPLETED | (c.hasAnim ? ModelRecord::FLAG_HAS_ANIMATION : 0));
        auto item = Item(id, 2);
        item->mSourceType = ThumbBean::TYPE_SOURCE_LOCAL;   // no MD5: enters as it is
        UICommonModel* tile = Tile(item);
        tile->OnClickItem(&tile->GetNode());
        EXPECT_EQ(entrance, "2");
        EXPECT_EQ(offeredAnim, c.hasAnim);
        // Removes the previous pass's message, so that GameOpened waits for the new one.
        opened.clear();
        (c.replay ? action2 : action1)();
        ASSERT_TRUE(GameOpened());
        EXPECT_EQ(opened.back().arg2, c.mode);
        // Goes back to Home, so the next pass has to open the game screen again instead of finding
        // it still on top.
        manager->PopLayer(false);
        Frames(3, 1.0f / 60.0f);
    }
}

TEST_F(ModelTileTest, ADownloadedBundleWithAWrongMd5IsDownloadedAgainBeforeEntering) {
    StartServer();
    const auto items = ServedItems();
    ASSERT_FALSE(items.empty());
    const auto item = items.front();
    ASSERT_FALSE(item->md5Str.empty());
    // With the model unlocked, the tap goes straight to the bundle check instead of the dialog.
    DataController::Instance().UnlockModel(item->id, 1);
    const std::string path = BundleUtils::GetBundlePath(item->id, item->mSourceType);
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // MD5 is read.
    std::ofstream(path, std::ios::binary) << "not the bundle";
    // Proves that the tap starts from a mismatch; otherwise the file could be accepted without any
    // download.
    ASSERT_NE(BundleUtils::GetBundleMD5(item->id, item->mSourceType), item->md5Str);

    UICommonModel* tile = Tile(item);
    tile->OnClickItem(&tile->GetNode());
    ASSERT_TRUE(GameOpened());
    EXPECT_EQ(BundleUtils::GetBundleMD5(item->id, item->mSourceType), item->md5Str) << "the file was replaced";
    EXPECT_EQ(opened.back().extra, item->id);
    EXPECT_EQ(opened.back().arg2, UIModelBase::MODE_NORMAL);
    // The tab 1 stands for success, and a single entry means that nothing was retried.
    EXPECT_EQ(Stats("voxel_model_download"), std::vector<std::string>{"1"}) << "one download, a success";
    EXPECT_EQ(Stats("voxel_game_open"), std::vector<std::string>{std::to_string(ResItem::NumericId(item->id))});
}

TEST_F(ModelTileTest, TwoQuickFavouriteTapsSendOneRequest) {
    StartServer();
    const auto items = ServedItems();
    ASSERT_FALSE(items.empty());
    const auto item = items.front();
    ASSERT_FALSE(item->mapid.empty());
    // Copied now, because the item is shared with the tiles and its count changes in place.
    const int32_t count = item->collectCount;
    ASSERT_EQ(item->collectState, 0);
    UICommonModel* tile = Tile(item);
    // A second tile on the same item which is never tapped, so its count can change only through
    // the notice.
    UICommonModel* twin = Tile(item);
    tile->OnClickCollect(nullptr);
    // No frame has run since the first tap, so its request is still open and this tap has to be
    // ignored.
    tile->OnClickCollect(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return !tile->mIsRequestingCollect; }));
    // Gives a second request, had one been sent, time to change the state or the count before they
    // are checked.
    Frames(10, 1.0f / 60.0f);
    EXPECT_EQ(item->collectState, 1);
    EXPECT_EQ(item->collectCount, count + 1) << "one request: one more";
    EXPECT_EQ(TextOf(twin->m_CollectCount), std::to_string(count + 1)) << "every tile of the model follows";
}

}  // namespace
}  // namespace kubrin::test
