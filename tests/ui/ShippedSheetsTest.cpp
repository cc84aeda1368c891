// The shipped interface sheets: every key the templates, scenes and code use
// is in all four languages, and the sheets load and agree with each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "engine/platform/Paths.h"
#include "ui/shell/Localization.h"
#include "ui/ResourceDef.h"
#include "ui/ResourceManager.h"

using namespace kubrin;
namespace fs = std::filesystem;

namespace {

const char* const kSheets[] = {ResourceDef::LOCALIZATION_ENGLISH, ResourceDef::LOCALIZATION_JAPANESE,
                               ResourceDef::LOCALIZATION_KOREAN, ResourceDef::LOCALIZATION_PORTUGUESE};

// Reads the bytes as they are, with no newline conversion. A file that cannot be opened gives an
// empty string and no error, so callers notice it only by what they fail to find in it.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Sheet = std::map<std::string, LanguageConfigItem>;

Sheet LoadSheet(const char* name) {
    Sheet sheet;
    // The key is copied into the map's pair before the item is moved, because a pair builds its
    // first member first. If a key occurs twice in a sheet, the first row is kept.
    for (LanguageConfigItem& item : Localization::ParseSheet(ResourceManager::LoadSheet(name), name))
        sheet.emplace(item.key, std::move(item));
    return sheet;
}

// Where each used key comes from, for the failure message.
using Uses = std::map<std::string, std::set<std::string>>;

// Walks the whole template and records the key of each object whose component name starts with
// "LocalizationUI"; comparing just the start also takes in components with a longer name. An empty
// key means no lookup and is passed over. The walk goes on into the members of a matching object,
// since nodes nest, and ends at plain values.
void KeysOfTemplate(const nlohmann::json& node, const std::string& file, Uses& uses) {
    if (node.is_object()) {
        if (auto c = node.find("component"); c != node.end() && c->is_string() &&
                                             c->get<std::string>().rfind("LocalizationUI", 0) == 0) {
            if (auto k = node.find("m_LocalizationTextKey"); k != node.end() && k->is_string() && !k->get<std::string>().empty())
                uses[k->get<std::string>()].insert(file);
        }
        for (const auto& [name, value] : node.items()) KeysOfTemplate(value, file, uses);
    } else if (node.is_array()) {
        for (const auto& value : node) KeysOfTemplate(value, file, uses);
    }
}

// C++ source without its comments (examples there are not uses); strings and
// character literals are kept whole.
std::string WithoutComments(const std::string& code) {
    std::string out;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Copies a literal from its opening to its closing quote in one piece, so a // inside a
        // string is not taken for a comment. A backslash skips the character after it, which keeps
        // an escaped quote from ending the literal early.
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < code.size() && code[i] != c; ++i)
                if (code[i] == '\\') ++i;
            out.append(code, start, i - start + 1);
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            // The line break that ends the comment is put back, so the code before it does not run
            // into the next line.
            i = code.find('\n', i);
            if (i == std::string::npos) break;
            out += '\n';
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            // The search starts behind the opening two characters, so the star of the opening
            // cannot also serve as the closing one.
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            // Moves from the closing star to its slash; the loop's own step then goes past it.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// What the source scan finds. An entry in keys must itself exist in each sheet, while an entry in
// prefixes stands for keys put together at run time and needs just one key that begins with it.
struct CodeKeys {
    Uses keys;
    Uses prefixes;   // LOCALIZATION_..._PREFIX constants: some key starts with each
};

// Scans the .cpp and .h files below src with two patterns. The first catches string literals
// passed directly as the first argument of a lookup; the second catches constants whose name
// starts with LOCALIZATION_, with the name in group 1 and the value in group 2. A key built at run
// time matches neither, so it is covered only through a prefix constant.
CodeKeys KeysOfCode(const fs::path& src) {
    CodeKeys out;
    // Literal keys handed to a lookup, and the key constants the code names.
    const std::regex lookup(R"re(Get(?:Text|TextSize|TextFont|Sprite)\(\s*"([^"]+)")re");
    const std::regex constant(R"re(\b(LOCALIZATION_[A-Z0-9_]*)\s*=\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        // Kept in a variable for the whole iteration, because the regex iterators and their
        // matches point into this string.
        const std::string text = WithoutComments(ReadFile(entry.path()));
        const std::string where = fs::relative(entry.path(), src).string();
        for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it)
            out.keys[(*it)[1]].insert(where);
        // A constant whose name ends in "_PREFIX", 7 characters, goes to the prefixes and the
        // others to the keys. It is the value that is recorded, not the constant's name.
        for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it) {
            const std::string name = (*it)[1];
            // Sheet names and resource folders share the prefix; they are not keys.
            if (name.rfind("LOCALIZATION_DIR", 0) == 0 || name == "LOCALIZATION_ENGLISH" ||
                name == "LOCALIZATION_JAPANESE" || name == "LOCALIZATION_KOREAN" || name == "LOCALIZATION_PORTUGUESE")
                continue;
            (name.size() > 7 && name.compare(name.size() - 7, 7, "_PREFIX") == 0 ? out.prefixes : out.keys)[(*it)[2]]
                .insert(where);
        }
    }
    return out;
}

// Finds single-digit placeholders such as {0}. The result is a set, so a translation may repeat or
// reorder them without counting as different.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    const std::regex placeholder(R"(\{[0-9]\})");
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) out.insert(it->str());
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// Loads the four sheets from a clean state, clearing the resource and sheet caches first so that
// nothing left by an earlier test is read. A sheet that fails to load is reported and gets no
// entry in the map: the right side of the assignment is evaluated before the entry is created.
// Loops over sheets therefore skip it.
class ShippedSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Reset();
        ResourceManager::ClearCache();
        for (const char* name : kSheets) {
            try {
                sheets[name] = LoadSheet(name);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
    // A missing English sheet gives an empty one here, so lookups fail as ordinary mismatches and
    // do not throw.
    const Sheet& English() { return sheets[ResourceDef::LOCALIZATION_ENGLISH]; }
    std::map<std::string, Sheet> sheets;
};

// The completion banner names the model in the player's language: every
// shipped and served model has its name in all four sheets.
TEST_F(ShippedSheetsTest, EveryModelIsNamedInAllFourSheets) {
    const fs::path source(KUBRIN_SOURCE_DIR);
    std::set<std::string> names;
    for (const fs::path& folder : {source / "data" / "models", source / "content" / "served" / "bundles"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            // For "2001.fox.bundle" the stem is "2001.fox" and the name is what follows the first
            // dot, "fox", which is looked up as "model_name_fox". Files without that inner dot are
            // ignored.
            const std::string stem = entry.path().stem().string();   // "2001.fox"
            if (entry.path().extension() == ".bundle" && stem.find('.') != std::string::npos)
                names.insert(stem.substr(stem.find('.') + 1));
        }
    // Guards against an empty scan, with which the loops below would pass without checking
    // anything.
    ASSERT_GT(names.size(), 20u);
    for (const auto& [sheetName, sheet] : sheets)
        for (const std::string& name : names) {
            const auto it = sheet.find(std::string("model_name_") + name);
            EXPECT_TRUE(it != sheet.end() && !it->second.text.empty()) << sheetName << " does not name " << name;
        }
}

// Gathers keys from three places, the templates and scenes, the source code and the lists of
// planned screens, and then looks each one up in each sheet. The places are remembered beside the
// key so that a failure can name one of them.
TEST_F(ShippedSheetsTest, EveryKeyInUseResolvesInAllFourSheets) {
    const fs::path data = Paths::ResourcePath();
    Uses uses;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".prefab" && ext != ".scene") continue;
        // Parsing with exceptions turned off marks a broken file as discarded, so the assertion
        // can name the file instead of letting an exception end the test without it.
        const auto parsed = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << entry.path();
        KeysOfTemplate(parsed, fs::relative(entry.path(), data).string(), uses);
    }
    const CodeKeys code = KeysOfCode(fs::path(KUBRIN_SOURCE_DIR) / "src");
    for (const auto& [key, files] : code.keys) uses[key].insert(files.begin(), files.end());
    // Keys of screens whose templates are still to come: "key = English text"
    // pairs, any number a line, after whatever names the place ("# " comments).
    const std::regex listed(R"re(\b([a-z][a-z0-9_]*)\s*=)re");
    for (const auto& entry : fs::directory_iterator(data / "Dev")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("l10n-keys-", 0) != 0 || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            // Without a '#' the find gives npos and the whole line is kept. The line is cut before
            // the matching starts, as the iterators below point into it.
            line = line.substr(0, line.find('#'));
            for (std::sregex_iterator it(line.begin(), line.end(), listed), end; it != end; ++it)
                uses[(*it)[1]].insert(name);
        }
    }
    ASSERT_GT(uses.size(), 20u) << "the scan found next to no keys: is the source folder right?";

    for (const auto& [name, sheet] : sheets) {
        for (const auto& [key, where] : uses) {
            auto it = sheet.find(key);
            // A key may stand for a picture alone, so either a text or a sprite is enough.
            const bool resolves = it != sheet.end() && (!it->second.text.empty() || !it->second.sprite.empty());
            EXPECT_TRUE(resolves) << name << " has no text for \"" << key << "\" (used in " << *where.begin() << ")";
        }
        // A prefix is not a key itself, so it is enough that one key in the sheet begins with it.
        // This shows the family exists, not that each of its members does.
        for (const auto& [prefix, where] : code.prefixes) {
            bool any = false;
            for (const auto& [key, item] : sheet) any = any || key.rfind(prefix, 0) == 0;
            EXPECT_TRUE(any) << name << " has no key starting with \"" << prefix << "\" (" << *where.begin() << ")";
        }
    }
}

