/*
 * Calls ContentService::Handle directly, without a network, with requests signed as the game signs
 * them, against a small fixture catalog, a fixed clock and a favourites store in a temporary
 * folder. Answers are checked in two ways: whole, against the golden files, and through a small
 * reader (Accepted, then Summary and ReadItem) that takes them apart as the game does. Further
 * tests cover the languages of module names, refused arguments, favourites per player and the
 * serving of files. Two tests stand outside the fixture, one damaging a copy of the catalog and
 * one loading the packed one.
 */
#include "ContentService.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using test::Phead;
using test::Signed;

constexpr int64_t kFixedNow = 1798113600123;   // 2026-12-24 12:00:00.123 UTC
constexpr const char* kBase = "http://content.test:8631";
// Two players, so that a favourite's total count and one player's own state can be told apart.
const std::string kPlayer = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

// Each test gets its own folder and an empty favourites store, so counts start at 0 and no test
// sees another's toggles.
class ContentServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = test::TempDir("service");
        std::string error;
        // ASSERT rather than EXPECT: without a catalog or a store the service below cannot be
        // built.
        auto catalog = Catalog::Load(test::FixtureContent(), error);
        ASSERT_TRUE(catalog) << error;
        mStore = OpenFavouriteStore((mDir / "favourites.db").string(), error, 2);
        ASSERT_TRUE(mStore) << error;
        ContentServiceOptions options;
        // The address ends in a slash here, while the expected links are kBase + "/banners/...".
        // They match only if the service does not double the slash.
        options.baseUrl = std::string(kBase) + "/";
        options.nowMs = [] { return kFixedNow; };
        mService = std::make_unique<ContentService>(catalog, mStore, options);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // A signed call by one player, with the default phead for that player.
    HttpAnswer Call(const std::string& path, const std::vector<std::pair<std::string, std::string>>& args,
                    const std::string& player = kPlayer) {
        return CallWith(path, args, Phead(player));
    }
    // Signs the path, the arguments and the phead together, then hands over the target and the
    // signature. The last three fields stay empty; the first two of them are the ETag and the
    // range, as Plain() shows.
    HttpAnswer CallWith(const std::string& path, const std::vector<std::pair<std::string, std::string>>& args,
                        const std::string& pheadJson) {
        const auto s = Signed(path, args, pheadJson);
        return mService->Handle({"GET", s.target, s.signature, "", "", ""});
    }
    // The language and country are raw JSON text, so a string needs its own quotes: "\"ja\"" and
    // not "ja". That lets a test send a number or an object in their place.
    HttpAnswer ModuleIn(const std::string& id, const std::string& langJson, const std::string& countryJson = "") {
        return CallWith("/plinthavo/rest/store/module/" + id, {{"pageId", "0"}},
                        test::PheadIn(kPlayer, langJson, countryJson));
    }
    // An unsigned request, for files, versions and the time. Mind the order: range comes before
    // etag here, but after it in the request.
    HttpAnswer Plain(const std::string& target, const std::string& range = "", const std::string& etag = "",
                     const std::string& method = "GET") {
        return mService->Handle({method, target, "", etag, range, ""});
    }
    // Writes to the store directly, past the service. A failed ASSERT leaves only this helper; the
    // calling test goes on, marked as failed.
    void Favour(const std::string& player, const std::string& mapid) {
        ASSERT_TRUE(mStore->SetFavourite(player, mapid, true).has_value());
    }

    fs::path mDir;
    std::shared_ptr<FavouriteStore> mStore;
    std::unique_ptr<ContentService> mService;
};

