// The catalog service against the content server (started here on
// 127.0.0.1 over the served catalog), and its failures on the main scene's
// network error dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/CoreComponents.h"
#include "game/VoxelGameMain.h"
#include "ServedCatalogFixture.h"
#include "ContentServer.h"
#include "catalog/BundleUtils.h"
#include "catalog/ResCenter.h"
#include "catalog/ThumbLoader.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "net/AsyncHttpRequest.h"
#include "net/ServerAddresses.h"
#include "net/WebFetchTask.h"
#include "support/LoopbackServer.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/NetworkErrorDialog.h"
#include "support/BrowseStandIns.h"

namespace kubrin::test {
namespace {

namespace fs = std::filesystem;
using Modules = std::vector<std::shared_ptr<ResModuleData>>;

// The catalog's answers arrive in callbacks while frames run, so the tests store them in optionals
// and wait with Until. An optional without a value means no answer yet, which keeps that state
// apart from an answer that is null, empty or false. Until takes the optional by reference, so it
// sees what a callback writes during the wait.
class ResCenterTest : public ServedCatalogTest {
protected:
    template <class T>
    bool Until(const std::optional<T>& value) {
        return FramesUntil([&] { return value.has_value(); });
    }
};

// One request calls its action twice: inside the call with the module shipped in the program, then
// with the server's rows. The callback therefore appends to a list instead of overwriting one
// value, and the first delivery is checked before any frame runs.
TEST_F(ResCenterTest, RecommendDeliversTheShippedModuleFirstThenTheServers) {
    StartServer();
    ResCenter* center = ResCenter::Instance();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->Config().moduleRecommend, "103969");
    std::vector<Modules> deliveries;
    center->GetRecommendData([&](const Modules& modules) { deliveries.push_back(modules); }, nullptr, nullptr);
    ASSERT_EQ(deliveries.size(), 1u) << "the shipped module at once";
    ASSERT_EQ(deliveries[0].size(), 1u);
    EXPECT_EQ(deliveries[0][0]->id, "0");
    EXPECT_EQ(deliveries[0][0]->name, "BEGINNER");
    ASSERT_TRUE(FramesUntil([&] { return deliveries.size() == 2; }));
    const Modules& rows = deliveries[1];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->id, "103980");
    for (const auto& row : rows) {
        SCOPED_TRACE(row->id);
        EXPECT_NE(row->id, "0") << "the shipped module is not among the server's";
        // Stops the test here, because front() on an empty list is undefined.
        ASSERT_FALSE(row->childs.empty());
        const auto& item = row->childs.front();
        EXPECT_EQ(item->mSourceType, ThumbBean::TYPE_SOURCE_NET);
        EXPECT_FALSE(item->mapid.empty());
        // An MD5 written in hexadecimal has 32 digits.
        EXPECT_EQ(item->md5Str.size(), 32u);
        // rfind with position 0 can match only at the start, so this tests that the address begins
        // with the server's base.
        EXPECT_EQ(item->downloadUrl.rfind(content->BaseUrl(), 0), 0u) << item->downloadUrl;
    }
    // Their thumbnails are queued: the previews land in the cache.
    const std::string preview = FileDownloadTask::GetCacheFilePath(rows[0]->childs.front()->previewUrl);
    // Nothing in this test asks for the file; fetching the recommend data alone has to bring it
    // into the cache.
    EXPECT_TRUE(FramesUntil([&] { return fs::exists(preview); }));
}

// The category lookup is made after the discover answer has arrived. The recommend module's id is
// not one of the discover categories, so the same lookup gives null for it.
TEST_F(ResCenterTest, DiscoverCategoriesAndTheUpdateModule) {
    StartServer();
    ResCenter* center = ResCenter::Instance();
    std::optional<std::vector<std::shared_ptr<ResModuleInfo>>> infos;
    center->GetDiscoverData([&](const auto& got) { infos = got; }, nullptr, nullptr);
    ASSERT_TRUE(Until(infos));
    ASSERT_EQ(infos->size(), 7u);
    EXPECT_EQ((*infos)[0]->id, "103970");
    EXPECT_FALSE((*infos)[0]->name.empty());
    EXPECT_NE((*infos)[0]->previewUrl.find("103970"), std::string::npos) << "its banner";
    auto animals = center->GetModuleByCategoryID("103970");
    ASSERT_NE(animals, nullptr);
    EXPECT_EQ(animals->childs.size(), 8u);
    EXPECT_EQ(center->GetModuleByCategoryID("103969"), nullptr);

    // Two levels of absence: the optional is empty until the answer arrives, and the pointer
    // inside may be null when the request failed.
    std::optional<std::shared_ptr<ResModuleData>> update;
    center->GetUpdateModelInfo([&](std::shared_ptr<ResModuleData> module) { update = module; });
    ASSERT_TRUE(Until(update));
    ASSERT_NE(*update, nullptr);
    EXPECT_EQ((*update)->id, "104385");
    EXPECT_FALSE((*update)->childs.empty());
    // Compares pointers, not contents: the module's child must be the very object registered under
    // its id, so that a change to the item is seen wherever it is used.
    EXPECT_EQ(ResItem::sItemDic.at((*update)->childs[0]->id), (*update)->childs[0]) << "items are shared";
}

