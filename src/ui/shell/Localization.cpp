/*
 * Turns JSON rows into typed items, keeps one list per language and serves lookups from a map of
 * the current language's rows. LoadInterfaceSheet and ParseSheet fill the lists, then
 * SetLanguageConfigDictionary indexes the one that GetLanguageConfig picks by mLocalLanguage. So
 * mLocalLanguage must be set before the map is rebuilt; the four lists stay in memory, and a
 * switch reads no sheet. The lookups for text, size, font and sprite share that map and treat an
 * empty cell like a missing key. Achievement rows bypass it and are read from their sheet on each
 * call.
 */
#include "ui/shell/Localization.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/text/Font.h"
#include "net/AppUtils.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/Publisher.h"
#include "ui/ResourceDef.h"
#include "ui/ResourceManager.h"

namespace kubrin {

namespace {

constexpr const char* kTag = "Localization";

std::unique_ptr<Localization> sInstance;

// A missing column, a value that is not a string and "null_cell" all come back as the empty
// string, so the lookups need just one test for "no value".
std::string Cell(const nlohmann::json& row, const char* column) {
    auto it = row.find(column);
    if (it == row.end() || !it->is_string()) return {};
    std::string value = it->get<std::string>();
    return value == Localization::NULL_CELL ? std::string() : value;
}

// Rows are counted from 1 in messages: index 0 is reported as "row 1".
std::string Describe(std::string_view sheet, size_t row, const std::string& key) {
    return std::string(sheet) + ": row " + std::to_string(row + 1) + " (key \"" + key + "\")";
}

// Takes a JSON integer or a string holding one, so 24 and "24" both give 24. A missing column,
// null or "null_cell" gives 0, which GetTextSize reads as "use the fallback". Whatever no branch
// accepts, such as 24.5, "" or 3000000000, drops out of the ifs to the throw at the end.
int32_t SizeCell(const nlohmann::json& row, std::string_view sheet, size_t index, const std::string& key) {
    auto it = row.find(KeyDef::CFG_LOCALIZATION_TEXT_SIZE);
    if (it == row.end() || it->is_null()) return 0;
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) return int32_t(v);
    } else if (it->is_string()) {
        const std::string text = it->get<std::string>();
        if (text == Localization::NULL_CELL) return 0;
        int32_t v = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, v);
        // The number must use up the whole string: "24px" parses as 24 but stops at the "p", so it
        // is refused, and so is a value too large for 32 bits.
        if (!text.empty() && ec == std::errc() && ptr == end) return v;
    }
    throw SheetError(Describe(sheet, index, key) + ": text_size " + it->dump() +
                     " is neither \"null_cell\" nor a whole number");
}

// The try block covers the reading alone. ParseSheet runs after it, so a SheetError reaches the
// caller instead of being logged as an unreadable sheet.
std::vector<LanguageConfigItem> LoadInterfaceSheet(const char* name) {
    nlohmann::json rows;
    try {
        rows = ResourceManager::LoadSheet(name);
    } catch (const std::exception& e) {
        Log::Warning(kTag, std::string("no texts from ") + name + ": " + e.what());
        return {};
    }
    return Localization::ParseSheet(rows, name);
}

// Accented stand-ins for the ASCII letters; the others stay.
std::string_view Accented(char c) {
    switch (c) {
    case 'a': return "á"; case 'c': return "ç"; case 'e': return "é"; case 'g': return "ĝ";
    case 'i': return "î"; case 'n': return "ñ"; case 'o': return "ö"; case 's': return "š";
    case 't': return "ţ"; case 'u': return "ü"; case 'y': return "ý"; case 'z': return "ž";
    case 'A': return "Å"; case 'C': return "Ç"; case 'E': return "É"; case 'G': return "Ĝ";
    case 'I': return "Î"; case 'N': return "Ñ"; case 'O': return "Ö"; case 'S': return "Š";
    case 'T': return "Ţ"; case 'U': return "Ü"; case 'Y': return "Ý"; case 'Z': return "Ž";
    default: return {};
    }
}

bool IsVowel(char c) {
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'A': case 'E': case 'I': case 'O': case 'U': return true;
    default: return false;
    }
}

}  // namespace

Localization& Localization::Instance() { return Singletons::GetOrCreate(sInstance); }

Localization::Localization() { Init(); }