// The answers for a fixed catalog, clock and set of favourites, against the
// committed files (KUBRIN_UPDATE_GOLDEN=1 rewrites them after a deliberate change).
TEST_F(ContentServiceTest, AnswersMatchTheGoldenFiles) {
    // 5006 is liked by both players and 5005 by one, so the golden files hold different counts.
    Favour(kPlayer, "5006");
    Favour(kOther, "5006");
    Favour(kPlayer, "5005");
    const std::string modulePath = "/plinthavo/rest/store/module/";
    struct Case {
        const char* file;
        HttpAnswer answer;
    };
    // Each answer is fetched as it is added, and the order matters: the modules and the list are
    // read before the add and remove calls change the favourites. Moving a call changes the golden
    // texts.
    std::vector<Case> cases;
    // The files are named by index just below, so the order of these ids and of those four lines
    // must agree.
    for (const char* id : {"103969", "103967", "104385", "104057"})
        cases.push_back({nullptr, Call(modulePath + id, {{"pageId", "0"}})});
    cases[0].file = "module_103969.json";
    cases[1].file = "module_103967.json";
    cases[2].file = "module_104385.json";
    cases[3].file = "module_104057_alias.json";
    // The same modules in the languages the fixture names them in.
    cases.push_back({"module_103969_ja.json", ModuleIn("103969", "\"ja\"")});
    cases.push_back({"module_103967_ko.json", ModuleIn("103967", "\"ko\"")});
    cases.push_back({"module_103967_pt-BR.json", ModuleIn("103967", "\"pt\"", "\"BR\"")});
    cases.push_back({"collection_list.json", Call("/plinthavo/rest/account/collection/list", {})});
    cases.push_back({"collection_add.json", Call("/plinthavo/rest/account/collection", {{"type", "1"}, {"mapid", "5007"}})});
    cases.push_back({"collection_remove.json",
                     Call("/plinthavo/rest/account/collection", {{"type", "2"}, {"mapid", "5006"}}, kOther)});
    cases.push_back({"versions.json", Plain("/api/v1/product/versions?channel=200&product_id=1636&version_number=0")});
    cases.push_back({"time.txt", Plain("/cgi-bin/gts/time5a.pr?a=1")});

    const bool update = std::getenv("KUBRIN_UPDATE_GOLDEN") != nullptr;
    for (const auto& c : cases) {
        // Checked in update mode as well, so a failed answer never replaces a golden file.
        ASSERT_EQ(c.answer.status, 200) << c.file << ": " << c.answer.body;
        const bool isJson = c.answer.contentType == "application/json";
        // JSON is laid out again with an indent of 2, so spacing does not count, but ordered_json
        // keeps the members in the order they were sent, and that order is compared. Other answers
        // are compared as they are.
        const std::string text = isJson ? json::parse(c.answer.body).dump(2) + "\n" : c.answer.body;
        const fs::path file = test::GoldenDir() / c.file;
        if (update) {
            // Nothing is compared in this mode: a run with the variable set shows only that every
            // answer had status 200.
            std::ofstream(file, std::ios::binary) << text;
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file << " missing (KUBRIN_UPDATE_GOLDEN=1 writes it)";
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(text, expected.str()) << c.file;
    }
}

// What the game's catalog service does with a module answer: accept it,
// then build a summary from "data" keyed by the requested id.
struct Item {
    // One model as the game's lists hold it, flattened from "contentInfo" and the
    // "contentConfigInfo" inside it. The price is text, the unlock type a number.
    std::string id, preview, download, mapid, price, md5;
    int unlockType, count, state;
    bool anim, isNew;
};
// The banner stays empty for a module read on its own, because it comes from the parent's list of
// children.
struct Module {
    std::string id, name, banner;
    std::vector<Item> items;
};

// Decides whether the game would take the answer, and fills data only if so. An "errorResult"
// object has the first word and must say SUCCESS; failing that, a root "errorCode" that is neither
// null nor 0 refuses. With neither present, status 200 is enough.
bool Accepted(const HttpAnswer& answer, json& data) {
    if (answer.status != 200) return false;
    const json root = json::parse(answer.body);
    if (root.contains("errorResult") && root["errorResult"].is_object()) {
        // A missing code reads as "" and therefore counts as a refusal.
        if (root["errorResult"].value("errorCode", "") != "SUCCESS") return false;
    } else if (root.contains("errorCode") && !root["errorCode"].is_null() && root["errorCode"] != 0) {
        return false;
    }
    data = root["data"];
    return true;
}

// Reads one "contentInfo" entry strictly: at() throws on a missing member and the conversions
// throw on a wrong type, so a change in the answer's shape fails the test instead of giving a
// blank item.
Item ReadItem(const json& entry) {
    Item item;
    std::string id = entry.at("pkgname").get<std::string>();
    // Takes out each occurrence, wherever it stands; 14 is the length of the text searched for and
    // must change with it.
    for (size_t at; (at = id.find("com.tessarine.")) != std::string::npos;) id.erase(at, 14);
    item.id = id;
    // The part before the first dot must be a positive number, such as 1005 in "1005.house". stoi
    // throws when there are no digits at all.
    EXPECT_GT(std::stoi(id.substr(0, id.find('.'))), 0);
    item.preview = entry.at("preview");
    item.download = entry.at("downurl");
    item.mapid = entry.at("mapid");
    item.price = entry.at("price");
    item.md5 = entry.at("versionName");
    item.unlockType = entry.at("unLockType");
    const auto& info = entry.at("contentConfigInfo");
    item.count = info.at("collectionCount");
    item.state = info.at("collectionStatus");
    item.anim = item.isNew = false;
    for (const auto& tag : info.at("tagList")) {
        // Or-ed together, so the order of the tags does not matter and later tags cannot clear a
        // flag.
        item.anim |= tag.at("name") == "Anim";
        item.isNew |= tag.at("name") == "New";
    }
    return item;
}

// Turns the data into the list of modules the game would show. A module without children gives
// itself. One with children gives only them, in the order of "childmodules", each looked up by id
// at the top level of data, so the answer must carry every child's full object beside the parent.
std::vector<Module> Summary(const json& data, const std::string& id) {
    const json& requested = data.at(id);
    auto build = [](const json& m) {
        Module module{m.at("moduleId"), m.at("moduleName"), "", {}};
        for (const auto& content : m.at("contents")) module.items.push_back(ReadItem(content.at("contentInfo")));
        return module;
    };
    std::vector<Module> modules;
    if (!requested.contains("childmodules") || requested["childmodules"].empty()) {
        modules.push_back(build(requested));
        return modules;
    }
    for (const auto& child : requested["childmodules"]) {
        Module module = build(data.at(child.at("moduleId").get<std::string>()));
        // The banner is taken from the child's entry in the parent, not from the child's own
        // object.
        module.banner = child.at("bannerInfo").at("banner");
        modules.push_back(module);
    }
    return modules;
}

TEST_F(ContentServiceTest, ModuleAnswersReadAsTheGameReadsThem) {
    // Both players like 5005, so house below must show a count of 2 and, for kPlayer, a state of
    // 1.
    Favour(kOther, "5005");
    Favour(kPlayer, "5005");
    json data;
    ASSERT_TRUE(Accepted(Call("/plinthavo/rest/store/module/103967", {{"pageId", "0"}}), data));
    const auto discover = Summary(data, "103967");
    ASSERT_EQ(discover.size(), 2u);
    EXPECT_EQ(discover[0].name, "Food");
    EXPECT_EQ(discover[0].banner, std::string(kBase) + "/banners/103970.png");
    ASSERT_EQ(discover[1].items.size(), 1u);
    const Item& house = discover[1].items[0];
    EXPECT_EQ(house.id, "1005.house");
    EXPECT_EQ(house.download, std::string(kBase) + "/bundles/1005.house.bundle");
    EXPECT_EQ(house.preview, std::string(kBase) + "/previews/1005.house.png");
    EXPECT_EQ(house.md5, "5767ec5c7bde4684254fd78a758a4b4e");
    EXPECT_EQ(house.count, 2);
    EXPECT_EQ(house.state, 1);
    EXPECT_TRUE(house.isNew);
    EXPECT_FALSE(house.anim);

    // The free model must not read as coin-priced or video-unlocked.
    const Item& watermelon = discover[0].items[1];
    EXPECT_NE(watermelon.unlockType, 0);
    EXPECT_NE(watermelon.unlockType, 1);

    // A module without child modules is one module; an alias is answered
    // under the id asked for.
    ASSERT_TRUE(Accepted(Call("/plinthavo/rest/store/module/104393", {{"pageId", "0"}}), data));
    const auto update = Summary(data, "104393");
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0].id, "104393");
    EXPECT_EQ(update[0].items.size(), 1u);
}

