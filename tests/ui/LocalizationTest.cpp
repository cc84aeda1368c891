// The interface language and its sheets: device language and stored choice,
// lookups and their fallbacks, sheet errors, the language change on the bus,
// and the scene scripts that follow it.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/TextTestUtil.h"
#include "engine/io/ImageCodec.h"
#include "engine/io/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextGenerator.h"
#include "engine/text/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/Publisher.h"
#include "ui/ResourceManager.h"

using namespace kubrin;
using Notification::EventKeyDef;
using Notification::Publisher;

namespace {

// Sheets served from memory (never the shipped ones); everything else (fonts,
// the default sprite) from data/.
class SheetSource final : public ResourceSource {
public:
    // Entries by resource path, tried before the shipped folder. Tests replace or erase them after
    // SetUp, which works as long as it happens before the sheet is loaded.
    std::map<std::string, std::vector<uint8_t>> files;
    FolderResourceSource shipped{Paths::ResourcePath()};

    void Put(const std::string& entry, std::string_view text) { files[entry].assign(text.begin(), text.end()); }
    bool Has(const std::string& entry) const override { return files.count(entry) || (Shipped(entry) && shipped.Has(entry)); }
    // Memory first, then the folder, but a sheet absent from memory yields nullopt even when data/
    // has one. AMissingSheetIsAWarningAndAnEmptySheet depends on that.
    std::optional<std::vector<uint8_t>> Read(const std::string& entry) const override {
        auto it = files.find(entry);
        if (it != files.end()) return it->second;
        return Shipped(entry) ? shipped.Read(entry) : std::nullopt;
    }
    // rfind from position 0 can match only at the very start, so this is a prefix test:
    // "Excel2Json/x.json" is refused and "Font/Default" let through.
    static bool Shipped(const std::string& entry) { return entry.rfind("Excel2Json/", 0) != 0; }
    std::string Describe() const override { return "test sheets"; }
};

// Builds one sheet row as JSON text. A cell left at "null_cell" counts as having no value. The
// dump escapes the backslash in "A\\nB", so the loader receives a backslash and an n, not a line
// break.
std::string Row(const std::string& key, const std::string& text, const std::string& size = "null_cell",
                const std::string& font = "null_cell", const std::string& sprite = "null_cell") {
    return nlohmann::json{{"key", key}, {"text", text}, {"text_size", size}, {"text_font", font}, {"sprite", sprite}}
        .dump();
}

std::string Sheet(const std::vector<std::string>& rows) {
    std::string s = R"({"excel": [)";
    for (size_t i = 0; i < rows.size(); ++i) s += (i ? "," : "") + rows[i];
    return s + "]}";
}

// Starts each test with new singletons, its own directory, a recording host and sheets in memory.
// Localization takes the language and its sheets when Instance() is first called, so a test sets
// the host fields, the stored code and the sheet files first. To have them read again it calls
// ResetAll, followed by SetHost.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singletons::ResetAll();
        Paths::Set(mDir.Path(), mDir.Path() / "cache");
        AppUtils::SetHost(&mHost);
        mSource = std::make_shared<SheetSource>();
        std::vector<uint8_t> png;
        std::string error;
        // 4 by 4 pixels of 4 bytes: the flag is 4 wide, which tells it from the 1 and 2 pixel
        // sprites the tests hold as fallbacks.
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        ASSERT_TRUE(ImageCodec::EncodePNG(pixels.data(), 4, 4, 4, png, error)) << error;
        mSource->files["UIRes/Localization/flag_ja.png"] = png;
        // One key per fallback case, in each sheet with its own text.
        for (const auto& [sheet, hello] : std::map<std::string, std::string>{
                 {"English", "Hello"}, {"Japanese", "こんにちは"}, {"Korean", "안녕하세요"}, {"Portuguese", "Olá"}}) {
            // The four sheets share their keys and differ only in the text of "hello", so that one
            // lookup shows which sheet is in use.
            mSource->Put("Excel2Json/localization_" + sheet + ".json",
                         Sheet({Row("hello", hello, "40"), Row("empty", ""), Row("nulled", "null_cell"),
                                Row("two_lines", "A\\nB"), Row("font", "f", "null_cell", "Default"),
                                Row("no_font", "f", "null_cell", "NoSuchFont"), Row("flag", "", "0", "null_cell", "flag_ja")}));
            mSource->Put("Excel2Json/achievements_" + sheet + ".json", R"({"excel": [{"title": ")" + hello + R"("}]})");
        }
        Resources::SetSource(mSource);
        ResourceManager::ClearCache();
    }
    void TearDown() override {
        // The pseudo switch is static and would otherwise carry over into the next test.
        Localization::SetPseudoTexts(false);
        ResourceManager::ClearCache();
        Resources::Reset();
        // mHost is a member of the fixture and dies with it, so the pointer is withdrawn while the
        // host is still alive.
        AppUtils::SetHost(nullptr);
        Singletons::ResetAll();
    }
    // Writes the choice directly to the saved data, without the host call and the event that
    // SetLocalLanguage brings, so it belongs before the first Instance().
    void Store(const std::string& code) { GameData::GetInstance().SetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, code); }

    kubrin::testing::TestDir mDir;
    RecordingHost mHost;
    std::shared_ptr<SheetSource> mSource;
    Log::Capture mLog;
};

