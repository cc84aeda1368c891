// Where bundles live, opening and closing them, and downloading a model's
// bundle with its MD5 check.
#include <gtest/gtest.h>

#include <filesystem>

#include "CatalogFixture.h"
#include "catalog/BundleUtils.h"
#include "catalog/FileUtils.h"
#include "catalog/ResItem.h"
#include "engine/io/Bundle.h"
#include "engine/io/Md5.h"
#include "support/LoopbackServer.h"

namespace kubrin::test {
namespace {

namespace fs = std::filesystem;
// Short names for the two sources: NET bundles are looked up under the persistent data folder,
// LOCAL ones under the shipped resources.
constexpr int NET = ThumbBean::TYPE_SOURCE_NET;
constexpr int LOCAL = ThumbBean::TYPE_SOURCE_LOCAL;

// Bundles are real zip files made on the spot, served by a loopback server or written straight to
// the place where a download would land. BundleUtils keeps its open bundles in a static dictionary
// that outlives a test, so the fixture has to empty it.
class BundleUtilsTest : public CatalogTest {
protected:
    // Writes a one-entry bundle and reads it back as bytes. A different note gives different bytes
    // and so a different MD5. The scratch file lies outside the models folder, so it never counts
    // as a downloaded bundle, and the next call overwrites it.
    std::vector<uint8_t> BundleBytes(const std::string& note) {
        const fs::path file = dir.Path() / "fixture.bundle";
        WriteBundle(file, {{"manifest.json", Bytes("{\"note\": \"" + note + "\"}")}});
        const std::string text = kubrin::testing::ReadText(file);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    std::shared_ptr<ResItem> Item(const std::string& id, const std::string& url, const std::string& md5) {
        auto item = std::make_shared<ResItem>();
        item->id = id;
        item->mSourceType = NET;
        item->downloadUrl = url;
        item->md5Str = md5;
        return item;
    }
    // Downloads and waits for the answer.
    bool Download(const std::shared_ptr<ResItem>& item) {
        std::optional<bool> result;
        // The callback writes to a local variable, so the answer has to be awaited before
        // returning. The optional tells no answer yet from a failed download; a timeout fails the
        // test and returns false.
        BundleUtils::DownloadModelBundle(item, nullptr, [&](bool ok) { result = ok; });
        EXPECT_TRUE(FramesUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    void TearDown() override {
        // The bundles are closed before their entries go, and both before the base class detaches
        // the host. An entry left behind could answer a lookup in the next test.
        for (const auto& [path, bundle] : BundleUtils::bundleDic()) bundle->Unload(false);
        BundleUtils::bundleDic().clear();
        CatalogTest::TearDown();
    }
};

TEST_F(BundleUtilsTest, BundlePlaces) {
    struct Case {
        const char* id;
        int type;
        fs::path expected;   // empty: no path
    };
    // The suffix is added only when the id does not contain .bundle already, which is why the .old
    // row stays as it is. Ids with a parent step, an absolute path or a backslash, and the empty
    // id, give no path at all.
    const Case cases[] = {
        {"2001.fox", NET, Paths::PersistentDataPath() / "models/2001.fox.bundle"},
        {"1001.cat", LOCAL, Paths::ResourcePath() / "models/1001.cat.bundle"},
        {"2001.fox.bundle", NET, Paths::PersistentDataPath() / "models/2001.fox.bundle"},
        {"2001.fox.bundle.old", NET, Paths::PersistentDataPath() / "models/2001.fox.bundle.old"},
        {"../settings.db", NET, {}},
        {"2001/../../x", NET, {}},
        {"/etc/passwd", NET, {}},
        {"a\\b", NET, {}},
        {"", NET, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(BundleUtils::GetBundlePath(c.id, c.type), c.expected.string());
    }
    // The folder takes the whole id, the prefab only the part after the number: 2001.fox gives
    // fox.prefab.
    EXPECT_EQ(BundleUtils::ModelTemplatePath("2001.fox"), "Assets/Models/2001.fox/fox.prefab");
}

TEST_F(BundleUtilsTest, OneOpenBundlePerFileUntilUnloaded) {
    EXPECT_TRUE(BundleUtils::isBundleDownloaded("1001.cat", LOCAL));
    auto shipped = BundleUtils::GetBundle("1001.cat", LOCAL);
    ASSERT_NE(shipped, nullptr);
    // A second request returns the same object from the dictionary instead of opening the file
    // again.
    EXPECT_EQ(BundleUtils::GetBundle("1001.cat", LOCAL), shipped);
    EXPECT_NE(BundleUtils::LoadModelTemplate(shipped, "1001.cat"), nullptr);
    EXPECT_EQ(BundleUtils::GetBundleMD5("1001.cat", LOCAL),
              Md5::OfFile(Paths::ResourcePath() / "models/1001.cat.bundle"));
    BundleUtils::Unload("1001.cat", LOCAL, false);
    // Unloading closes the bundle for everyone who still holds it, not just for the dictionary.
    EXPECT_FALSE(shipped->IsOpen());
    auto again = BundleUtils::GetBundle("1001.cat", LOCAL);
    // The closed bundle is still held here, so a new object cannot have its address and the
    // inequality proves a reopening.
    EXPECT_NE(again, shipped);
    BundleUtils::Unload("/not/recorded.bundle", true);   // ignored

    EXPECT_FALSE(BundleUtils::isBundleDownloaded("2001.fox", NET));
    // A bundle that was never downloaded gives null and an empty MD5 rather than an error.
    EXPECT_EQ(BundleUtils::GetBundle("2001.fox", NET), nullptr);
    EXPECT_EQ(BundleUtils::GetBundleMD5("2001.fox", NET), "");
}

TEST_F(BundleUtilsTest, ABundleThatIsNoZipOrEscapesItsFolderIsRefusedAndProgressStays) {
    const fs::path progress = Paths::PersistentDataPath() / "FilledVoxels" / "2001";
    kubrin::testing::WriteText(progress, "progress");
    const fs::path models = Paths::PersistentDataPath() / "models";
    kubrin::testing::WriteText(models / "2001.fox.bundle", "this is not a zip archive");
    // Seen from the models folder, this entry name points at the progress file written above, so
    // unpacking it there would overwrite the player's progress.
    WriteBundle(models / "2002.owl.bundle", {{"../FilledVoxels/2001", Bytes("overwritten")}});
    for (const char* id : {"2001.fox", "2002.owl"}) {
        SCOPED_TRACE(id);
        // A fresh string for each pass, so the message has to name this very bundle.
        std::string error;
        EXPECT_EQ(BundleUtils::GetBundle(id, NET, &error), nullptr);
        EXPECT_NE(error.find(id), std::string::npos) << "names the bundle: " << error;
        EXPECT_TRUE(log.Contains("bundle refused"));
        // A refused bundle leaves no entry behind, so a later request cannot be given a broken
        // one.
        EXPECT_EQ(BundleUtils::bundleDic().size(), 0u);
    }
    EXPECT_EQ(kubrin::testing::ReadText(progress), "progress");
    EXPECT_EQ(fs::directory_iterator(progress.parent_path())->path(), progress) << "nothing written beside it";
}

TEST_F(BundleUtilsTest, ADownloadCountsOnlyWithTheCatalogsMD5) {
    ::test::LoopbackServer server;
    const std::vector<uint8_t> good = BundleBytes("good"), bad = BundleBytes("bad");
    const std::string goodMd5 = Md5::OfBytes(good);
    server.Reply("/good.bundle", 200, std::string(good.begin(), good.end()), "application/zip");
    server.Reply("/bad.bundle", 200, std::string(bad.begin(), bad.end()), "application/zip");
    server.Reply("/missing.bundle", 404, "no");
    server.Cut("/cut.bundle", 4000, 1000);
    const std::string path = BundleUtils::GetBundlePath("2001.fox", NET);

    struct Case {
        const char* name;
        const char* url;
        std::string md5;
        bool ok;
        bool fileAfter;
    };
    // The rows share one id and run in order, each finding the file the row before left. A failed
    // MD5 check makes the answer false but does not delete the file: the bad bundle stays until
    // the second row's download replaces it.
    const Case cases[] = {
        {"wrong MD5", "/bad.bundle", goodMd5, false, true},
        {"right MD5 replaces it", "/good.bundle", goodMd5, true, true},
        {"upper-case MD5 is another text", "/good.bundle", "X" + goodMd5.substr(1), false, true},
        {"no MD5 in the catalog", "/good.bundle", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Download(Item("2001.fox", server.Url(c.url), c.md5)), c.ok);
        EXPECT_EQ(fs::exists(path), c.fileAfter);
    }
    EXPECT_EQ(FileUtils::GetFileMD5(path), goodMd5) << "the last download is the file";

    // These use an id that has no file yet, so a bundle found afterwards could only come from the
    // broken transfer or the 404 answer.
    for (const char* url : {"/cut.bundle", "/missing.bundle"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Download(Item("2003.elephant", server.Url(url), goodMd5)));
        EXPECT_FALSE(BundleUtils::isBundleDownloaded("2003.elephant", NET)) << "no partial bundle";
    }
    // The address and the MD5 are both good, so only the id can be the reason for the refusal. The
    // path checked next is where ../escape would lead from the models folder.
    EXPECT_FALSE(Download(Item("../escape", server.Url("/good.bundle"), goodMd5)));
    EXPECT_FALSE(fs::exists(Paths::PersistentDataPath() / "escape.bundle"));
}

TEST_F(BundleUtilsTest, ADownloadReplacesABundleOpenedBefore) {
    ::test::LoopbackServer server;
    const std::vector<uint8_t> fresh = BundleBytes("fresh");
    server.Reply("/fresh.bundle", 200, std::string(fresh.begin(), fresh.end()), "application/zip");
    WriteBundle(BundleUtils::GetBundlePath("2001.fox", NET), {{"manifest.json", Bytes("{\"note\": \"old\"}")}});
    // Opening the old file first puts it in the dictionary. The download must drop that entry as
    // well as replace the file, or the next request would still return the old bundle.
    auto old = BundleUtils::GetBundle("2001.fox", NET);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(Download(Item("2001.fox", server.Url("/fresh.bundle"), Md5::OfBytes(fresh))));
    auto now = BundleUtils::GetBundle("2001.fox", NET);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    // A new object alone could still show old data, so the content is read too.
    EXPECT_NE(now->ReadText("manifest.json")->find("fresh"), std::string::npos);
}

}  // namespace
}  // namespace kubrin::test