// Which names a phead's language gets: the exact code (the phone's language
// and country together when the language has no region), then the language
// alone, else English, each module falling back on its own. The fixture has
// "pt-BR" names and one "pt" name. Names are read where the game reads
// them: the child module infos and the child modules' objects.
TEST_F(ContentServiceTest, ModuleNamesFollowThePheadsLanguage) {
    // The expected names are in the order of the children: the first list for 103969, the second
    // for 103967.
    struct Case {
        const char* what;
        std::string lang, country;   // JSON text; "" leaves the member out
        std::vector<std::string> recommend, discover;   // Hot, Free; Food, Buildings
    };
    // Take "pt" with country "PT": there are no pt-PT names, so each module tries "pt". Buildings
    // has one and becomes "Prédios", Food has only "pt-BR" and stays English. With "PT_br" the
    // region is part of the language, so the country JP is not used and the spelling is evened out
    // to pt-BR.
    const std::vector<Case> cases = {
        {"Japanese", "\"ja\"", "", {"人気", "無料"}, {"フード", "建物"}},
        {"Korean, with its country", "\"ko\"", "\"KR\"", {"인기", "Free"}, {"음식", "건물"}},
        {"Brazilian Portuguese as one code", "\"pt-BR\"", "", {"Em alta", "Free"}, {"Comidas", "Prédios"}},
        {"as a phone sends it", "\"pt\"", "\"BR\"", {"Em alta", "Free"}, {"Comidas", "Prédios"}},
        {"in other spellings", "\"PT_br\"", "\"JP\"", {"Em alta", "Free"}, {"Comidas", "Prédios"}},
        {"a country in lower case", "\"pt\"", "\"br\"", {"Em alta", "Free"}, {"Comidas", "Prédios"}},
        {"a region the catalog lacks", "\"ja-JP\"", "", {"人気", "無料"}, {"フード", "建物"}},
        {"Portuguese elsewhere", "\"pt\"", "\"PT\"", {"Hot", "Free"}, {"Food", "Prédios"}},
        {"English", "\"en\"", "\"US\"", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"an unknown language", "\"fr\"", "\"FR\"", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"no language", "", "\"BR\"", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"an empty language", "\"\"", "", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"a language that is a number", "7", "\"BR\"", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"a language that is an object", "{\"ja\":1}", "", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"a language that is no code", "\"../ja\"", "", {"Hot", "Free"}, {"Food", "Buildings"}},
        {"a country that is a number", "\"pt\"", "55", {"Hot", "Free"}, {"Food", "Prédios"}},
    };
    // The plain English answer, kept whole for the comparison at the end of the loop.
    const std::string english = ModuleIn("103967", "\"en\"").body;
    for (const auto& c : cases) {
        std::vector<std::string> names[2];
        const char* ids[2] = {"103969", "103967"};
        for (int k = 0; k < 2; ++k) {
            const HttpAnswer answer = ModuleIn(ids[k], c.lang, c.country);
            json data;
            ASSERT_TRUE(Accepted(answer, data)) << c.what << ": " << answer.body;
            for (const auto& module : Summary(data, ids[k])) names[k].push_back(module.name);
            // A child's name stands in two places, in the parent's list and in its own object.
            // Summary reads only the second, so this checks that both were translated alike.
            for (const auto& info : data.at(ids[k]).at("childmodules"))
                EXPECT_EQ(info.at("moduleName"), data.at(info.at("moduleId").get<std::string>()).at("moduleName"))
                    << c.what;
        }
        EXPECT_EQ(names[0], c.recommend) << c.what;
        EXPECT_EQ(names[1], c.discover) << c.what;
        // English is the answer as it was before any module had other names.
        if (c.discover == std::vector<std::string>{"Food", "Buildings"}) {
            EXPECT_EQ(ModuleIn("103967", c.lang, c.country).body, english) << c.what;
        }
    }
    // The module asked for keeps its one name ("Update" is read as a date).
    json data;
    ASSERT_TRUE(Accepted(ModuleIn("104385", "\"ja\""), data));
    EXPECT_EQ(data.at("104385").at("moduleName"), "Update");
}