TEST_F(LocalizationTest, DeviceLanguageIsASupportedCodeElseEnglish) {
    struct Case {
        const char* lang;
        const char* country;
        const char* expected;
    };
    // The country matters for Portuguese: pt with BR gives pt-BR, pt with PT falls to English, and
    // BR does nothing for fr.
    const Case cases[] = {{"ko", "KR", "ko"}, {"ja", "JP", "ja"}, {"en", "US", "en"}, {"pt", "BR", "pt-BR"},
                          {"pt", "PT", "en"}, {"de", "DE", "en"}, {"fr", "BR", "en"}, {"", "", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + "_" + c.country);
        mHost.lang = c.lang;
        mHost.defaultCountry = c.country;
        EXPECT_EQ(Localization::GetDefaultLangugae(), c.expected);
        // Without a stored choice the device language is the current one.
        Singletons::ResetAll();
        AppUtils::SetHost(&mHost);
        EXPECT_EQ(Localization::Instance().LocalLanguage(), c.expected);
    }
}

TEST_F(LocalizationTest, AStoredChoiceWinsOverTheDeviceAndPicksItsSheets) {
    mHost.lang = "ja";
    Store("ko");
    Localization& l10n = Localization::Instance();
    EXPECT_EQ(l10n.LocalLanguage(), "ko");
    EXPECT_EQ(l10n.GetText("hello", "-"), "안녕하세요");
    EXPECT_EQ(l10n.GetAchievementSheet()[0]["title"], "안녕하세요");
}

// GetLanguageCode spells the language differently from the stored choice: "pt-BR" comes back as
// "pt_br". A stored code outside the supported four, such as plain "pt", gives "en" and the
// English sheet.
TEST_F(LocalizationTest, LanguageCodesAndSheetsOfEveryCode) {
    struct Case {
        const char* stored;
        const char* code;
        const char* hello;
    };
    const Case cases[] = {{"en", "en", "Hello"}, {"ja", "ja", "こんにちは"}, {"ko", "ko", "안녕하세요"},
                          {"pt-BR", "pt_br", "Olá"}, {"pt", "en", "Hello"}, {"de", "en", "Hello"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Singletons::ResetAll();
        AppUtils::SetHost(&mHost);
        Store(c.stored);
        EXPECT_EQ(Localization::Instance().GetLanguageCode(), c.code);
        EXPECT_EQ(Localization::Instance().GetText("hello", "-"), c.hello);
    }
}

TEST_F(LocalizationTest, LookupsFallBackToTheCallersValue) {
    Store("en");
    const Localization& l10n = Localization::Instance();
    EXPECT_EQ(l10n.GetText("hello", "x"), "Hello");
    EXPECT_EQ(l10n.GetText("missing", "A\\nB"), "A\nB");   // the fallback's pairs break lines too
    // An empty text and a "null_cell" text both count as missing, so a blank cell does not wipe a
    // label.
    EXPECT_EQ(l10n.GetText("empty", "keep"), "keep");
    EXPECT_EQ(l10n.GetText("nulled", "keep"), "keep");
    EXPECT_EQ(l10n.GetText("two_lines", "x"), "A\nB");

    // "hello" has 40 in its row; "null_cell" and "0" both mean no size, so the caller's 12 stands
    // below.
    EXPECT_EQ(l10n.GetTextSize("hello", 12), 40);
    EXPECT_EQ(l10n.GetTextSize("empty", 12), 12);   // "null_cell"
    EXPECT_EQ(l10n.GetTextSize("flag", 12), 12);    // "0"
    EXPECT_EQ(l10n.GetTextSize("missing", 12), 12);

    // Compared by pointer: getting this very object back proves that the fallback was returned and
    // not a lookalike.
    auto sentinel = std::make_shared<Sprite>(std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false));
    EXPECT_EQ(l10n.GetSprite("missing", sentinel), sentinel);
    EXPECT_EQ(l10n.GetSprite("hello", sentinel), sentinel);   // no sprite in its row
    auto flag = l10n.GetSprite("flag", sentinel);
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(flag, sentinel);
    EXPECT_EQ(flag->GetRect().width, 4);

    // The font checks come last because GTEST_SKIP leaves the test, and the text and sprite checks
    // need no font. The bold font is the fallback so that it differs from the "Default" the sheet
    // names.
    std::shared_ptr<Font> own = test::LoadFontOrNull("Font/DefaultBold");
    if (!own) GTEST_SKIP() << test::kFontSkipMessage;
    EXPECT_EQ(l10n.GetTextFont("missing", own), own);
    EXPECT_EQ(l10n.GetTextFont("hello", own), own);
    EXPECT_EQ(l10n.GetTextFont("no_font", own), own);   // named, but not shipped
    std::shared_ptr<Font> named = l10n.GetTextFont("font", own);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name(), "Font/Default");
}