// The language comes first because the last step picks its list by mLocalLanguage, and the four
// sheets must be loaded before that step copies from one of them.
void Localization::Init() {
    mLocalLanguage = GameData::GetInstance().GetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, GetDefaultLangugae());
    // The host sends the player's language with every catalog request; it
    // hears the stored choice now, not only when the player next changes it.
    AppUtils::SetLocalizationLanguage(mLocalLanguage);
    mEnglishConfig = LoadInterfaceSheet(ResourceDef::LOCALIZATION_ENGLISH);
    mJapaneseConfig = LoadInterfaceSheet(ResourceDef::LOCALIZATION_JAPANESE);
    mKoreanConfig = LoadInterfaceSheet(ResourceDef::LOCALIZATION_KOREAN);
    mPortugueseConfig = LoadInterfaceSheet(ResourceDef::LOCALIZATION_PORTUGUESE);
    SetLanguageConfigDictionary();
}

// Codes must match exactly. "pt" with "BR" becomes "pt-BR" and passes the list; "pt" with another
// country stays "pt", which is not in the list, and ends as "en".
std::string Localization::GetDefaultLangugae() {
    std::string lang = AppUtils::GetLang();
    if (lang == "pt" && AppUtils::GetDefaultCountry() == "BR") lang = LANGUAGE_PORTUGUESE;
    for (const char* supported : {LANGUAGE_KOREAN, LANGUAGE_ENGLISH, LANGUAGE_JAPANESE, LANGUAGE_PORTUGUESE})
        if (lang == supported) return lang;
    return LANGUAGE_ENGLISH;
}

// Stops at the first bad row, so a sheet is taken whole or not at all. A row without a key gets
// the empty key, and a second such row counts as a duplicate.
std::vector<LanguageConfigItem> Localization::ParseSheet(const nlohmann::json& rows, std::string_view sheetName) {
    std::vector<LanguageConfigItem> items;
    std::set<std::string, std::less<>> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& row = rows[i];
        if (!row.is_object()) throw SheetError(std::string(sheetName) + ": row " + std::to_string(i + 1) + " is not an object");
        LanguageConfigItem item;
        item.key = Cell(row, KeyDef::CFG_LOCALIZATION_KEY);
        item.text = Cell(row, KeyDef::CFG_LOCALIZATION_TEXT);
        item.text_size = SizeCell(row, sheetName, i, item.key);
        item.text_font = Cell(row, KeyDef::CFG_LOCALIZATION_TEXT_FONT);
        item.sprite = Cell(row, KeyDef::CFG_LOCALIZATION_SPRITE);
        // The set holds its own copy of the key, so the item can be moved into the list
        // afterwards.
        if (!keys.insert(item.key).second) throw SheetError(Describe(sheetName, i, item.key) + ": the key is there twice");
        items.push_back(std::move(item));
    }
    return items;
}

// Returns the member list itself, not a copy; GetText relies on this when it compares addresses. A
// code that matches none of the three tests gets the English list.
const std::vector<LanguageConfigItem>& Localization::GetLanguageConfig() const {
    if (mLocalLanguage == LANGUAGE_KOREAN) return mKoreanConfig;
    if (mLocalLanguage == LANGUAGE_JAPANESE) return mJapaneseConfig;
    if (mLocalLanguage == LANGUAGE_PORTUGUESE) return mPortugueseConfig;
    return mEnglishConfig;
}

void Localization::SetLanguageConfigDictionary() {
    mLanguageConfigDictionary.clear();
    // Keys are unique within each sheet (ParseSheet refused the sheet otherwise).
    for (const LanguageConfigItem& item : GetLanguageConfig()) mLanguageConfigDictionary.emplace(item.key, item);
}

// The new code is compared with the stored one, not with mLocalLanguage, which has already
// changed. Storing must therefore come last, or the two would be equal and no element would
// refresh. With nothing stored on a "ko" device, picking "ko" is stored without an event, while
// picking "en" rebuilds the map and publishes.
void Localization::SetLocalLanguage(std::string_view code) {
    mLocalLanguage = std::string(code);
    AppUtils::SetLocalizationLanguage(code);
    GameData& data = GameData::GetInstance();
    if (data.GetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, GetDefaultLangugae()) != code) {
        SetLanguageConfigDictionary();
        Notification::Publisher::Instance().Publish(Notification::EventKeyDef::LOCALIZATION);
    }
    data.SetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, code);
}

std::string Localization::GetText(std::string_view key, std::string_view defaultText) const {
    std::string text(defaultText);
    bool fromSheet = false;
    if (auto it = mLanguageConfigDictionary.find(key); it != mLanguageConfigDictionary.end() && !it->second.text.empty()) {
        text = it->second.text;
        fromSheet = true;
    }
    // Replaces the two characters backslash and "n" by one line break, in the fallback text too.
    // It has to run before Pseudo, which would otherwise count the pair as two visible characters
    // and accent the "n".
    for (size_t pos = 0; (pos = text.find("\\n", pos)) != std::string::npos; ++pos) text.replace(pos, 2, "\n");
    // Comparing addresses asks which list is in use, so a language code that falls back to the
    // English list gets pseudo texts as well.
    if (fromSheet && sPseudoTexts && &GetLanguageConfig() == &mEnglishConfig) text = Pseudo(text);
    return text;
}