// A catalog whose module names are of the wrong kind is refused whole,
// with the module and the fault named.
TEST(CatalogNames, RefusesBadModuleNames) {
    const fs::path dir = test::TempDir("names");
    // A copy of its own, because each case below rewrites catalog.json and the fixture is shared
    // with the other tests.
    fs::copy(test::FixtureContent(), dir / "served", fs::copy_options::recursive);
    std::ifstream in(dir / "served" / "catalog.json");
    const nlohmann::json original = nlohmann::json::parse(in);
    struct Case {
        const char* what;
        nlohmann::json names;
        const char* error;
    };
    // An inner pair that begins with a string makes the value an object, so {{"ja", 5}} is {"ja":
    // 5}. A list therefore has to be spelled out with json::array.
    const std::vector<Case> cases = {
        {"a list", nlohmann::json::array({"Comida"}), "module 103970: \"moduleNames\" must be an object"},
        {"a text", "Comida", "module 103970: \"moduleNames\" must be an object"},
        {"a name that is a number", {{"ja", 5}}, "module 103970: \"moduleNames\" \"ja\" must be a non-empty string"},
        {"an empty name", {{"ko", ""}}, "\"ko\" must be a non-empty string"},
        {"a key that is no language", {{"japanese!", "x"}}, "key \"japanese!\" is not a language code"},
        {"a key in another spelling", {{"pt_br", "x"}}, "key \"pt_br\" is not a language code"},
        {"a key in upper case", {{"JA", "x"}}, "key \"JA\" is not a language code"},
    };
    for (const auto& c : cases) {
        // Starts from the untouched catalog each time, so that each case holds a single fault.
        nlohmann::json edited = original;
        for (auto& module : edited["modules"])
            if (module["moduleId"] == "103970") module["moduleNames"] = c.names;
        // The stream is a temporary that closes at the end of the statement, so Load reads the
        // complete file.
        std::ofstream(dir / "served" / "catalog.json", std::ios::trunc) << edited.dump();
        std::string error;
        EXPECT_FALSE(Catalog::Load(dir / "served", error)) << c.what;
        // Searched for as a part of the message, so the expected text may leave out the front, as
        // some rows do.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    fs::remove_all(dir);
}

// The catalog the game ships: every module id of the three configurations
// answers, and reads as the game reads it.
TEST(ShippedCatalog, LoadsAndEveryConfiguredModuleReads) {
    const fs::path served = KUBRIN_SERVED_CONTENT;
    // Skipped rather than failed where nothing has been packed, so a pass on such a machine says
    // nothing about the shipped catalog.
    if (!fs::exists(served / "catalog.json")) GTEST_SKIP() << "no catalog in " << served << " (./kubrin pack makes it)";
    std::string error;
    auto catalog = Catalog::Load(served, error);
    ASSERT_TRUE(catalog) << error;
    const fs::path dir = test::TempDir("shipped");
    std::shared_ptr<FavouriteStore> store = OpenFavouriteStore((dir / "f.db").string(), error, 1);
    ASSERT_TRUE(store) << error;
    // The address has no slash at the end here, unlike in the fixture, so links are built from
    // both forms.
    ContentService service(catalog, store, {kBase, {}, {}});
    for (const char* id : {"103969", "103967", "104385", "104057", "104059", "104393", "100866", "100869", "100972"}) {
        const auto s = Signed(std::string("/plinthavo/rest/store/module/") + id, {{"pageId", "0"}}, Phead(kPlayer));
        json data;
        ASSERT_TRUE(Accepted(service.Handle({"GET", s.target, s.signature, "", "", ""}), data)) << id;
        const auto modules = Summary(data, id);
        EXPECT_FALSE(modules.empty()) << id;
        for (const auto& module : modules) {
            for (const auto& item : module.items) {
                EXPECT_EQ(item.md5.size(), 32u) << item.id;
                // Cutting off the address leaves the path, such as "/bundles/...", which the
                // catalog must know: every link handed out has to lead to a file that can be
                // served.
                EXPECT_NE(catalog->FindFile(item.download.substr(std::strlen(kBase))), nullptr) << item.download;
                EXPECT_NE(catalog->FindFile(item.preview.substr(std::strlen(kBase))), nullptr) << item.preview;
            }
        }
    }
    fs::remove_all(dir);
}

TEST_F(ContentServiceTest, FavouritesFollowTogglesPerPlayer) {
    const std::string path = "/plinthavo/rest/account/collection";
    json data;
    // Type 1 adds a favourite and type 2 removes it; the answer carries the model's new count over
    // all players.
    ASSERT_TRUE(Accepted(Call(path, {{"type", "1"}, {"mapid", "5005"}}), data));
    EXPECT_EQ(data["collectionCount"], 1);
    ASSERT_TRUE(Accepted(Call(path, {{"type", "1"}, {"mapid", "5005"}}), data));   // again: no second count
    EXPECT_EQ(data["collectionCount"], 1);
    ASSERT_TRUE(Accepted(Call(path, {{"type", "1"}, {"mapid", "5007"}}), data));
    ASSERT_TRUE(Accepted(Call(path, {{"type", "1"}, {"mapid", "5005"}}, kOther), data));
    // One like from each player. The like for 5007 in between does not count towards 5005.
    EXPECT_EQ(data["collectionCount"], 2);

    ASSERT_TRUE(Accepted(Call(path + "/list", {}), data));
    // The list holds the caller's own favourites only, here 5007 and 5005.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(ReadItem(data[0]).id, "1007.watermelon");   // the latest first
    EXPECT_EQ(ReadItem(data[1]).count, 2);
    EXPECT_EQ(ReadItem(data[1]).state, 1);

    ASSERT_TRUE(Accepted(Call(path, {{"type", "2"}, {"mapid", "5005"}}), data));
    // The other player's like remains, so the count falls from 2 to 1 and not to 0.
    EXPECT_EQ(data["collectionCount"], 1);
    ASSERT_TRUE(Accepted(Call(path + "/list", {}, kOther), data));
    ASSERT_EQ(data.size(), 1u);
    // Removing kPlayer's favourite must leave the other player's state at 1.
    EXPECT_EQ(ReadItem(data[0]).state, 1);
}

TEST_F(ContentServiceTest, RefusesBadArgumentsInsideTheEnvelope) {
    const std::string path = "/plinthavo/rest/account/collection";
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::pair<std::string, std::string>> args;
        int status;
        const char* code;
    };
    // Call() signs each of these properly, so the refusals come from the arguments and not from
    // the signature. Note the difference in status: a module id the catalog lacks is 404, but a
    // mapid it lacks is 400, like a malformed one.
    const std::vector<Case> cases = {
        {"SQL in mapid", path, {{"type", "1"}, {"mapid", "5005');DROP TABLE favourites;--"}}, 400, "INVALID_PARAM"},
        {"quote in mapid", path, {{"type", "1"}, {"mapid", "5005'"}}, 400, "INVALID_PARAM"},
        {"mapid not in the catalog", path, {{"type", "1"}, {"mapid", "9999"}}, 400, "INVALID_PARAM"},
        {"no mapid", path, {{"type", "1"}}, 400, "INVALID_PARAM"},
        {"bad type", path, {{"type", "3"}, {"mapid", "5005"}}, 400, "INVALID_PARAM"},
        {"unknown module", "/plinthavo/rest/store/module/1", {{"pageId", "0"}}, 404, "FAIL"},
        {"module id not digits", "/plinthavo/rest/store/module/1%20OR%201", {{"pageId", "0"}}, 400, "INVALID_PARAM"},
        {"bad page", "/plinthavo/rest/store/module/103969", {{"pageId", "x"}}, 400, "INVALID_PARAM"},
        {"unknown call", "/plinthavo/rest/account/other", {}, 404, "FAIL"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Call(c.path, c.args);
        EXPECT_EQ(answer.status, c.status) << c.name;
        // Refusals are still JSON in the usual envelope, so the game can read the code from the
        // body.
        const json root = json::parse(answer.body);
        EXPECT_EQ(root["errorResult"]["errorCode"], c.code) << c.name;
        EXPECT_FALSE(answer.note.empty()) << c.name;
    }
    // Nothing of it reached the store.
    EXPECT_TRUE(mStore->Counts()->empty());
}

TEST_F(ContentServiceTest, ServesOnlyTheCatalogsFilesWithTagsAndRanges) {
    const std::string path = "/bundles/1007.watermelon.bundle";
    const HttpAnswer whole = Plain(path);
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), 27120u);
    EXPECT_EQ(whole.contentType, "application/octet-stream");
    std::string etag;
    for (const auto& [k, v] : whole.headers)
        if (k == "ETag") etag = v;
    EXPECT_EQ(etag, "\"a674d8fb6c25ad7af07b86a11475d9ec\"");
    // The tag is sent back just as it was received, with the quotes that belong to it.
    EXPECT_EQ(Plain(path, "", etag).status, 304);
    EXPECT_EQ(Plain("/previews/1005.house.png").contentType, "image/png");

    struct RangeCase {
        const char* range;
        int status;
        size_t first, bytes;
        const char* contentRange;
    };
    // Positions count from 0, so the last byte is 27119. "-5" means the last five, from 27120 - 5
    // = 27115. An end past the file is cut back: 27000 to 27119 is 120 bytes. A start of 27120
    // lies past the end and gives 416. Several ranges, a reversed one or another unit are ignored
    // and the whole file is sent with 200.
    for (const RangeCase& c : std::vector<RangeCase>{{"bytes=0-9", 206, 0, 10, "bytes 0-9/27120"},
                                                     {"bytes=27110-", 206, 27110, 10, "bytes 27110-27119/27120"},
                                                     {"bytes=-5", 206, 27115, 5, "bytes 27115-27119/27120"},
                                                     {"bytes=27000-99999", 206, 27000, 120, "bytes 27000-27119/27120"},
                                                     {"bytes=27120-", 416, 0, 0, "bytes */27120"},
                                                     {"bytes=0-1,5-6", 200, 0, 27120, ""},
                                                     {"bytes=9-2", 200, 0, 27120, ""},
                                                     {"items=0-9", 200, 0, 27120, ""}}) {
        const HttpAnswer a = Plain(path, c.range);
        EXPECT_EQ(a.status, c.status) << c.range;
        // For 416 both numbers are 0, so an empty body is expected.
        EXPECT_EQ(a.body, whole.body.substr(c.first, c.bytes)) << c.range;
        std::string contentRange;
        for (const auto& [k, v] : a.headers)
            if (k == "Content-Range") contentRange = v;
        // An empty expectation means that the header must be absent or blank, as with the whole
        // file.
        EXPECT_EQ(contentRange, c.contentRange) << c.range;
    }

    // HEAD sends no body but still tells the full length, which is why the length is kept apart
    // from the body.
    const HttpAnswer head = Plain(path, "", "", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(head.contentLength, 27120u);

    // Paths must match the catalog exactly. A doubled slash, a "./" or a slash at the end is not
    // tidied up into the file it resembles, steps upwards fail in plain and encoded form, and
    // catalog.json is not served although it lies in the content folder.
    for (const char* target : {"/catalog.json", "/bundles/../catalog.json", "/bundles/%2e%2e/catalog.json",
                               "/bundles/..%2fcatalog.json", "/bundles/..%5ccatalog.json", "/bundles/",
                               "/bundles/1007.watermelon.bundle/", "//bundles/1007.watermelon.bundle",
                               "/bundles/./1007.watermelon.bundle", "/releases.json", "/../../etc/passwd"})
        EXPECT_EQ(Plain(target).status, 404) << target;
    // The path exists, so it is the method that is refused: 405 and not 404.
    EXPECT_EQ(Plain(path, "", "", "POST").status, 405);
}

}  // namespace
}  // namespace kubrin::server