// Instance() loads the sheet, so a bad row throws SheetError out of it. Rows are counted from 1
// and a duplicate is reported at its second occurrence: keys a, b, a blame row 3. Sizes must be
// whole numbers with nothing around them, so " 12" is refused, and so is an empty string, unlike
// "null_cell".
TEST_F(LocalizationTest, SheetErrorsStopTheLoadNamingSheetRowAndKey) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* message;
    };
    const Case cases[] = {
        {"duplicate", {Row("a", "1"), Row("b", "2"), Row("a", "3")}, "localization_English: row 3 (key \"a\"): the key is there twice"},
        {"size words", {Row("a", "1", "big")}, "localization_English: row 1 (key \"a\"): text_size \"big\" is neither"},
        {"size fraction", {Row("a", "1", "12.5")}, "text_size \"12.5\""},
        {"size spaces", {Row("a", "1", " 12")}, "text_size \" 12\""},
        {"size empty", {Row("a", "1", "")}, "text_size \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Singletons::ResetAll();
        AppUtils::SetHost(&mHost);
        mSource->Put("Excel2Json/localization_English.json", Sheet(c.rows));
        try {
            Localization::Instance();
            ADD_FAILURE() << "the sheet was accepted";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Whole numbers in text or as JSON numbers, signs included, are sizes.
    const auto items = Localization::ParseSheet(
        nlohmann::json::parse(R"([{"key": "a", "text_size": "-3"}, {"key": "b", "text_size": 28}, {"key": "c"}])"), "s");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text_size, -3);
    EXPECT_EQ(items[1].text_size, 28);
    // A row without the field gets 0, the same value GetTextSize treats as no size.
    EXPECT_EQ(items[2].text_size, 0);
}

TEST_F(LocalizationTest, AMissingSheetIsAWarningAndAnEmptySheet) {
    mSource->files.erase("Excel2Json/localization_Korean.json");
    Store("ko");
    // A sheet that is not there must not stop the start: lookups give the caller's value and the
    // log names the sheet.
    EXPECT_EQ(Localization::Instance().GetText("hello", "fallback"), "fallback");
    EXPECT_TRUE(mLog.Contains("localization_Korean"));
}

TEST_F(LocalizationTest, ChangingTheLanguagePublishesOnlyWhenItDiffersFromTheStoredOne) {
    Store("ja");
    Localization& l10n = Localization::Instance();
    int published = 0;
    // The callback runs before SetLocalLanguage returns and already finds the new Portuguese text;
    // scripts that look up their text on this event rely on that order.
    Publisher::Instance().Register(EventKeyDef::LOCALIZATION, [&](const std::string& key, const std::any& data) {
        EXPECT_EQ(key, EventKeyDef::LOCALIZATION);
        EXPECT_FALSE(data.has_value());
        EXPECT_EQ(l10n.GetText("hello", "-"), "Olá");   // the texts are rebuilt before anyone hears
        ++published;
    });

    // The host hears the stored choice at start (it sends it with catalog requests).
    EXPECT_EQ(mHost.Named("SetLocalizationLanguage").size(), 1u);
    EXPECT_TRUE(mHost.Has("SetLocalizationLanguage(ja)"));
    // Same code as stored: the host is told once more, but nothing is published, so listeners do
    // no needless work.
    l10n.SetLocalLanguage("ja");   // already stored
    EXPECT_EQ(published, 0);
    EXPECT_EQ(mHost.Named("SetLocalizationLanguage").size(), 2u);   // the host hears it again all the same

    l10n.SetLocalLanguage(Localization::LANGUAGE_PORTUGUESE);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(l10n.LocalLanguage(), "pt-BR");
    EXPECT_TRUE(mHost.Has("SetLocalizationLanguage(pt-BR)"));
    EXPECT_EQ(GameData::GetInstance().GetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE), "pt-BR");

    Singletons::ResetAll();   // a new start reads the choice
    AppUtils::SetHost(&mHost);
    EXPECT_EQ(Localization::Instance().LocalLanguage(), "pt-BR");
}