TEST_F(ShippedSheetsTest, TheSheetsAgreeKeyForKey) {
    // The loops compare only the sheets that were loaded, so a sheet that failed in SetUp has to
    // be caught here.
    ASSERT_EQ(sheets.size(), 4u);
    for (const auto& [name, sheet] : sheets) {
        SCOPED_TRACE(name);
        const bool cjk = name == ResourceDef::LOCALIZATION_JAPANESE || name == ResourceDef::LOCALIZATION_KOREAN;
        for (const auto& [key, item] : sheet) {
            SCOPED_TRACE(key);
            auto en = English().find(key);
            // This has to be an assertion and not an expectation, because en is dereferenced in
            // the checks below.
            ASSERT_NE(en, English().end()) << "not in the English sheet";
            EXPECT_FALSE(item.text.empty() && item.sprite.empty()) << "neither a text nor a sprite";
            // A size in one language only would stick after a change to another (the
            // fallback is what the element shows).
            EXPECT_EQ(item.text_size != 0, en->second.text_size != 0) << "a text_size in some sheets only";
            // Japanese and Korean name their faces on every row, so that Han characters
            // take the right forms whichever language came before.
            if (cjk) {
                EXPECT_FALSE(item.text_font.empty()) << "no text_font";
            }
            if (!item.text_font.empty()) {
                EXPECT_TRUE(fs::exists(Paths::ResourcePath() / ResourceDef::FONT_DIR / (item.text_font + ".json")))
                    << "no font " << item.text_font;
            }
            if (!item.sprite.empty()) {
                EXPECT_TRUE(Resources::Exists(ResourceDef::LOCALIZATION_DIR + item.sprite)) << "no sprite " << item.sprite;
            }
            // Translations keep the English text's markup and invent no placeholder.
            for (const std::string& p : Placeholders(item.text))
                EXPECT_TRUE(Placeholders(en->second.text).count(p)) << p << " is not in the English text";
            // Together with the loop above: if the English text has {0} and {1}, a translation
            // with just {0} passes, one with {2} fails there, and one with none fails here.
            if (!Placeholders(en->second.text).empty()) {
                EXPECT_FALSE(Placeholders(item.text).empty()) << "lost its placeholders";
            }
            // The tags are compared by number, not by place, since word order differs between
            // languages. A tag left unclosed in a translation changes one of the counts and fails.
            for (const char* tag : {"<color=", "</color>", "<a href=", "</a>"})
                EXPECT_EQ(Count(item.text, tag), Count(en->second.text, tag)) << tag;
        }
        // The loop above shows that each key of this sheet is in the English one; this is the
        // other direction, and together they make the two key sets equal.
        for (const auto& [key, item] : English()) EXPECT_TRUE(sheet.count(key)) << "\"" << key << "\" is missing";
    }
}

TEST_F(ShippedSheetsTest, AchievementSheetsAreRowArrays) {
    for (const char* name : {ResourceDef::ACHIEVEMENTS_CONFIG_ENGLISH, ResourceDef::ACHIEVEMENTS_CONFIG_JAPANESE,
                             ResourceDef::ACHIEVEMENTS_CONFIG_KOREAN, ResourceDef::ACHIEVEMENTS_CONFIG_PORTUGUESE}) {
        // A sheet that cannot be loaded fails with its name and the loop goes on to the next
        // language, so one run reports all the broken ones.
        EXPECT_NO_THROW({
            const nlohmann::json rows = ResourceManager::LoadSheet(name);
            EXPECT_TRUE(rows.is_array()) << name;
        }) << name;
    }
}

}  // namespace
