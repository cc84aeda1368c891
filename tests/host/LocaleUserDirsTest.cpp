/*
 * Checks how the host finds the player's language and the folders for pictures and videos. The
 * parsing tests hand in text and compare the result, with no environment involved. The precedence
 * tests write real environment variables and small config files under a temporary home, adding one
 * source at a time so that each new one has to win over those already there. Their steps therefore
 * build on each other and cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/HostTestDir.h"
#include "host/Locale.h"
#include "host/UserDirs.h"

using namespace kubrin;
namespace fs = std::filesystem;

TEST(Locale, ParsesPosixNames) {
    struct Case {
        const char* name;
        Locale expected;
    };
    // The encoding after a dot and the modifier after an at sign are cut off, either separator is
    // accepted, and the region comes out in capitals: "pt-br" gives pt and BR. A region may be
    // digits, as in 419. A malformed language such as "e1" loses the region too and gives an empty
    // Locale.
    const Case cases[] = {
        {"pt_BR.UTF-8", {"pt", "BR"}},
        {"en_US", {"en", "US"}},
        {"ja_JP.eucJP", {"ja", "JP"}},
        {"sr_RS@latin", {"sr", "RS"}},
        {"de_DE.UTF-8@euro", {"de", "DE"}},
        {"ko", {"ko", ""}},
        {"es_419.UTF-8", {"es", "419"}},
        {"pt-br", {"pt", "BR"}},
        {"fil_PH", {"fil", "PH"}},
        {"zh_Hant_TW", {"zh", ""}},   // a script part we do not read: the language alone
        {"C", {}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
        {"../../etc", {}},
        {"e1_US", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Locale::Parse(c.name), c.expected) << c.name;
}

TEST(Locale, EnvironmentPrecedence) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        Locale expected;
    };
    // An empty variable counts as not set: in the second row LC_ALL is "" and LC_MESSAGES decides.
    const Case cases[] = {
        {"ja_JP.UTF-8", "ko_KR.UTF-8", "pt_BR.UTF-8", {"ja", "JP"}},
        {"", "ko_KR.UTF-8", "pt_BR.UTF-8", {"ko", "KR"}},
        {"", "", "pt_BR.UTF-8", {"pt", "BR"}},
        {nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A null value stands for a variable that is absent, which setenv cannot express; the 1
        // overwrites what the previous row left.
        auto set = [](const char* var, const char* value) { value ? setenv(var, value, 1) : unsetenv(var); };
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(Locale::FromEnvironment(), c.expected) << (c.lang ? c.lang : "none");
    }
    // The environment belongs to the whole process, so the values would otherwise reach later
    // tests.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

TEST(UserDirs, ReadsThePicturesLineAsData) {
    const fs::path home = "/home/ana";
    struct Case {
        const char* text;
        std::optional<fs::path> expected;
    };
    // A value counts when it is quoted, absolute or starting at $HOME, and followed by nothing
    // else on its line. A backslash makes the next character literal, a carriage return at the end
    // is ignored, and of two valid lines the later wins.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         fs::path("/home/ana/Bilder")},
        {"XDG_PICTURES_DIR=\"/data/photos\"", fs::path("/data/photos")},
        {"XDG_PICTURES_DIR=\"$HOME/My\\ \\\"Pics\\\"\"", fs::path("/home/ana/My \"Pics\"")},
        {"XDG_PICTURES_DIR=\"$HOME/Imágenes\"\r\n", fs::path("/home/ana/Imágenes")},
        {"XDG_PICTURES_DIR=\"$HOME\"", std::nullopt},                    // switched off
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)\"", std::nullopt},              // never run
        {"XDG_PICTURES_DIR=\"$HOME/$(whoami)\"", std::nullopt},
        {"XDG_PICTURES_DIR=\"Pictures\"", std::nullopt},                 // relative
        {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},               // not quoted
        {"XDG_PICTURES_DIR=\"$HOME/a\" extra", std::nullopt},
        {"#XDG_PICTURES_DIR=\"/commented\"", std::nullopt},
        {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"", fs::path("/second")},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(UserDirs::ParsePicturesDir(c.text, home), c.expected) << c.text;
}

TEST(UserDirs, PicturesFolderPrecedence) {
    kubrin::testing::TestDir dir;
    const fs::path home = dir / "home";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    // With neither variable nor file, the folder falls back to Pictures under HOME.
    EXPECT_EQ(UserDirs::PicturesDir(), home / "Pictures");

    kubrin::testing::WriteText(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(UserDirs::PicturesDir(), home / "Fotos");

    kubrin::testing::WriteText(dir / "cfg" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pics\"\n");
    // The file under .config still names Fotos, so the new answer shows that this folder replaces
    // the default one.
    setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
    EXPECT_EQ(UserDirs::PicturesDir(), "/srv/pics");

    // A relative path in the variable is passed over and the file decides again.
    setenv("XDG_PICTURES_DIR", "relative/ignored", 1);
    EXPECT_EQ(UserDirs::PicturesDir(), "/srv/pics");
    setenv("XDG_PICTURES_DIR", "/env/pics", 1);
    EXPECT_EQ(UserDirs::PicturesDir(), "/env/pics");

    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_CONFIG_HOME");
}

TEST(UserDirs, VideosFolderReadsItsOwnLine) {
    kubrin::testing::TestDir dir;
    const fs::path home = dir / "home";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_VIDEOS_DIR");
    EXPECT_EQ(UserDirs::VideosDir(), home / "Videos");
    // A name that only begins like the one asked for is another line.
    kubrin::testing::WriteText(home / ".config" / "user-dirs.dirs",
                               "XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_VIDEOS_DIRX=\"/no\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    EXPECT_EQ(UserDirs::VideosDir(), home / "Filme");
    // The same file answers for both folders, each from its own line.
    EXPECT_EQ(UserDirs::PicturesDir(), home / "Fotos");
    setenv("XDG_VIDEOS_DIR", "/env/videos", 1);
    EXPECT_EQ(UserDirs::VideosDir(), "/env/videos");
    unsetenv("XDG_VIDEOS_DIR");
}
