#pragma once
// Localization: the interface language and its texts. The player's stored
// choice wins; without one the device's language is used ("pt" in Brazil is
// "pt-BR"; anything unsupported is English). Each lookup takes the caller's
// fallback, so a key missing from a sheet leaves an element as it was.
//
//   Localization& l10n = Localization::Instance();     // reads the four sheets once
//   l10n.GetText("button_ok", "OK")                     // "\n" pairs in the sheet become line breaks
//   l10n.GetTextSize("title", text->fontSize)           // "null_cell" or missing: the fallback
//   l10n.GetTextFont("title", text->GetFont())          // "Font/" + the sheet's font name
//   l10n.GetSprite("mywork_tab_image_finish", sprite)   // "UIRes/Localization/" + the sheet's sprite
//   Localization::Format(l10n.GetText("lucky_gold_chest_tip", "Paint {0} cubes"), {"300"})
//   l10n.SetLocalLanguage(Localization::LANGUAGE_JAPANESE);   // stored; publishes LOCALIZATION on a change
//
// Sheets are "Excel2Json/localization_<Language>" ({"excel": [rows]}), each
// row {"key", "text", "text_size", "text_font", "sprite"}, "null_cell" for an
// empty cell. A key twice in a sheet or a "text_size" that is not a whole
// number stops the load with a SheetError naming the sheet, row and key; a
// sheet that cannot be read is a warning and an empty sheet.
//
// Pseudo texts (a developer aid, SetPseudoTexts): every English text from
// the sheet comes back 40 % longer, accented and in brackets, so labels that
// would overflow in a longer language show it in screenshots, and texts that
// never went through the sheet stand out unaccented. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kubrin {

class Font;
class Sprite;

// One row of an interface sheet; empty strings and size 0 stand for none.
struct LanguageConfigItem {
    std::string key;
    std::string text;
    int32_t text_size = 0;
    std::string text_font;
    std::string sprite;
};

class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Localization {
public:
    static constexpr const char* LANGUAGE_ENGLISH = "en";
    static constexpr const char* LANGUAGE_JAPANESE = "ja";
    static constexpr const char* LANGUAGE_KOREAN = "ko";
    static constexpr const char* LANGUAGE_PORTUGUESE = "pt-BR";
    static constexpr const char* NULL_CELL = "null_cell";

    // Created on first use (Init runs then); tests reset it with the other singletons.
    static Localization& Instance();
    Localization();

    const std::string& LocalLanguage() const { return mLocalLanguage; }
    // Tells the host, and when `code` differs from the stored choice rebuilds
    // the texts and publishes LOCALIZATION; then stores it.
    void SetLocalLanguage(std::string_view code);

    std::string GetText(std::string_view key, std::string_view defaultText) const;
    int32_t GetTextSize(std::string_view key, int32_t defaultSize) const;
    std::shared_ptr<Font> GetTextFont(std::string_view key, std::shared_ptr<Font> defaultFont) const;
    std::shared_ptr<Sprite> GetSprite(std::string_view key, std::shared_ptr<Sprite> defaultSprite) const;
    // The current language's achievement rows (an empty array when its sheet cannot be read).
    nlohmann::json GetAchievementSheet() const;

    // "en", "ja", "ko" or "pt_br"; "en" for anything else.
    std::string GetLanguageCode() const;
    // The device's language when supported ("pt" with country "BR" is "pt-BR"), else "en".
    static std::string GetDefaultLangugae();

    void Init();
    void SetLanguageConfigDictionary();
    const std::vector<LanguageConfigItem>& GetLanguageConfig() const;
    // The sheet read as rows; throws SheetError (named after `sheetName`) on a sheet error.
    static std::vector<LanguageConfigItem> ParseSheet(const nlohmann::json& rows, std::string_view sheetName);

    // "{0}" ... "{9}" replaced by the arguments ("You’ve got {0} new artwork{1}!");
    // a placeholder without an argument stays as written.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

    // [SECTION] Pseudo texts
    static void SetPseudoTexts(bool on) { sPseudoTexts = on; }
    static bool PseudoTexts() { return sPseudoTexts; }
    // "Settings" -> "[Šéééţţîîñĝš~]": accented, vowels doubled and padded to
    // 140 % of the visible characters; tags ("<color=...>"), "{0}" and line
    // breaks are kept as they are.
    static std::string Pseudo(std::string_view text);

private:
    std::map<std::string, LanguageConfigItem, std::less<>> mLanguageConfigDictionary;
    std::vector<LanguageConfigItem> mEnglishConfig;
    std::vector<LanguageConfigItem> mJapaneseConfig;
    std::vector<LanguageConfigItem> mKoreanConfig;
    std::vector<LanguageConfigItem> mPortugueseConfig;
    std::string mLocalLanguage;

    static inline bool sPseudoTexts = false;
};

}  // namespace kubrin