// The rows' and categories' names come in the language the host's header
// names, read again for each request (the player may have changed it).
TEST_F(ResCenterTest, ModuleNamesComeInTheHeadersLanguageOfEachRequest) {
    StartServer();
    ResCenter* center = ResCenter::Instance();
    // Each call makes a new request and returns the names of the second delivery, since the first
    // holds only the shipped module. If the second never comes, the list stays empty and the
    // comparison fails without an index out of range.
    auto rows = [&] {
        std::vector<Modules> deliveries;
        center->GetRecommendData([&](const Modules& modules) { deliveries.push_back(modules); }, nullptr, nullptr);
        EXPECT_TRUE(FramesUntil([&] { return deliveries.size() == 2; }));
        std::vector<std::string> names;
        if (deliveries.size() == 2)
            for (const auto& row : deliveries[1]) names.push_back(row->name);
        return names;
    };
    // A new request each time, so the names follow the header as it stands at the call.
    auto categories = [&] {
        std::optional<std::vector<std::shared_ptr<ResModuleInfo>>> infos;
        center->GetDiscoverData([&](const auto& got) { infos = got; }, nullptr, nullptr);
        EXPECT_TRUE(Until(infos));
        std::vector<std::string> names;
        for (const auto& info : infos.value_or(std::vector<std::shared_ptr<ResModuleInfo>>{})) names.push_back(info->name);
        return names;
    };
    const std::string device = R"("deviceid":"0123456789abcdef0123456789abcdef")";
    host.phead = "{" + device + R"(,"lang":"ja"})";
    EXPECT_EQ(rows(), (std::vector<std::string>{"人気", "新着", "ピックアップ", "無料"}));
    host.phead = "{" + device + R"(,"lang":"pt","country":"BR"})";
    EXPECT_EQ(rows(), (std::vector<std::string>{"Em alta", "Novidades", "Nossa seleção", "Grátis"}));
    const auto portuguese = categories();
    ASSERT_EQ(portuguese.size(), 7u);
    EXPECT_EQ(portuguese[0], "Animais");
    // No request is made for this name; the lookup answers from the categories fetched just
    // before, in their language.
    EXPECT_EQ(center->GetModuleByCategoryID("103970")->name, "Animais") << "the category screen's title";
    host.phead = "{" + device + R"(,"lang":"ko"})";
    EXPECT_EQ(categories()[0], "동물");
    // With no language in the header the names come in English, even though other languages were
    // asked for earlier in the same run.
    host.phead = "{" + device + "}";
    EXPECT_EQ(rows(), (std::vector<std::string>{"Hot", "New", "Editor's choice", "Free"}));
}

// The list is read back from the server after the changes, so the test covers both the answer to
// each change and its effect: none, then two, then the one that was not removed.
TEST_F(ResCenterTest, FavouritesOnOffAndTheList) {
    StartServer();
    ResCenter* center = ResCenter::Instance();
    std::optional<std::shared_ptr<ResModuleData>> update;
    center->GetUpdateModelInfo([&](std::shared_ptr<ResModuleData> module) { update = module; });
    ASSERT_TRUE(Until(update) && *update && (*update)->childs.size() >= 2);
    const auto fox = (*update)->childs[0], other = (*update)->childs[1];

    // The result is false both for a refusal and for no answer; the expectation inside tells the
    // two apart by failing when nothing came.
    auto collect = [&](const std::shared_ptr<ResItem>& item, bool on) {
        std::optional<bool> ok;
        center->CollectResItem(item, on, [&](bool accepted) { ok = accepted; });
        EXPECT_TRUE(Until(ok));
        return ok.value_or(false);
    };
    auto list = [&] {
        std::optional<std::vector<std::string>> ids;
        center->GetCollectedList([&](const std::vector<std::shared_ptr<ResItem>>& items) {
            // Creates an empty list before filling it, so that an answer with no favourites still
            // counts as an answer.
            ids.emplace();
            for (const auto& item : items) ids->push_back(item->id);
        });
        EXPECT_TRUE(Until(ids));
        // The marker text keeps a missing answer from passing as the empty list expected at the
        // start.
        return ids.value_or(std::vector<std::string>{"(no answer)"});
    };
    EXPECT_EQ(list(), std::vector<std::string>{});
    EXPECT_TRUE(collect(fox, true));
    EXPECT_TRUE(collect(other, true));
    EXPECT_EQ(list().size(), 2u);
    EXPECT_TRUE(collect(fox, false));
    EXPECT_EQ(list(), std::vector<std::string>{other->id});

    // An item made by hand with a map id the catalog does not have. The callback must still be
    // called, with false.
    auto stranger = std::make_shared<ResItem>();
    stranger->id = "2999.none";
    stranger->mapid = "no-such-map";
    EXPECT_FALSE(collect(stranger, true)) << "an answer not accepted is false";
}