int32_t Localization::GetTextSize(std::string_view key, int32_t defaultSize) const {
    auto it = mLanguageConfigDictionary.find(key);
    return it != mLanguageConfigDictionary.end() && it->second.text_size != 0 ? it->second.text_size : defaultSize;
}

std::shared_ptr<Font> Localization::GetTextFont(std::string_view key, std::shared_ptr<Font> defaultFont) const {
    auto it = mLanguageConfigDictionary.find(key);
    if (it == mLanguageConfigDictionary.end() || it->second.text_font.empty()) return defaultFont;
    // A font the sheet names but the package lacks keeps the element's own (LoadFont warned).
    std::shared_ptr<Font> font = ResourceManager::LoadFont(ResourceDef::FONT_DIR + it->second.text_font);
    return font ? font : defaultFont;
}

std::shared_ptr<Sprite> Localization::GetSprite(std::string_view key, std::shared_ptr<Sprite> defaultSprite) const {
    auto it = mLanguageConfigDictionary.find(key);
    if (it == mLanguageConfigDictionary.end() || it->second.sprite.empty()) return defaultSprite;
    const std::string path = ResourceDef::LOCALIZATION_DIR + it->second.sprite;
    Log::Info(kTag, path);
    return ResourceManager::LoadSprite(path, false);
}

// The name starts as the English sheet, so a code outside the other three languages reads that
// one.
nlohmann::json Localization::GetAchievementSheet() const {
    const char* name = ResourceDef::ACHIEVEMENTS_CONFIG_ENGLISH;
    if (mLocalLanguage == LANGUAGE_KOREAN) name = ResourceDef::ACHIEVEMENTS_CONFIG_KOREAN;
    else if (mLocalLanguage == LANGUAGE_JAPANESE) name = ResourceDef::ACHIEVEMENTS_CONFIG_JAPANESE;
    else if (mLocalLanguage == LANGUAGE_PORTUGUESE) name = ResourceDef::ACHIEVEMENTS_CONFIG_PORTUGUESE;
    try {
        return ResourceManager::LoadSheet(name);
    } catch (const std::exception& e) {
        Log::Warning(kTag, std::string("no tasks from ") + name + ": " + e.what());
        return nlohmann::json::array();
    }
}

std::string Localization::GetLanguageCode() const {
    if (mLocalLanguage == LANGUAGE_JAPANESE || mLocalLanguage == LANGUAGE_KOREAN) return mLocalLanguage;
    if (mLocalLanguage == LANGUAGE_PORTUGUESE) return "pt_br";
    return LANGUAGE_ENGLISH;
}

// Goes over the pattern once and does not look into inserted arguments: "{0}" with the arguments
// "{1}" and "x" gives "{1}". An index is a single digit, so "{10}" stays as written.
std::string Localization::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == '}' && size_t(pattern[i + 1] - '0') < args.size()) {
            out += args[size_t(pattern[i + 1] - '0')];
            // Skips the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Works in two passes: count the visible characters, then write the text with the extra ones. "My
// sky now" has 10, so 4 are to be added; the brackets are 2 of them and 2 remain. The one vowel,
// "o", is doubled and a tilde takes the last, giving "[Mý šký ñööw~]", 14 characters. In short
// texts the remainder is zero or negative and just the brackets are added.
std::string Localization::Pseudo(std::string_view text) {
    // Visible characters, so the stretch follows what a reader sees.
    size_t visible = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<' || text[i] == '{') {
            const size_t close = text.find(text[i] == '<' ? '>' : '}', i);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so "é", two bytes
        // long, is one visible character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text[i] != '\n') ++visible;
        ++i;
    }
    // Two brackets count towards the 40 %.
    long extra = std::lround(0.4 * double(visible)) - 2;
    std::string out = "[";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Must skip the same spans as the counting pass, or the length would no longer fit the
        // count. A "<" or "{" that is not closed is treated as an ordinary character in both.
        if (c == '<' || c == '{') {
            const size_t close = text.find(c == '<' ? '>' : '}', i);
            if (close != std::string_view::npos) {
                out.append(text.substr(i, close + 1 - i));
                i = close + 1;
                continue;
            }
        }
        const std::string_view accented = Accented(c);
        const std::string_view shown = accented.empty() ? text.substr(i, 1) : accented;
        out.append(shown);
        if (extra > 0 && IsVowel(c)) {
            out.append(shown);
            --extra;
        }
        ++i;
    }
    // Texts with too few vowels get the rest of the stretch as tildes.
    for (; extra > 0; --extra) out += '~';
    out += ']';
    return out;
}

}  // namespace kubrin
