/*
 * Tests for loading resources by kind on top of a replaceable file source, and for switching
 * scenes behind a mask. The fixture installs an in-memory source with a handful of files and
 * clears the manager's cache before and after each test, because source and cache are static state
 * that would otherwise leak between tests. Read counts and pointer comparisons show what came from
 * the cache. The scene tests call GotoScene, step the engine and then call HandleSceneEntered, in
 * that order. The last test drops the memory source and checks the shipped switcher template.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/ImageCodec.h"
#include "engine/io/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"

using namespace kubrin;

namespace {

// Files served from memory, counting reads so a test sees the cache at work.
class MemorySource final : public ResourceSource {
public:
    // Keys are full entry names with their extension, while most loads in the tests name the path
    // without one.
    std::map<std::string, std::vector<uint8_t>> files;
    // Mutable because Read is const in the interface yet has to count. Only reads that find a file
    // are counted, so a lookup that misses leaves no trace here.
    mutable std::map<std::string, int> reads;

    void Put(const std::string& entry, std::string_view text) { files[entry].assign(text.begin(), text.end()); }
    bool Has(const std::string& entry) const override { return files.count(entry) != 0; }
    std::optional<std::vector<uint8_t>> Read(const std::string& entry) const override {
        auto it = files.find(entry);
        if (it == files.end()) return std::nullopt;
        ++reads[entry];
        return it->second;
    }
    std::string Describe() const override { return "memory"; }
};

// Makes a real PNG of w by h pixels with four channels, every byte 200; Png(2, 2) encodes 16 bytes
// of pixels. A failed encode is reported as a test failure, but the function still returns
// whatever is in out.
std::vector<uint8_t> Png(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 200), out;
    std::string error;
    EXPECT_TRUE(ImageCodec::EncodePNG(pixels.data(), w, h, 4, out, error)) << error;
    return out;
}

class ResourceManagerTest : public ::testing::Test {
protected:
    // Some files are wrong on purpose: broken.json is cut off after its first brace, no_rows.json
    // is valid but lacks the "excel" key, and Textures_Noise.json has a number among its names.
    // The cache is cleared once the new source is in place, so no earlier entry can answer for it.
    void SetUp() override {
        source = std::make_shared<MemorySource>();
        source->files["UIRes/default.png"] = Png(2, 2);
        source->files["UIRes/Shop/coin.png"] = Png(4, 4);
        source->Put("UIRes/Shop/notes.json", "{}");
        source->Put("Animation/button_click.json", R"({"duration": 0.2})");
        source->Put("Animation/broken.json", "{");
        source->Put("Excel2Json/models_config.json", R"({"excel": [{"pkgname": "1001.cat"}, {"pkgname": "1002.bird"}]})");
        source->Put("Excel2Json/no_rows.json", R"({"rows": []})");
        source->Put("Excel2Json/Textures_Noise.json", R"({"excel": ["a.png", 3, "b.jpg"]})");
        source->Put("Dialogs/Quit/QuitDialog.prefab", R"({"name": "QuitDialog"})");
        Resources::SetSource(source);
        ResourceManager::ClearCache();
    }
    void TearDown() override {
        ResourceManager::ClearCache();
        Resources::Reset();
    }
    std::shared_ptr<MemorySource> source;
};

TEST_F(ResourceManagerTest, CachedResourcesAreReadOncePerRunAndUncachedOnesEveryTime) {
    auto first = ResourceManager::LoadSprite("UIRes/Shop/coin", true);
    auto again = ResourceManager::LoadSprite("UIRes/Shop/coin", true);
    // Compares pointers, so the second load must hand back the same sprite object and not merely
    // an equal one.
    EXPECT_EQ(first, again);
    EXPECT_EQ(source->reads["UIRes/Shop/coin.png"], 1);
    EXPECT_TRUE(ResourceManager::IsCached("UIRes/Shop/coin"));

    ResourceManager::LoadSheet("models_config");
    ResourceManager::LoadSheet("models_config");
    EXPECT_EQ(source->reads["Excel2Json/models_config.json"], 2) << "sheets are never cached";
    EXPECT_FALSE(ResourceManager::IsCached("Excel2Json/models_config"));

    auto anim = ResourceManager::LoadAnim("button_click");
    EXPECT_EQ(anim, ResourceManager::LoadAnim("button_click")) << "the parsed tree is kept too";
    EXPECT_EQ(source->reads["Animation/button_click.json"], 1);
    EXPECT_DOUBLE_EQ((*anim)["duration"].get<double>(), 0.2);

    auto uncached = ResourceManager::LoadSprite("UIRes/Shop/coin", false);
    EXPECT_EQ(uncached, first) << "a cached entry answers even an uncached load";
}

TEST_F(ResourceManagerTest, AMissingSpriteBecomesTheDefaultWithWarnings) {
    struct Case {
        const char* path;
        // True where a file exists at the path but is of another kind. notes.json makes
        // "UIRes/Shop/notes" resolve to something that is not a sprite, which adds a second
        // warning to the not-found one.
        bool otherKindThere;
    } cases[] = {{"UIRes/Shop/none", false}, {"UIRes/Shop/notes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::Capture log;
        auto sprite = ResourceManager::LoadSprite(c.path, true);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite, ResourceManager::LoadResource(ResourceManager::DEFAULT_SPRITE, false)->sprite);
        EXPECT_TRUE(log.Contains(c.path)) << "the not-found warning names the path";
        EXPECT_EQ(log.Contains(std::string("Not a sprite: ") + c.path), c.otherKindThere);
        // The default sprite is returned but not remembered under the path that was asked for.
        EXPECT_FALSE(ResourceManager::IsCached(c.path));
    }
    EXPECT_EQ(source->reads["UIRes/default.png"], 1) << "the default is cached";
}

TEST_F(ResourceManagerTest, AMissingDefaultSpriteIsAnErrorNotALoop) {
    // SetUp has just emptied the cache, so with the file gone the fallback can be found in neither
    // place.
    source->files.erase("UIRes/default.png");
    Log::Capture log;
    EXPECT_THROW(ResourceManager::LoadSprite("UIRes/Shop/none", true), ResourceNotFound);
}

TEST_F(ResourceManagerTest, MissingTemplatesSheetsAndAnimationsAreFileNotFoundNamingThePath) {
    struct Case {
        const char* what;
        std::function<void()> load;
        // The path expected in the error includes the folder that the loader adds:
        // LoadSheet("levels_Sheet1") must report "Excel2Json/levels_Sheet1", and
        // LoadAudioClip("tap") must report "Music/tap".
        const char* path;
    } cases[] = {
        {"template", [] { ResourceManager::LoadTemplate("Dialogs/Nope", true); }, "Dialogs/Nope"},
        {"sheet", [] { ResourceManager::LoadSheet("levels_Sheet1"); }, "Excel2Json/levels_Sheet1"},
        {"animation", [] { ResourceManager::LoadAnim("scene_exit"); }, "Animation/scene_exit"},
        {"resource", [] { ResourceManager::LoadResource("UIRes/x", true); }, "UIRes/x"},
        {"sound", [] { ResourceManager::LoadAudioClip("tap", true); }, "Music/tap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Capture log;
        try {
            c.load();
            // Reached only if the load returned normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no error";
        } catch (const ResourceNotFound& e) {
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ResourceManager::IsCached(c.path));
    }
}

TEST_F(ResourceManagerTest, TemplatesTextsAndSoundsLoadByKind) {
    auto t = ResourceManager::LoadTemplate("Dialogs/Quit/QuitDialog", true);
    ASSERT_NE(t, nullptr);
    Engine engine;
    Node* dialog = t->Instantiate(engine.GetScene());
    EXPECT_EQ(dialog->Name(), "QuitDialog(Clone)");
    // The file exists but is of the wrong kind, which gives null; a template path with no file at
    // all throws ResourceNotFound instead.
    EXPECT_EQ(ResourceManager::LoadTemplate("UIRes/Shop/coin", false), nullptr) << "a sprite is not a template";

    // Four bytes are enough because the clip is checked only for its entry name and its raw byte
    // count.
    source->files["Music/tap.wav"] = {'R', 'I', 'F', 'F'};
    auto sound = ResourceManager::LoadAudioClip("tap", true);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->entry, "Music/tap.wav");
    EXPECT_EQ(sound->bytes.size(), 4u);

    source->Put("Music/notes.json", "{}");
    Log::Capture log;
    // Unlike LoadTemplate, a wrong kind here is logged and then reported as not found, so callers
    // get an exception and not a null clip.
    EXPECT_THROW(ResourceManager::LoadAudioClip("notes", true), ResourceNotFound);
    EXPECT_TRUE(log.Contains("Not a AudioClip: Music/notes"));
}

TEST_F(ResourceManagerTest, AnimationAndSheetContentErrorsNameThePath) {
    EXPECT_THROW(
        {
            try {
                ResourceManager::LoadAnim("broken");
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("Animation/broken"), std::string::npos);
                // Rethrown so that the outer EXPECT_THROW still sees the exception; the inner
                // catch exists only to look at the message.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(ResourceManager::LoadSheet("no_rows"), std::runtime_error);
    const nlohmann::json rows = ResourceManager::LoadSheet("models_config");
    // LoadSheet returns the array under "excel", not the whole document, so rows can be indexed
    // directly.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["pkgname"], "1002.bird");
}

TEST_F(ResourceManagerTest, FilesExistenceAndExtensions) {
    // The folder name maps to a sheet with the slash turned into an underscore, "Textures/Noise"
    // to Textures_Noise. The list comes from that sheet, and its entry 3 is skipped because it is
    // not text.
    EXPECT_EQ(ResourceManager::GetFiles("Textures/Noise"), (std::vector<std::string>{"a.png", "b.jpg"}));
    EXPECT_TRUE(ResourceManager::IsResourceExist("UIRes/default.png"));
    EXPECT_TRUE(ResourceManager::IsResourceExist("UIRes/default"));
    EXPECT_FALSE(ResourceManager::IsResourceExist("UIRes/none.png"));
    EXPECT_FALSE(ResourceManager::IsResourceExist("../secret"));

    // At most one extension is removed, only at the very end, and regardless of case. "a.b.jpg"
    // becomes "a.b", while ".gif" is not among the removed ones and "coin.png.txt" stays whole
    // because ".png" is not last.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"coin", "coin"}, {"coin.png", "coin"}, {"COIN.PNG", "COIN"}, {"a.b.jpg", "a.b"},
                 {"coin.gif", "coin.gif"}, {"coin.png.txt", "coin.png.txt"}};
    for (const Case& c : cases) EXPECT_EQ(ResourceManager::RemoveFileExtension(c.in), c.out) << c.in;
}

TEST(SceneUtilNames, RemovePostfixCloneOfNameStripsOneTrailingClone) {
    Engine engine;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"Quit(Clone)", "Quit"},
                 {"Quit(Clone)(Clone)", "Quit(Clone)"},
                 {"Quit", "Quit"},
                 {"(Clone)Quit", "(Clone)Quit"},
                 {"(Clone)", ""}};
    for (const Case& c : cases) {
        Node* n = engine.GetScene().CreateNode(c.in);
        SceneUtil::RemovePostfixCloneOfName(n);
        EXPECT_EQ(n->Name(), c.out) << c.in;
    }
    // A null node is accepted and ignored.
    SceneUtil::RemovePostfixCloneOfName(nullptr);
}

}  // namespace

namespace {

TEST_F(ResourceManagerTest, GotoSceneFadesThroughTheSwitcherAndLoadsTheScene) {
    source->Put("Scenes/Next.scene", R"({"name": "Next", "nodes": [{"name": "NextRoot"}]})");
    source->Put("UIRes/Common/SceneSwitcher.prefab",
                R"({"name": "SceneSwitcher", "children": [{"name": "mask", "components": [{"component": "Image"}]}]})");
    RegisterUiComponents();
    Engine engine;
    engine.GetScene().CreateNode("OldRoot");
    std::vector<std::string> played;
    std::function<void()> enterEnded;
    // Only the third hook, which plays animations, is supplied. It keeps the end callback of
    // "scene_enter" so that the test decides when the fade finishes. The one for "scene_exit" is
    // dropped uncalled, and the scene loads all the same, so the load does not wait for it.
    SceneUtil::SetAnimations({{}, {}, [&](Node& n, const std::string& anim, std::function<void()> ended) {
                                  played.push_back(n.Name() + ":" + anim);
                                  if (anim == "scene_enter") enterEnded = std::move(ended);
                                  return true;
                              }});
    // Set before GotoScene, which passes it on to the mask image: red is 0 there, whereas the
    // default checked further down has red 1.
    SceneUtil::sceneMaskColor = Color(0, 0, 0, 1);
    SceneUtil::GotoScene("Scenes/Next", "Home", 3);
    EXPECT_EQ(SceneUtil::sceneName, "Scenes/Next");
    EXPECT_EQ(SceneUtil::fromSceneName, "Home");
    EXPECT_EQ(SceneUtil::sceneArg, 3);
    EXPECT_TRUE(SceneUtil::IsSceneMaskOn());
    EXPECT_EQ(played, (std::vector<std::string>{"SceneSwitcher(Clone):scene_exit"}));
    Node* switcher = engine.GetScene().Find("/SceneSwitcher(Clone)", true);
    ASSERT_NE(switcher, nullptr);
    Node* mask = SceneUtil::FindChild(switcher, "mask");
    ASSERT_TRUE(mask && mask->GetComponent<Image>());
    EXPECT_EQ(mask->GetComponent<Image>()->GetColor().r, 0.0f);

    // The new scene is looked for only after a step, since that is when the load has taken place.
    engine.Step(1.0f / 60);
    EXPECT_NE(engine.GetScene().Find("NextRoot"), nullptr);
    EXPECT_EQ(engine.GetScene().Find("OldRoot"), nullptr);
    // The pointer must be unchanged, so the node was carried across the load and not created
    // again; the test goes on using it below.
    EXPECT_EQ(engine.GetScene().Find("/SceneSwitcher(Clone)", true), switcher) << "the switcher survives the load";

    SceneUtil::HandleSceneEntered();
    EXPECT_EQ(played.back(), "SceneSwitcher(Clone):scene_enter");
    EXPECT_EQ(SceneUtil::sceneMaskColor.r, 1.0f) << "the mask colour is back to the default";
    // Starting the entrance does not hide the switcher; that waits for the end callback.
    EXPECT_TRUE(switcher->ActiveSelf());
    ASSERT_TRUE(enterEnded);
    // Plays the part of the finished animation: this call is what deactivates the switcher and
    // turns the mask off.
    enterEnded();
    EXPECT_FALSE(switcher->ActiveSelf());
    EXPECT_FALSE(SceneUtil::IsSceneMaskOn());
    // The hook refers to the locals played and enterEnded, so it is removed before they go out of
    // scope.
    SceneUtil::SetAnimations({});
}

TEST_F(ResourceManagerTest, WithoutASwitcherTheSceneStillChanges) {
    source->Put("Scenes/Next.scene", R"({"name": "Next", "nodes": [{"name": "NextRoot"}]})");
    Engine engine;
    Log::Capture log;
    // The fixture's source holds no switcher prefab, so this takes the path without a mask: the
    // missing template is logged and the load still goes ahead.
    SceneUtil::GotoScene("Scenes/Next");
    EXPECT_FALSE(SceneUtil::IsSceneMaskOn());
    EXPECT_TRUE(log.Contains("UIRes/Common/SceneSwitcher"));
    engine.Step(1.0f / 60);
    EXPECT_NE(engine.GetScene().Find("NextRoot"), nullptr);
    // Must also cope with there being no switcher to fade out.
    SceneUtil::HandleSceneEntered();
}

}  // namespace

namespace {

TEST(ShippedResources, TheSceneSwitcherHasAFullScreenMask) {
    // This test does not use the fixture, so it restores the normal source itself and empties the
    // cache, which keeps templates loaded from another source out of the check.
    Resources::Reset();
    ResourceManager::ClearCache();
    RegisterUiComponents();
    Engine engine;
    // Opened before the load so that it covers both loading and instantiating the template.
    Log::Capture log;
    auto t = ResourceManager::LoadTemplate("UIRes/Common/SceneSwitcher", false);
    ASSERT_NE(t, nullptr);
    Node* switcher = t->Instantiate(engine.GetScene());
    Node* mask = SceneUtil::FindChild(switcher, "mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(mask->GetComponent<Image>(), nullptr);
    EXPECT_FALSE(switcher->ActiveSelf()) << "hidden until a switch";
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

}  // namespace