// Follows one item from download to thumbnail. The MD5 of the stored bundle has to equal the one
// the catalog gave, and the model template is then loaded from the same bundle under the item's
// id.
TEST_F(ResCenterTest, ACatalogModelsBundleDownloadsChecksOutAndGivesItsThumbnail) {
    StartServer();
    std::optional<std::shared_ptr<ResModuleData>> update;
    ResCenter::Instance()->GetUpdateModelInfo([&](std::shared_ptr<ResModuleData> module) { update = module; });
    ASSERT_TRUE(Until(update) && *update && !(*update)->childs.empty());
    const auto item = (*update)->childs.front();
    EXPECT_FALSE(BundleUtils::isBundleDownloaded(item->id, item->mSourceType));

    std::optional<bool> ok;
    BundleUtils::DownloadModelBundle(item, nullptr, [&](bool done) { ok = done; });
    ASSERT_TRUE(Until(ok));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(BundleUtils::GetBundleMD5(item->id, item->mSourceType), item->md5Str);
    auto bundle = BundleUtils::GetBundle(item->id, item->mSourceType);
    ASSERT_NE(bundle, nullptr);
    std::string error;
    EXPECT_NE(BundleUtils::LoadModelTemplate(bundle, item->id, &error), nullptr) << error;
    // The test unloads the bundle it opened; otherwise the check at the end, that no bundle is
    // left loaded, could not hold.
    BundleUtils::Unload(item->id, item->mSourceType, true);

    std::shared_ptr<TextureItem> thumb;
    ThumbLoader::Instance().GetTexture(item, [&](std::shared_ptr<TextureItem> t) { thumb = std::move(t); });
    ASSERT_TRUE(FramesUntil([&] { return thumb != nullptr; }));
    EXPECT_EQ(thumb->mShaderName, TextureItem::SHADER_CHROMA_PACK24);
    // The width is already 256 * 3 / 2 = 384 when the callback runs, so the loader hands the item
    // over after packing, not while it is still waiting.
    EXPECT_EQ(thumb->mainTexture()->Width(), 384) << "a 256 x 256 thumbnail, packed";
    EXPECT_TRUE(BundleUtils::bundleDic().empty());
}

// The two requests report failure differently. The update request calls its action with null,
// while the favourite list stays silent, so a caller of the latter cannot rely on its callback to
// end a wait.
TEST_F(ResCenterTest, FailedUpdateAndFavouriteListRequestsGiveNoneOrNoAnswer) {
    ServerAddresses::SetAll(::test::LoopbackServer::RefusedUrl(""));
    ResCenter* center = ResCenter::Instance();
    std::optional<std::shared_ptr<ResModuleData>> update;
    center->GetUpdateModelInfo([&](std::shared_ptr<ResModuleData> module) { update = module; });
    bool listed = false;
    center->GetCollectedList([&](const auto&) { listed = true; });
    ASSERT_TRUE(Until(update));
    EXPECT_EQ(*update, nullptr) << "an empty result, no dialog";
    // No callback marks the list's failure, so the test waits for the logged one. The code of -1
    // stands for a request that got no HTTP status. The three further frames give a late callback
    // the chance to show itself.
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("request failure : http code = -1"); }));
    Frames(3, 1.0f / 60.0f);
    EXPECT_FALSE(listed) << "the favourite list's action is not called";
    EXPECT_FALSE(log.Contains("network error dialog")) << "neither asks for the dialog";
}

// [SECTION] Failures on the main scene

