// Shared thumbnail textures: the counts and the collection a frame later,
// pictures from bundles and from the preview cache, the download and decode
// limits, and the displays that hold them.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CatalogFixture.h"
#include "catalog/BundleUtils.h"
#include "catalog/ThumbDisplayer.h"
#include "catalog/ThumbLoader.h"
#include "engine/io/Bundle.h"
#include "engine/render/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "net/AsyncTaskScheduler.h"
#include "net/WebFetchTask.h"
#include "support/LoopbackServer.h"

namespace kubrin::test {
namespace {

namespace fs = std::filesystem;

// A uniform picture makes the first pixel stand for the whole, so a test can tell which source was
// decoded from a single byte.
std::shared_ptr<Texture2D> Solid(Color32 colour, int size = 8) {
    auto t = std::make_shared<Texture2D>(size, size, TextureFormat::RGB24, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, colour);
    return t;
}

std::vector<uint8_t> Png(Color32 colour) { return Solid(colour)->EncodeToPNG(); }

// Compresses the same 8 x 8 picture that Png uses. The two 8s must match Solid's default size, and
// the pitch of 0 tells the library that rows are tightly packed, 24 bytes each. TurboJPEG
// allocates the output because out starts null, so the bytes are copied before tjFree releases
// them.
std::vector<uint8_t> Jpeg(Color32 colour) {
    const auto raw = Solid(colour)->GetRawTextureData();
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, raw.data(), 8, 0, 8, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

class ThumbnailTest : public CatalogTest {
protected:
    void TearDown() override {
        // Open bundles sit in a static dictionary; emptying it keeps a bundle opened by one test
        // from being found by the next, and lets tests assert that it is empty.
        BundleUtils::bundleDic().clear();
        CatalogTest::TearDown();
    }
    static std::shared_ptr<ThumbBean> Bean(const std::string& id, int type, const std::string& preview = {}) {
        auto bean = std::make_shared<ThumbBean>();
        bean->id = id;
        bean->mSourceType = type;
        bean->previewUrl = preview;
        return bean;
    }
    // Turns the loader's callback into a return value by running frames until it fires, for up to
    // 5 seconds. On a timeout the expectation fails and null comes back, so callers assert on the
    // result. A delivery also adds one to the item's retain count, which stays with the caller:
    // two calls for one bean leave it at 2.
    std::shared_ptr<TextureItem> Get(const std::shared_ptr<ThumbBean>& bean) {
        std::shared_ptr<TextureItem> got;
        ThumbLoader::Instance().GetTexture(bean, [&](std::shared_ptr<TextureItem> item) { got = std::move(item); });
        EXPECT_TRUE(FramesUntil([&] { return got != nullptr; }, 5.0));
        return got;
    }
    // The luma byte of a packed texture's first pixel (its bytes stay until uploaded).
    static int Luma(const TextureItem& item) { return item.mainTexture()->RawData()[0]; }
    // Stores the bytes under the path the download task derives from the URL, so the loader finds
    // them as if an earlier download had left them there. No server has to exist for that URL.
    static void WriteCacheFile(const std::string& url, const std::vector<uint8_t>& bytes) {
        const std::string path = FileDownloadTask::GetCacheFilePath(url);
        kubrin::testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
};

// [SECTION] Counts

TEST_F(ThumbnailTest, TwoHoldersShareOneItemAndTheLastReleaseFreesItAFrameLater) {
    TextureManager manager("Test");
    EXPECT_EQ(manager.Name(), "TextureManager[Test]");
    // The count goes 0, 1 with RetainTexture, then 2 with the lookup below, because passing true
    // to GetTexture retains what it finds. Lookups with false leave the count alone and serve here
    // as pure checks.
    auto item = std::make_shared<TextureItem>("2001.fox", Solid({1, 2, 3}), false);
    manager.RetainTexture(item);
    EXPECT_EQ(manager.GetTexture("2001.fox", true), item);
    EXPECT_EQ(item->mRetainCount, 2);

    manager.ReleaseTexture("2001.fox");
    Frame(1.0f / 60.0f);
    EXPECT_EQ(manager.GetTexture("2001.fox", false), item) << "one holder left";
    manager.ReleaseTexture("2001.fox");
    // The count must stop at 0, since -1 is the mark of an item that has been collected, as
    // checked below. The empty and unknown keys must likewise pass without effect.
    manager.ReleaseTexture("2001.fox");   // already 0: ignored
    manager.ReleaseTexture("");
    manager.ReleaseTexture("unknown");
    EXPECT_EQ(manager.GetTexture("2001.fox", false), item) << "kept until the collection";
    Frame(1.0f / 60.0f);
    EXPECT_EQ(manager.GetTexture("2001.fox", false), nullptr);
    // The test's own shared_ptr keeps the item readable after the manager has dropped it;
    // collection clears the textures inside the item and sets the count to -1.
    EXPECT_EQ(item->mRetainCount, -1);
    EXPECT_EQ(item->mainTexture(), nullptr) << "its textures are gone";
}

TEST_F(ThumbnailTest, AKeyReleasedAndRetainedInOneFrameSurvives) {
    TextureManager manager("Test");
    auto item = std::make_shared<TextureItem>("k", Solid({1, 2, 3}), false);
    manager.RetainTexture(item);
    manager.ReleaseTexture("k");
    // The count goes 1, 0, 1 before any frame runs. The collection must therefore go by the count
    // at the time it runs and not merely by the key having been released, or it would free a
    // texture that is in use again.
    EXPECT_EQ(manager.GetTexture("k", true), item);
    Frame(1.0f / 60.0f);
    // A second frame shows that the earlier release was not just put off by one.
    Frame(1.0f / 60.0f);
    EXPECT_EQ(manager.GetTexture("k", false), item);
    EXPECT_EQ(item->mRetainCount, 1);
    EXPECT_NE(item->mainTexture(), nullptr);
}

TEST_F(ThumbnailTest, ASecondItemOfAHeldKeyTakesTheHeldTextures) {
    TextureManager manager("Test");
    auto held = std::make_shared<TextureItem>("k", Solid({1, 2, 3}), false);
    auto late = std::make_shared<TextureItem>("k", Solid({9, 9, 9}), false);
    manager.RetainTexture(held);
    manager.RetainTexture(late);
    // Retaining late adds to the held item's count, 1 + 1 = 2, and swaps late's own texture for
    // the held one. Whoever kept a pointer to late thus draws the same picture, while the manager
    // goes on handing out held.
    EXPECT_EQ(late->mainTexture(), held->mainTexture());
    EXPECT_EQ(held->mRetainCount, 2);
    EXPECT_EQ(manager.GetTexture("k", false), held);
}

// [SECTION] Pictures from bundles and the cache

TEST_F(ThumbnailTest, AShippedModelShowsItsBundlesThumbnailAndTheBundleCloses) {
    auto item = Get(Bean("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->key(), "1001.cat");
    EXPECT_TRUE(item->mCompressed);
    EXPECT_EQ(item->mShaderName, TextureItem::SHADER_CHROMA_PACK24) << "the shipped thumbnails are RGB";
    EXPECT_EQ(item->mainTexture()->Format(), TextureFormat::Alpha8);
    EXPECT_TRUE(BundleUtils::bundleDic().empty()) << "closed at once";
    // This lookup passes false, so the count is still 1 here and the second Get on the next line
    // brings it to 2.
    EXPECT_EQ(ThumbLoader::Instance().Textures().GetTexture("1001.cat", false), item);
    EXPECT_EQ(Get(Bean("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL)), item) << "the held one, counted again";
    EXPECT_EQ(item->mRetainCount, 2);
}

// The game screen holds the bundle of the model it colours; a thumbnail of
// that model asked for meanwhile (a list rebuilt beneath the game) must not
// empty the model, nor keep a picture the game's own unload would empty.
TEST_F(ThumbnailTest, AThumbnailFromABundleTheGameHoldsLeavesTheBundleAndItsModelAlone) {
    // Opened before the thumbnail is requested, so the loader meets a bundle that is already in
    // the dictionary and has to leave it open. In the test above it opened the bundle itself and
    // closed it again.
    std::shared_ptr<Bundle> held = BundleUtils::GetBundle("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL);
    ASSERT_NE(held, nullptr);
    std::shared_ptr<Mesh> mesh;
    for (const std::string& name : held->EntryNames())
        if (name.ends_with(".glb")) mesh = held->LoadMesh(name);
    ASSERT_NE(mesh, nullptr);
    const size_t vertices = mesh->Vertices().size();
    // With no vertices to begin with, the comparison after the load would pass even if the mesh
    // had been emptied.
    ASSERT_GT(vertices, 0u);

    auto item = Get(Bean("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(mesh->Vertices().size(), vertices) << "the model being coloured keeps its mesh";
    EXPECT_TRUE(BundleUtils::IsOpen("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL));
    // The same pointer shows that the bundle was neither closed nor closed and reopened, which
    // IsOpen alone could not tell.
    EXPECT_EQ(BundleUtils::GetBundle("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL), held);

    BundleUtils::Unload("1001.cat", ThumbBean::TYPE_SOURCE_LOCAL, true);   // the game screen leaves
    EXPECT_GT(item->mainTexture()->Width(), 1) << "the thumbnail is the loader's own copy";
}

TEST_F(ThumbnailTest, ADownloadedBundlePrefersThumbJpgThenThumbPngThenTheCache) {
    // Each source gets its own colour, so the luma of the result names the file that was read. Fox
    // holds both pictures and must give the JPEG's green, not the PNG's red; elephant's bundle has
    // no picture at all and must fall through to the blue cache file.
    const Color32 green(0, 255, 0), red(255, 0, 0), blue(0, 0, 255);
    WriteBundle(BundleUtils::GetBundlePath("2001.fox", ThumbBean::TYPE_SOURCE_NET),
                {{"thumb.png", Png(red)}, {"thumb.jpg", Jpeg(green)}});
    WriteBundle(BundleUtils::GetBundlePath("2002.owl", ThumbBean::TYPE_SOURCE_NET), {{"thumb.png", Png(red)}});
    WriteBundle(BundleUtils::GetBundlePath("2003.elephant", ThumbBean::TYPE_SOURCE_NET), {{"manifest.json", {'{', '}'}}});
    WriteCacheFile("http://h/2003.png", Png(blue));
    struct Case {
        const char* id;
        const char* preview;
        int luma;   // of the colour shown
    };
    // The lumas follow the usual weights of 0.299, 0.587 and 0.114: green is 0.587 * 255 = 149.7,
    // red 0.299 * 255 = 76.2 and blue 0.114 * 255 = 29.1. The values lie far enough apart that the
    // tolerance of 3, which absorbs rounding and JPEG loss, cannot confuse them.
    const Case cases[] = {{"2001.fox", "", 149}, {"2002.owl", "", 76}, {"2003.elephant", "http://h/2003.png", 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto item = Get(Bean(c.id, ThumbBean::TYPE_SOURCE_NET, c.preview));
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(Luma(*item), c.luma, 3);
        EXPECT_FALSE(item->mainTexture()->IsReadable());
        EXPECT_FALSE(ThumbLoader::Instance().IsLoading(c.id));
    }
    EXPECT_TRUE(BundleUtils::bundleDic().empty());
}

TEST_F(ThumbnailTest, NothingComesWithoutABundleOrACacheFile) {
    bool called = false;
    // Three requests that cannot be met: neither a bundle nor a cache file, a null bean, and an
    // empty id. Failure is silent, so a caller gets no callback with null and must not wait for
    // one.
    ThumbLoader::Instance().GetTexture(Bean("2004.lion", ThumbBean::TYPE_SOURCE_NET, "http://h/none.png"),
                                       [&](std::shared_ptr<TextureItem>) { called = true; });
    ThumbLoader::Instance().GetTexture(nullptr, [&](std::shared_ptr<TextureItem>) { called = true; });
    ThumbLoader::Instance().GetTexture(Bean("", ThumbBean::TYPE_SOURCE_NET), [&](std::shared_ptr<TextureItem>) { called = true; });
    // A callback may arrive on a later frame, so a few frames pass before its absence counts.
    Frames(5, 1.0f / 60.0f);
    EXPECT_FALSE(called);
}

// [SECTION] Limits

TEST_F(ThumbnailTest, AtMostFourDownloadsAndTwoDecodesRunAtOnce) {
    ::test::LoopbackServer server;
    const std::vector<uint8_t> png = Png({10, 200, 30});
    server.Dynamic("/slow.png", [&](const ::test::SeenRequest&) {
        // The delay keeps each download running across several frames, so that the limit is
        // reached and the sampling below can see it. With instant replies the count of 4 might be
        // missed.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return std::make_pair(200, std::string(png.begin(), png.end()));
    });
    // Records the bean the loader passes along with each notification. The any_cast throws if the
    // argument is of another type, so it also pins what observers receive.
    struct Counter : Observer {
        std::vector<std::string> ids;
        void OnUpdate(Observable&, const std::any& arg) override {
            ids.push_back(std::any_cast<std::shared_ptr<ThumbBean>>(arg)->id);
        }
    } counter;
    ThumbLoader& loader = ThumbLoader::Instance();
    loader.Register(&counter);
    std::vector<std::shared_ptr<ThumbBean>> beans;
    // The query gives each bean a URL of its own, and with it a separate download, while the
    // server counts all of them under the one path /slow.png.
    for (int i = 0; i < 10; ++i)
        beans.push_back(Bean("20" + std::to_string(10 + i) + ".m", ThumbBean::TYPE_SOURCE_NET,
                             server.Url("/slow.png?n=" + std::to_string(i))));
    beans.push_back(beans.front());   // the same picture again: one download
    loader.LoadBunch(beans);
    AsyncTaskScheduler* scheduler = AsyncTaskScheduler::Instance();
    int most = 0;
    // The predicate doubles as the sampler: it runs as the frames go by and keeps the highest
    // running count seen. Ten notifications are awaited for eleven beans because the repeated one
    // adds no download.
    ASSERT_TRUE(FramesUntil([&] {
        most = std::max(most, int(scheduler->RunningCount(ThumbLoader::TAG_DOWNLOADER)));
        return counter.ids.size() == 10;
    }));
    EXPECT_EQ(most, ThumbLoader::MAX_DOWNLOAD_THREAD);
    EXPECT_EQ(server.Hits("/slow.png"), 10);
    loader.LoadBunch(beans);
    Frames(3, 1.0f / 60.0f);
    EXPECT_EQ(server.Hits("/slow.png"), 10) << "cached pictures are not fetched again";

    int delivered = 0;
    most = 0;
    // Here the repeated bean does count: eleven requests bring eleven callbacks for ten textures,
    // so the first bean's item ends with a count of 2 and the others are asked for once.
    for (const auto& bean : beans) loader.GetTexture(bean, [&](std::shared_ptr<TextureItem>) { ++delivered; });
    ASSERT_TRUE(FramesUntil([&] {
        most = std::max(most, int(scheduler->RunningCount(ThumbLoader::TAG_TEXTURE_LOADER)));
        return delivered == 11;
    }));
    // An upper bound only, unlike the exact check on downloads: decoding such small pictures can
    // finish between two samples, so the limit need not be seen at its peak.
    EXPECT_LE(most, ThumbLoader::MAX_LOAD_TEXTURE_THREAD);
    EXPECT_EQ(loader.Textures().GetTexture(beans.front()->id, false)->mRetainCount, 2)
        << "the repeated bean, while loading, got its own delivery of the one texture";
    // The loader is a singleton and counter a local, so the registration must end before counter
    // goes out of scope.
    loader.Unregister(&counter);
}

// [SECTION] Displays

// Two models with one preview picture: the second's download request finds
// the first's running, and its display is told when that one lands.
TEST_F(ThumbnailTest, ModelsSharingAPreviewAreAllToldWhenItLands) {
    ::test::LoopbackServer server;
    const std::vector<uint8_t> png = Png({0, 0, 255});
    server.Reply("/shared.png", 200, std::string(png.begin(), png.end()), "image/png");
    std::vector<ThumbDisplayer*> displays;
    std::vector<std::shared_ptr<ThumbBean>> beans;
    for (const char* id : {"2001.fox", "2002.owl"}) {
        beans.push_back(Bean(id, ThumbBean::TYPE_SOURCE_NET, server.Url("/shared.png")));
        Node* node = scene.CreateNode(id);
        node->AddComponent<RawImage>();
        displays.push_back(node->AddComponent<ThumbDisplayer>());
        displays.back()->SetData(beans.back());
    }
    // Lets both displays start and come up empty before the download begins, so that what they
    // show later must come from being told of the landing.
    Frames(2, 1.0f / 60.0f);
    ThumbLoader::Instance().LoadBunch(beans);
    ASSERT_TRUE(FramesUntil([&] { return displays[0]->TextureItemShown() && displays[1]->TextureItemShown(); }))
        << "both tiles show the picture";
    for (size_t i = 0; i < displays.size(); ++i) {
        auto item = displays[i]->TextureItemShown();
        EXPECT_EQ(item->key(), beans[i]->id) << "an item per model, counted under its own key";
        EXPECT_EQ(item->mRetainCount, 1);
        EXPECT_FALSE(ThumbLoader::Instance().IsLoading(beans[i]->id));
    }
    // Two items with separate keys and counts point to one texture object, so a preview shared by
    // several models is held once.
    EXPECT_EQ(displays[0]->TextureItemShown()->mainTexture(), displays[1]->TextureItemShown()->mainTexture());
}

TEST_F(ThumbnailTest, DisplaysShowTheTextureWhenItsDownloadLandsAndGiveItBack) {
    ::test::LoopbackServer server;
    const std::vector<uint8_t> png = Png({255, 0, 0});
    server.Reply("/fox.png", 200, std::string(png.begin(), png.end()), "image/png");
    auto bean = Bean("2001.fox", ThumbBean::TYPE_SOURCE_NET, server.Url("/fox.png"));

    // Builds a display for the same bean under a given node name. The RawImage is added before the
    // ThumbDisplayer, which draws through it.
    auto makeDisplay = [&](const std::string& name) {
        Node* node = scene.CreateNode(name);
        node->AddComponent<RawImage>();
        auto* display = node->AddComponent<ThumbDisplayer>();
        display->SetData(bean);
        return display;
    };
    ThumbDisplayer* first = makeDisplay("tile");
    ThumbDisplayer* second = makeDisplay("tile#already");
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(first->TextureItemShown(), nullptr) << "no picture yet";
    ThumbLoader::Instance().DownloadThumb(bean);
    ASSERT_TRUE(FramesUntil([&] { return first->TextureItemShown() && second->TextureItemShown(); }));

    auto item = first->TextureItemShown();
    EXPECT_EQ(second->TextureItemShown(), item);
    // Both displays show one item because their beans share an id, and each holds one count of it.
    // In the test above the ids differ, which gave two items at 1 each.
    EXPECT_EQ(item->mRetainCount, 2);
    // The display adds "#" and the model's id to its node's name, but leaves a name that already
    // has a suffix as it is.
    EXPECT_EQ(first->GetNode().Name(), "tile#2001.fox");
    EXPECT_EQ(second->GetNode().Name(), "tile#already");
    RawImage* image = first->GetNode().GetComponent<RawImage>();
    EXPECT_EQ(image->GetTexture(), item->mainTexture());
    ASSERT_NE(image->GetMaterial(), nullptr);
    EXPECT_TRUE(image->GetMaterial()->IsKeywordEnabled("GREYSCALE_OFF"));
    // The mask switches the material from GREYSCALE_OFF to GREYSCALE_ON without giving the image
    // another texture.
    first->UpdateThumbMask(true);
    EXPECT_TRUE(image->GetMaterial()->IsKeywordEnabled("GREYSCALE_ON"));
    EXPECT_EQ(image->GetMaterial()->GetShader()->Name(), "ChromaPack/Opaque");

    // Destroying a display gives back its hold: the count falls from 2 to 1, and two frames of
    // collection leave the texture intact for the other display. Destroying the second brings it
    // to 0, and the next frame drops the item.
    DestroyImmediate(&first->GetNode());
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(item->mRetainCount, 1);
    EXPECT_NE(item->mainTexture(), nullptr);
    DestroyImmediate(&second->GetNode());
    EXPECT_EQ(ThumbLoader::Instance().Textures().GetTexture("2001.fox", false), item) << "until the next frame";
    Frame(1.0f / 60.0f);
    EXPECT_EQ(ThumbLoader::Instance().Textures().GetTexture("2001.fox", false), nullptr);
    // Destroyed displays must also have left the loader's observer list, or the next landing would
    // notify components that no longer exist.
    EXPECT_EQ(ThumbLoader::Instance().GetObserversCount(), 0);
}

}  // namespace
}  // namespace kubrin::test
