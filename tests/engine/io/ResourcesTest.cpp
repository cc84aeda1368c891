// Resources by path: kinds by extension, sprites with sidecars, text, errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/io/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace kubrin {
namespace {

// Gives each test a fresh folder and makes it the source behind the static Resources calls. Tests
// write entries with their extension, relative to mRoot, and then look them up without it.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        mRoot = std::filesystem::temp_directory_path() /
                ("kubrin-res-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mRoot);
        Resources::SetSource(std::make_shared<FolderResourceSource>(mRoot));
    }
    // Runs after a failed assertion too. The state of Resources is static and would otherwise
    // outlast the test whose folder is deleted here.
    void TearDown() override {
        Resources::Reset();
        std::filesystem::remove_all(mRoot);
    }
    void Write(const std::string& entry, const std::string& text) {
        // An ofstream does not create missing folders, so they are made first. The temporary
        // stream closes at the end of its statement, which means the file is complete when Write
        // returns.
        std::filesystem::create_directories((mRoot / entry).parent_path());
        std::ofstream(mRoot / entry, std::ios::binary) << text;
    }
    void WritePng(const std::string& entry, int w, int h) {
        Texture2D t(w, h, TextureFormat::RGBA32, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t.SetPixel(x, y, Color(1, 0.5f, 0, 1));
        const std::vector<uint8_t> png = t.EncodeToPNG();
        // Built from iterators because PNG data contains zero bytes, at which a C string would
        // end.
        Write(entry, std::string(png.begin(), png.end()));
    }
    std::filesystem::path mRoot;
};

TEST_F(ResourcesTest, FindsResourcesByPathWithoutExtension) {
    Write("Dialogs/Quit/QuitDialog.prefab", "{}");
    Write("Excel2Json/levels_Sheet1.json", "{\"excel\": []}");
    WritePng("UIRes/Common/ic_back.png", 4, 2);
    struct Case {
        const char* path;
        std::optional<ResourceKind> kind;
    };
    const Case cases[] = {
        {"Dialogs/Quit/QuitDialog", ResourceKind::Template},
        {"Excel2Json/levels_Sheet1", ResourceKind::Text},
        {"UIRes/Common/ic_back", ResourceKind::Sprite},
        {"UIRes/Common/ic_close", std::nullopt},
        {"UIRes/Common", std::nullopt},  // a folder is not a resource
    };
    // The kind comes from the extension of the file that exists, so the caller never names one;
    // EntryFor below gives back the full entry name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resources::KindOf(c.path), c.kind);
    }
    EXPECT_EQ(Resources::LoadText("Excel2Json/levels_Sheet1"), "{\"excel\": []}");
    EXPECT_EQ(Resources::EntryFor("UIRes/Common/ic_back", ResourceKind::Sprite), "UIRes/Common/ic_back.png");
}

TEST_F(ResourcesTest, SpriteTakesBordersAndPivotFromItsSidecar) {
    WritePng("UIRes/Common/panel.png", 64, 32);
    // The sidecar shares the image's path, with .sprite.json in place of .png. Its four border
    // values all differ, so a wrong order would be noticed.
    Write("UIRes/Common/panel.sprite.json", R"({"border": [10, 12, 14, 16], "pivot": [0, 1]})");
    WritePng("UIRes/Common/plain.png", 8, 8);
    Write("UIRes/Common/broken.png", "not an image");

    auto panel = Resources::LoadSprite("UIRes/Common/panel");
    EXPECT_EQ(panel->Name(), "panel");
    EXPECT_EQ(panel->GetRect(), Rect(0, 0, 64, 32));
    EXPECT_EQ(panel->Border(), Vector4(10, 12, 14, 16));
    EXPECT_EQ(panel->Pivot(), Vector2(0, 1));
    // WritePng fills with (1, 0.5, 0, 1); 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ(panel->GetTexture()->GetPixel32(0, 0), Color32(255, 128, 0, 255));

    auto plain = Resources::LoadSprite("UIRes/Common/plain");
    // Without a sidecar a sprite has no border and its pivot is the centre.
    EXPECT_FALSE(plain->HasBorder());
    EXPECT_EQ(plain->Pivot(), Vector2(0.5f, 0.5f));

    // The file exists but cannot be decoded, and this is reported with the same exception type as
    // a missing one.
    EXPECT_THROW(Resources::LoadSprite("UIRes/Common/broken"), ResourceNotFound);
}

TEST_F(ResourcesTest, MissingResourceErrorNamesThePathAndWhereItLooked) {
    try {
        Resources::LoadSprite("UIRes/Common/ic_missing");
        // Reached only when nothing was thrown. FAIL records the failure and leaves the test; it
        // does not throw into the catch below.
        FAIL() << "no error";
    } catch (const ResourceNotFound& e) {
        EXPECT_EQ(e.Path(), "UIRes/Common/ic_missing");
        const std::string message = e.what();
        EXPECT_NE(message.find("Resource not found: \"UIRes/Common/ic_missing\""), std::string::npos) << message;
        EXPECT_NE(message.find("UIRes/Common/ic_missing.png"), std::string::npos) << message;
        EXPECT_NE(message.find(mRoot.string()), std::string::npos) << message;
    }
    EXPECT_THROW(Resources::LoadText("Nope"), ResourceNotFound);
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheSourceAreRefused) {
    // This file exists, so "./inside" is refused for the form of its path and not because nothing
    // is there.
    Write("inside.json", "1");
    std::filesystem::create_directories(mRoot.parent_path() / "outside");
    // Parent and current folder steps, an absolute path, an empty segment, a backslash and the
    // empty path are each refused, by the check itself and by Exists and LoadText.
    for (const char* path : {"../outside", "/etc/passwd", "a/../inside", "./inside", "a//b", "a\\b", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::IsSafePath(path));
        EXPECT_FALSE(Resources::Exists(path));
        EXPECT_THROW(Resources::LoadText(path), ResourceNotFound);
    }
    EXPECT_TRUE(Resources::IsSafePath("Dialogs/Quit/QuitDialog"));
}

}  // namespace
}  // namespace kubrin