class ResCenterDialogTest : public ResCenterTest {
protected:
    // The component types are registered before LoadScene, so that they are known when the scene
    // is built from its template. The frame at the end lets the new scene run once before a test
    // uses it.
    void SetUp() override {
        ResCenterTest::SetUp();
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterGameMain();
        RegisterCoreComponents();   // the main scene holds the game screen
        RegisterGameScreen();
        kubrin::test::RegisterBrowseStandIns();
        Screen::SetSize(540, 960);
        UiSystem::Instance().Connect(engine);
        NodeTemplate::LoadScene(scene, "Main");
        main = scene.Find("GameMain")->GetComponent<GameMain>();
        Frame(1.0f / 60.0f);
    }
    // The screen size is set outside the fixture's own objects, so it has to be put back for the
    // tests that follow.
    void TearDown() override {
        Screen::Reset();
        ResCenterTest::TearDown();
    }
    // Being the current layer is not enough: the wait also covers the opening animation, so that a
    // button is pressed only once the dialog has settled.
    bool DialogShown() {
        return FramesUntil([&] { return main->IsCurrentLayer("NetworkErrorDialog") && !main->mLayerAnimating; });
    }
    // Searches only below the current layer, so the dialog has to be shown first. The click is
    // invoked directly, without pointer input. A missing button ends this function, not the
    // calling test.
    void Press(const char* button) {
        Node* node = SceneUtil::FindChild(&main->GetCurrentLayer()->GetNode(), button);
        ASSERT_NE(node, nullptr) << button;
        node->GetComponent<Button>()->onClick.Invoke();
    }
    GameMain* main = nullptr;
};

// Covers both ways to fail: an HTTP error status, and a status of 200 whose body carries a nonzero
// errorCode. Each is answered once with retry and once with cancel.
TEST_F(ResCenterDialogTest, AFailedModuleRequestOffersRetryAndCancel) {
    ::test::LoopbackServer failing;
    failing.Reply("/plinthavo/rest/store/module/103969", 500, "down");
    failing.Reply("/plinthavo/rest/store/module/103967", 200, R"({"errorCode": 7, "errorMsg": "refused"})");
    ServerAddresses::SetAll(failing.Base());
    ResCenter* center = ResCenter::Instance();
    struct Case {
        const char* name;
        const char* path;
        const char* button;
        std::vector<std::string> answers;
        // Requests the case causes up to its first answer: the original alone, or the original and
        // its repetition.
        int requests;
    };
    const std::vector<Case> cases = {
        {"recommend, retry", "/plinthavo/rest/store/module/103969", "button_retry", {"retry"}, 2},
        {"recommend, cancel", "/plinthavo/rest/store/module/103969", "button_cancel", {"cancel"}, 1},
        {"discover not accepted, retry", "/plinthavo/rest/store/module/103967", "button_retry", {"retry"}, 2},
        {"discover not accepted, cancel", "/plinthavo/rest/store/module/103967", "button_cancel", {"cancel"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> answers;
        int delivered = 0;
        // The server counts hits over the whole test. The first case leaves 2 on the recommend
        // path, so the second starts from 2 and ends at 3, a difference of 1.
        const int before = failing.Hits(c.path);
        // The callback only notes that it was called. The second hit must therefore come from the
        // code behind the dialog, not from the caller asking again.
        auto retry = [&] { answers.push_back("retry"); };
        auto cancel = [&] { answers.push_back("cancel"); };
        if (std::string(c.path).ends_with("103969"))
            center->GetRecommendData([&](const Modules&) { ++delivered; }, retry, cancel);
        else
            center->GetDiscoverData([&](const auto&) { ++delivered; }, retry, cancel);
        ASSERT_TRUE(DialogShown());
        Press(c.button);
        // Waits for the answer and the hit together, since the repeated request may reach the
        // server some frames after the button was pressed.
        ASSERT_TRUE(FramesUntil([&] { return !answers.empty() && failing.Hits(c.path) - before == c.requests; }));
        EXPECT_EQ(answers, c.answers);
        if (c.requests == 2) {
            // The request made again fails again: the dialog is back; cancel it.
            ASSERT_TRUE(DialogShown());
            Press("button_cancel");
            ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
        }
        // The dialog has to be gone before the next case starts, or DialogShown would take the old
        // one for the new.
        ASSERT_TRUE(FramesUntil([&] { return main->IsCurrentLayer("Recommend") && !main->mLayerAnimating; }));
        // A retry leaves the count at 1 for recommend, so the repeated request does not deliver
        // the shipped module a second time.
        EXPECT_EQ(delivered, std::string(c.path).ends_with("103969") ? 1 : 0) << "only the shipped module";
    }
}

}  // namespace
}  // namespace kubrin::test