TEST_F(LocalizationTest, FormatFillsNumberedPlaceholders) {
    EXPECT_EQ(Localization::Format("You’ve got {0} new artwork{1}!", {"2", "s"}), "You’ve got 2 new artworks!");
    EXPECT_EQ(Localization::Format("{1}/{0} {2}", {"a", "b"}), "b/a {2}");   // no third argument
    // Braces without a number inside, or without an end, are plain text and not an error.
    EXPECT_EQ(Localization::Format("{x} {", {"a"}), "{x} {");
}

TEST_F(LocalizationTest, PseudoTextsStretchEnglishSheetTextsOnly) {
    Localization::SetPseudoTexts(true);
    Store("en");
    Localization& l10n = Localization::Instance();
    const std::string pseudo = l10n.GetText("hello", "-");
    EXPECT_EQ(pseudo.front(), '[');
    EXPECT_EQ(pseudo.back(), ']');
    EXPECT_EQ(l10n.GetText("missing", "plain"), "plain");   // never through the sheet: stands out unaccented

    // 40 % longer in what a reader sees; tags, placeholders and breaks kept.
    const std::string source = "Next in <color=#FF1D44FF>60 minutes</color>, {0} left\nOK";
    const std::string stretched = Localization::Pseudo(source);
    // Counts characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 character and are
    // skipped, since accented letters take more than one byte and would inflate the length. Tags
    // and line breaks are left out too.
    auto visible = [](const std::string& s) {
        size_t n = 0;
        const std::string shown = TextGenerator::StripRichText(s);
        for (size_t i = 0; i < shown.size(); ++i)
            if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80 && shown[i] != '\n') ++n;
        return n;
    };
    // The source shows 30 characters, so at least 1.4 * 30 - 3 = 39 are needed; the 3 leaves room
    // for the placeholder, which is kept as it is and not stretched.
    EXPECT_GE(double(visible(stretched)), 1.4 * double(visible(source)) - 3.0);   // "{0}" counts as 3 there
    EXPECT_NE(stretched.find("<color=#FF1D44FF>"), std::string::npos);
    EXPECT_NE(stretched.find("</color>"), std::string::npos);
    EXPECT_NE(stretched.find("{0}"), std::string::npos);
    EXPECT_NE(stretched.find('\n'), std::string::npos);
    EXPECT_EQ(stretched.find("minutes"), std::string::npos);   // accented

    // The switch is still on here, yet the Japanese text comes through unchanged.
    l10n.SetLocalLanguage("ja");
    EXPECT_EQ(l10n.GetText("hello", "-"), "こんにちは");
}

// [SECTION] Scene scripts

class LocalizationScriptsTest : public LocalizationTest {
protected:
    Text* MakeText(const std::string& name, const std::string& shown) {
        Node* node = mEngine.GetScene().CreateNode(name);
        Text* text = node->AddComponent<Text>();
        text->SetText(shown);
        text->fontSize = 20;
        return text;
    }
    // Built before SetUp and destroyed after TearDown, so the engine's own clean-up meets
    // singletons that have already been reset.
    Engine mEngine;
};

TEST_F(LocalizationScriptsTest, ATextScriptAppliesOnCreationAndOnEveryLanguageChangeUntilDestroyed) {
    Store("en");
    Text* text = MakeText("label", "placeholder");
    auto* script = text->GetNode().AddComponent<LocalizationUIText>();
    script->m_LocalizationTextKey = "hello";
    script->Apply();   // created in code: the key is set after Awake
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(text->fontSize, 40);

    Text* keyless = MakeText("kept", "As it was");
    // No Apply here: this script first uses its key on the language change, where the missing row
    // makes the label's own text the fallback.
    keyless->GetNode().AddComponent<LocalizationUIText>()->m_LocalizationTextKey = "missing";

    Localization::Instance().SetLocalLanguage("ko");
    EXPECT_EQ(text->GetText(), "안녕하세요");
    EXPECT_EQ(keyless->GetText(), "As it was");   // missing in every sheet: unchanged

    // Both scripts are registered at this point; destroying one node must drop exactly its own
    // callback and leave the other's.
    const int before = Publisher::Instance().CallbackCount(EventKeyDef::LOCALIZATION);
    DestroyImmediate(&text->GetNode());
    EXPECT_EQ(Publisher::Instance().CallbackCount(EventKeyDef::LOCALIZATION), before - 1);
    Localization::Instance().SetLocalLanguage("ja");   // nobody calls into the destroyed script
}

TEST_F(LocalizationScriptsTest, ATextScriptRebuildsItsRowsLayoutATenthOfASecondAfterApplying) {
    Store("en");
    Node* row = mEngine.GetScene().CreateNode("Row");
    RectTransform::Add(*row);
    Text* text = MakeText("label", "x");
    text->GetNode().SetParent(row, false);
    auto* script = text->GetNode().AddComponent<LocalizationUIText>();
    script->m_LocalizationTextKey = "hello";
    script->m_RelayoutTransform = Ref<Node>(row);
    script->Apply();
    // This step brings the time to 0.05 s, short of the 0.1 s delay; the two frames after it make
    // 0.15 s and pass it.
    mEngine.StepFrames(1, 0.05f);
    EXPECT_FALSE(mLog.Contains("m_RelayoutTransform = Row"));
    mEngine.StepFrames(2, 0.05f);
    EXPECT_TRUE(mLog.Contains("relayout ： m_RelayoutTransform = Row"));
}

TEST_F(LocalizationScriptsTest, AnImageScriptTakesTheSheetsSpriteOrKeepsItsOwn) {
    Store("en");
    Node* node = mEngine.GetScene().CreateNode("flag");
    Image* image = node->AddComponent<Image>();
    auto own = std::make_shared<Sprite>(std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false));
    image->SetSprite(own);
    auto* script = node->AddComponent<LocalizationUIImage>();
    script->m_LocalizationTextKey = "hello";   // a row without a sprite
    script->Apply();
    EXPECT_EQ(image->GetSprite(), own);
    script->m_LocalizationTextKey = "flag";
    // Setting the key alone changes nothing; the language change makes the script look up again,
    // and the Japanese sheet has the flag row too.
    Localization::Instance().SetLocalLanguage("ja");
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->GetRect().width, 4);
}

TEST_F(LocalizationScriptsTest, TheTitleScriptMapsScreenTitlesToTheirKeysAndKeepsTextsWithoutOne) {
    struct Case {
        const char* title;
        const char* key;
    };
    const Case cases[] = {{"Lucky", "title_bar_title_text_layer_lucky"},
                          {"Discover", "title_bar_title_text_layer_discover"},
                          {"My Work", "title_bar_title_text_layer_mywork"},
                          {"Kubrin", "title_bar_title_text_layer_recommend"},
                          {"Shop", "title_bar_title_text_layer_shop"},
                          {"Subdiscover", "title_bar_title_text_layer_subdiscover"}};
    std::vector<std::string> rows;
    // The prefix makes the sheet's text differ from the title passed in, so the label proves that
    // the lookup took place and that it was not just handed the title.
    for (const Case& c : cases) rows.push_back(Row(c.key, std::string("t:") + c.title));
    mSource->Put("Excel2Json/localization_English.json", Sheet(rows));
    mSource->Put("Excel2Json/localization_Japanese.json", Sheet({Row("title_bar_title_text_layer_shop", "ショップ")}));
    Store("en");

    Text* text = MakeText("Title", "Start");
    auto* title = text->GetNode().AddComponent<LocalizationUITitleBarText>();
    EXPECT_EQ(text->GetText(), "Start");   // no key yet: nothing applied on creation
    for (const Case& c : cases) {
        title->SetTitleText(c.title);
        EXPECT_EQ(title->m_LocalizationTextKey, c.key);
        EXPECT_EQ(text->GetText(), std::string("t:") + c.title);
    }
    // An unknown title leaves the key of the last known one in place, and with it what the next
    // language change will look up.
    title->SetTitleText("Setting");   // not a screen title: nothing changes
    EXPECT_EQ(title->m_LocalizationTextKey, "title_bar_title_text_layer_subdiscover");

    title->SetTitleText("Shop");
    Localization::Instance().SetLocalLanguage("ja");
    EXPECT_EQ(text->GetText(), "ショップ");
    title->SetTitleText("Lucky");   // missing from the Japanese sheet: the previous text stays
    EXPECT_EQ(text->GetText(), "ショップ");
}

}  // namespace
