// The served catalog: faulty catalog sources are refused with the entry
// named, a packed folder is exactly what catalog.json names, and the
// committed content/served is content/catalog packed and keeps the
// catalog's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "Catalog.h"
#include "PackTestUtil.h"
#include "Verify.h"
#include "engine/io/Bundle.h"
#include "engine/io/Md5.h"

namespace kubrin::pack {
namespace {

using json = nlohmann::json;

// The data folder's parent. The macro must not end in a slash, since parent_path() would then
// return the data folder itself. kServed further down is built from this constant, so it has to be
// defined first.
const std::filesystem::path kRoot = std::filesystem::path(KUBRIN_SOURCE_DATA_DIR).parent_path();

// Parsing with exceptions off turns a missing or malformed file into a discarded value instead of
// a throw. is_object() is false for that value, which is what callers test before using the
// result.
json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, false);
}

// Two models in two modules, both reachable from a parent: the smallest
// catalog every rule holds for.
json SmallCatalog() {
    return json::parse(R"({
      "version": 1,
      "models": [
        {"id": "2001.box", "price": "300", "unLockType": 0, "tags": ["New"], "category": "11"},
        {"id": "2002.bar", "price": "0", "unLockType": 1, "tags": [], "category": "11"}
      ],
      "modules": [
        {"moduleId": "10", "moduleName": "Discover", "childmodules": ["11"]},
        {"moduleId": "11", "moduleName": "Shapes", "moduleNames": {"ja": "かたち", "pt-BR": "Formas"},
         "banner": "banners/11.svg", "contents": ["2001.box", "2002.bar"]}
      ],
      "aliases": {"20": "10"}
    })");
}

// Each case makes one edit to a catalog that is otherwise valid, then expects parsing to fail with
// a message containing the given text.
TEST(CatalogSource, RefusesFaultsNamingTheEntry) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*edit)(json&);
        const char* error;
    };
    // The indices refer to SmallCatalog(): models 0 and 1 are 2001.box and 2002.bar, modules 0 and
    // 1 are 10 and 11. Reordering it would make these edits hit the wrong entry. Some faults are
    // subtle: category "10" is a real module that doesn't list the box, and "2001.bar" is a new id
    // with a number already taken.
    const Case cases[] = {
        {"a free price spelled out", [](json& j) { j["models"][1]["price"] = "Free"; }, "not a whole number of coins"},
        {"coins at price 0", [](json& j) { j["models"][0]["price"] = "0"; }, "at price 0"},
        {"a price on a video model", [](json& j) { j["models"][1]["price"] = "50"; }, "not bought with coins"},
        {"Anim given by hand", [](json& j) { j["models"][0]["tags"].push_back("Anim"); }, "packer adds it"},
        {"a category that does not list the model", [](json& j) { j["models"][0]["category"] = "10"; }, "model 2001.box: category"},
        {"a content that is no model", [](json& j) { j["modules"][1]["contents"].push_back("2999.none"); }, "2999.none"},
        {"a model listed twice", [](json& j) { j["modules"][1]["contents"].push_back("2001.box"); }, "listed twice"},
        {"a child module that does not exist", [](json& j) { j["modules"][0]["childmodules"].push_back("12"); }, "child module 12"},
        {"a module of itself", [](json& j) { j["modules"][0]["childmodules"].push_back("10"); }, "child module 10"},
        {"a module with nothing", [](json& j) { j["modules"].push_back({{"moduleId", "13"}, {"moduleName", "Empty"}}); }, "module 13 has neither"},
        {"a module id used twice", [](json& j) { j["modules"].push_back(j["modules"][1]); }, "used twice"},
        {"a model number used twice", [](json& j) { j["models"][1]["id"] = "2001.bar"; }, "used twice"},
        {"an id without a name", [](json& j) { j["models"][1]["id"] = "2002"; }, "not <number>.<name>"},
        {"a banner outside the folder", [](json& j) { j["modules"][1]["banner"] = "../11.svg"; }, "inside the catalog folder"},
        {"an alias to nothing", [](json& j) { j["aliases"]["21"] = "99"; }, "alias 21"},
        {"an alias hiding a module", [](json& j) { j["aliases"]["11"] = "10"; }, "alias 11"},
        {"another version", [](json& j) { j["version"] = 2; }, "\"version\" must be 1"},
        {"names as a list", [](json& j) { j["modules"][1]["moduleNames"] = json::array({"Formas"}); }, "module 11: \"moduleNames\" is not an object"},
        {"a name that is a number", [](json& j) { j["modules"][1]["moduleNames"]["ko"] = 3; }, "module 11: \"moduleNames\" \"ko\" is not a non-empty text"},
        {"an empty name", [](json& j) { j["modules"][1]["moduleNames"]["ja"] = ""; }, "\"ja\" is not a non-empty text"},
        {"a name under no language", [](json& j) { j["modules"][1]["moduleNames"]["Japanese"] = "x"; }, "key \"Japanese\" is not a language code"},
        {"a code in another spelling", [](json& j) { j["modules"][1]["moduleNames"]["pt_br"] = "x"; }, "key \"pt_br\" is not a language code"},
    };
    CatalogSource ok;
    std::string error;
    // The unedited catalog must parse, or the refusals below would prove nothing about their
    // edits.
    ASSERT_TRUE(ParseCatalogSource(SmallCatalog().dump(), ok, error)) << error;
    for (const Case& c : cases) {
        // Built afresh for each case so that no edit carries over into the next.
        json j = SmallCatalog();
        c.edit(j);
        CatalogSource src;
        // Cleared so that the previous case's message can't satisfy this one's search.
        error.clear();
        EXPECT_FALSE(ParseCatalogSource(j.dump(), src, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Thumbnails without a GL device: a fixed picture per model.
class FixedThumbnails : public ThumbnailRenderer {
public:
    // The last byte is the visible voxel count, so the box (8) and the bar (3) get different
    // pictures and a mix-up would show. The bytes are no real image, which is enough here because
    // the tests using them compare bytes and never decode. The count is cut to one byte, so it
    // would repeat above 255.
    bool Render(const FrameMesh& mesh, const PaletteLayout&, int, std::vector<uint8_t>& png, std::string&) override {
        png = {'p', 'n', 'g', uint8_t(mesh.visibleVoxels)};
        return true;
    }
};

// Writes a complete catalog source folder for the packer tests: the JSON, a banner and two models.
// The served folder is just a path here; it isn't created. Everything lies under one temporary
// folder that the struct owns, so the struct must live as long as the paths are used.
struct SmallFolder {
    test::TempDir dir;
    // These initialisers call dir.Path(), so dir has to stay declared above them.
    std::filesystem::path src = dir.Path() / "catalog", out = dir.Path() / "served";
    SmallFolder() {
        // The streams below don't create folders, so these must exist first.
        std::filesystem::create_directories(src / "models");
        std::filesystem::create_directories(src / "banners");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a test reads them.
        std::ofstream(src / "catalog.json") << SmallCatalog().dump(2);
        std::ofstream(src / "banners" / "11.svg") << "<svg/>";
        // A still cube of 8 and a bar of 3 that also stretches to 4.
        std::ofstream(src / "models" / "2001.box.kvox") << "kvox 1\nsize 2 2 2\ncolour a FF0000\ncolour b 00FF00\n"
                                                          "layer 0\naa\nab\nlayer 1\naa\naa\n";
        // "ccd." has three voxels and "ccdd" four. The second frame is what makes this model
        // animated.
        std::ofstream(src / "models" / "2002.bar.kvox") << "kvox 1\nsize 4 1 1\ncolour c 0000FF\ncolour d FFFF00\n"
                                                          "layer 0\nccd.\nframe from 0\nlayer 0\nccdd\n";
    }
};

TEST(CatalogPacker, WritesTheServedFolderFromTheSource) {
    SmallFolder f;
    CatalogSource src;
    std::string error;
    ASSERT_TRUE(ReadCatalogSource(f.src, src, error)) << error;
    // Left from an earlier catalog: goes.
    std::filesystem::create_directories(f.out / "bundles");
    // A bundle that the small catalog doesn't name; packing into an existing folder must remove
    // it.
    std::ofstream(f.out / "bundles" / "2050.old.bundle") << "old";
    FixedThumbnails thumbs;
    // The packer is given a pointer to thumbs, which is declared first and so outlives it.
    CatalogPacker packer(&thumbs);
    const CatalogResult r = packer.Pack(src, f.out);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(std::filesystem::exists(f.out / "bundles" / "2050.old.bundle"));

    const json served = ReadJson(f.out / "catalog.json");
    ASSERT_TRUE(served.is_object());
    ASSERT_EQ(served["models"].size(), 2u);
    // Relies on the served models keeping the order of the source.
    const json& box = served["models"][0];
    const json& bar = served["models"][1];
    EXPECT_EQ(box["pkgname"], "com.tessarine.2001.box");
    // The number in front of the id's dot, kept as text.
    EXPECT_EQ(box["mapid"], "2001");
    EXPECT_EQ(box["price"], "300");
    EXPECT_EQ(box["unLockType"], 0);
    EXPECT_EQ(box["voxels"], 8);
    // The box has a single frame, so its tags come through unchanged.
    EXPECT_EQ(box["tags"], json::array({"New"}));
    // The source gives the bar no tags. The packer adds Anim because the model has two frames,
    // which is why writing that tag by hand is refused as a fault.
    EXPECT_EQ(bar["tags"], json::array({"Anim"}));
    EXPECT_EQ(bar["category"], "11");
    // Each entry's facts are checked against the files on disk, not against what the packer
    // reported.
    for (const json& m : served["models"]) {
        const auto bundle = f.out / m["bundle"].get<std::string>();
        EXPECT_EQ(m["md5"], Md5::OfFile(bundle));
        EXPECT_EQ(m["bytes"].get<uint64_t>(), std::filesystem::file_size(bundle));
        std::ifstream in(f.out / m["preview"].get<std::string>(), std::ios::binary);
        const std::string preview((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto opened = Bundle::Open(bundle);
        ASSERT_TRUE(opened);
        const auto thumb = opened->ReadBytes("thumb.png");
        ASSERT_TRUE(thumb);
        // The preview must be byte for byte the thumbnail inside the bundle.
        EXPECT_EQ(preview, std::string(thumb->begin(), thumb->end())) << m["id"];
    }
    // The source names an SVG banner, while the served entry points to a PNG of the same base
    // name.
    EXPECT_EQ(served["modules"][1]["banner"], "banners/11.png");
    EXPECT_EQ(served["modules"][1]["moduleNames"], json({{"ja", "かたち"}, {"pt-BR", "Formas"}}));
    // Discover has no translated names and no contents of its own. Such keys are left out of the
    // served module, not written empty.
    EXPECT_FALSE(served["modules"][0].contains("moduleNames"));
    EXPECT_FALSE(served["modules"][0].contains("contents"));
    EXPECT_EQ(served["aliases"], json({{"20", "10"}}));
}

TEST(CatalogPacker, ARefusedModelLeavesTheServedCatalogAlone) {
    SmallFolder f;
    CatalogSource src;
    std::string error;
    ASSERT_TRUE(ReadCatalogSource(f.src, src, error)) << error;
    ASSERT_TRUE(CatalogPacker().Pack(src, f.out).ok);
    const json before = ReadJson(f.out / "catalog.json");
    // Overwrites the model after the source was read. The fault is still found below, so Pack
    // reads the model files itself.
    std::ofstream(f.src / "models" / "2002.bar.kvox") << "kvox 1\nsize 1 1 1\nlayer 0\nq\n";   // an undefined colour
    const CatalogResult r = CatalogPacker().Pack(src, f.out);
    EXPECT_FALSE(r.ok);
    // The unchanged box isn't counted, just the bar.
    EXPECT_EQ(r.refused, 1);
    // One bad model holds back the whole new catalog, so the earlier one stays as it was.
    EXPECT_EQ(ReadJson(f.out / "catalog.json"), before);

    std::filesystem::remove(f.src / "banners" / "11.svg");
    // A missing banner file is noticed already when the source is read, before any packing.
    EXPECT_FALSE(ReadCatalogSource(f.src, src, error));
    EXPECT_NE(error.find("banner"), std::string::npos) << error;
}

// [SECTION] The committed catalog

const std::filesystem::path kServed = kRoot / "content" / "served";

// All entries of a bundle by name, so that two bundles can be compared whatever their order. A
// bundle that doesn't open gives an empty map, and an unreadable entry gives empty bytes; neither
// throws.
std::map<std::string, std::vector<uint8_t>> Entries(const std::filesystem::path& bundle) {
    std::map<std::string, std::vector<uint8_t>> out;
    auto b = Bundle::Open(bundle);
    if (!b) return out;
    for (const auto& name : b->EntryNames()) out[name] = b->ReadBytes(name).value_or(std::vector<uint8_t>{});
    return out;
}

// Takes its argument by value, so the caller's catalog keeps both fields. They have to be ignored
// when comparing because a bundle packed without a thumbnail differs in size and hash.
json WithoutFileFacts(json catalog) {
    for (auto& m : catalog["models"]) {
        m.erase("md5");
        m.erase("bytes");
    }
    return catalog;
}

TEST(ServedCatalog, IsTheCatalogSourcePacked) {
    CatalogSource src;
    std::string error;
    ASSERT_TRUE(ReadCatalogSource(kRoot / "content" / "catalog", src, error)) << error;
    test::TempDir dir;
    // Without a GL device the fresh bundles carry no thumbnail; all else must match.
    const CatalogResult r = CatalogPacker().Pack(src, dir.Path());
    ASSERT_TRUE(r.ok) << r.error;
    const json committed = ReadJson(kServed / "catalog.json");
    ASSERT_TRUE(committed.is_object()) << "content/served/catalog.json is missing: run ./kubrin pack";
    EXPECT_EQ(WithoutFileFacts(committed), WithoutFileFacts(ReadJson(dir.Path() / "catalog.json")))
        << "content/served/catalog.json is stale: run ./kubrin pack";

    // Collects the files the catalog refers to; the folder scan at the end uses it to find
    // leftovers.
    std::set<std::filesystem::path> named;
    for (const json& m : committed["models"]) {
        const std::string id = m["id"];
        const auto bundle = kServed / m["bundle"].get<std::string>();
        named.insert(bundle);
        named.insert(kServed / m["preview"].get<std::string>());
        ASSERT_TRUE(std::filesystem::exists(bundle)) << id;
        // The hash and size left out of the comparison above are checked here against the
        // committed bundle itself.
        EXPECT_EQ(m["md5"], Md5::OfFile(bundle)) << id;
        EXPECT_EQ(m["bytes"].get<uint64_t>(), std::filesystem::file_size(bundle)) << id;
        // What the game makes of it agrees with what the catalog says.
        const VerifySummary v = VerifyBundle(bundle);
        ASSERT_TRUE(v.ok) << id << ": " << v.error;
        EXPECT_EQ(v.voxels, m["voxels"].get<int>()) << id;
        const auto& tags = m["tags"];
        // Compares two truth values, so it fails both for an animated model without the tag and
        // for a still one that has it.
        EXPECT_EQ(v.animationFrames > 1, std::find(tags.begin(), tags.end(), "Anim") != tags.end()) << id;
        auto shipped = Entries(bundle);
        auto fresh = Entries(dir.Path() / "bundles" / (id + ".bundle"));
        // Must come before shipped["thumb.png"] is used: indexing a map with a missing key would
        // insert an empty entry.
        ASSERT_TRUE(shipped.count("thumb.png")) << id;
        std::ifstream in(kServed / m["preview"].get<std::string>(), std::ios::binary);
        const std::vector<uint8_t> preview((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(preview, shipped["thumb.png"]) << id << ": the preview is not the bundle's thumbnail";
        // The fresh bundle was packed without a renderer and has no such entry, so it would
        // otherwise always differ.
        shipped.erase("thumb.png");
        // The packer's version may move on without the models changing.
        for (auto* entries : {&shipped, &fresh}) {
            json manifest = json::parse((*entries)["manifest.json"], nullptr, false);
            manifest.erase("packer");
            (*entries)["manifest.json"].clear();
            // Both manifests are written out again by the same serialiser, so differences in
            // layout don't count, just those in values.
            const std::string text = manifest.dump();
            (*entries)["manifest.json"].assign(text.begin(), text.end());
        }
        // Compares entry names as well as contents, so an extra or missing entry fails too.
        EXPECT_TRUE(shipped == fresh) << id << ": content/served is stale, run ./kubrin pack";
    }
    for (const json& module : committed["modules"])
        if (module.contains("banner")) {
            const auto banner = kServed / module["banner"].get<std::string>();
            named.insert(banner);
            std::ifstream in(banner, std::ios::binary);
            // Zeroed so that an absent or too short file fails the comparison instead of showing
            // leftover memory.
            char magic[4] = {};
            in.read(magic, 4);
            // A PNG file starts with one non-text byte followed by the letters "PNG", hence the
            // offset of 1.
            EXPECT_EQ(std::string(magic + 1, 3), "PNG") << banner;
        }
    // The other direction: each file found must be named. Paths are compared part by part without
    // being normalised, so a catalog path spelled with "./" would not match.
    for (const char* folder : {"bundles", "previews", "banners"})
        for (const auto& e : std::filesystem::directory_iterator(kServed / folder))
            EXPECT_TRUE(named.count(e.path())) << e.path() << " is not in the catalog";
}

TEST(ServedCatalog, KeepsTheCatalogsRules) {
    const json c = ReadJson(kServed / "catalog.json");
    ASSERT_TRUE(c.is_object());
    // Keyed by id, since parents list their children by id and not by position.
    std::map<std::string, json> modules;
    for (const json& m : c["modules"]) modules[m["moduleId"]] = m;
    int animated = 0, fresh = 0;
    std::set<int> unlocks;
    for (const json& m : c["models"]) {
        const std::string id = m["id"];
        // stoi stops at the dot, so "2001.box" gives 2001.
        const int number = std::stoi(id);
        EXPECT_TRUE(number >= 2001 && number <= 2999) << id;
        EXPECT_GE(m["voxels"].get<int>(), 300) << id;
        EXPECT_LE(m["voxels"].get<int>(), 6000) << id;
        const auto& tags = m["tags"];
        // The comparison adds 0 or 1, so a model counts once however its tags are ordered.
        animated += std::find(tags.begin(), tags.end(), "Anim") != tags.end();
        fresh += std::find(tags.begin(), tags.end(), "New") != tags.end();
        unlocks.insert(m["unLockType"].get<int>());
    }
    const size_t models = c["models"].size();
    EXPECT_GE(models, 40u);
    // Multiplying avoids a rounded-down third: with 40 models, 13 animated ones give 39 and fail,
    // 14 give 42 and pass.
    EXPECT_GE(size_t(animated) * 3, models) << "a third of the models are animated";
    EXPECT_GE(fresh, 1);
    const std::set<int> kinds = {0, 1, 2};
    // Set equality asks for each of the three kinds at least once and for no other value.
    EXPECT_EQ(unlocks, kinds) << "coins, video and free models";

    // The default configuration's modules; the other two alias to them.
    for (const char* id : {"103969", "103967", "104385"}) EXPECT_TRUE(modules.count(id)) << id;
    // Two aliases for each of the three modules above. The comparison below is exact, so adding or
    // dropping an alias in the catalog means changing this table as well.
    const std::map<std::string, std::string> aliases = {{"104057", "103969"}, {"104059", "103967"}, {"104393", "104385"},
                                                        {"100866", "103969"}, {"100869", "103967"}, {"100972", "104385"}};
    const auto servedAliases = c["aliases"].get<std::map<std::string, std::string>>();
    EXPECT_EQ(servedAliases, aliases);
    // Recommend shows its groups (Hot, New, then ordinary rows); each of
    // discover's categories has a banner and models.
    EXPECT_GE(modules["103969"]["childmodules"].size(), 3u);
    // A reference into the map. It stays valid while other modules are looked up in the loop,
    // because inserting into a std::map doesn't move its elements.
    const auto& categories = modules["103967"]["childmodules"];
    EXPECT_GE(categories.size(), 6u);
    for (const json& id : categories) {
        const json& cat = modules[id.get<std::string>()];
        EXPECT_TRUE(cat.contains("banner")) << id;
        EXPECT_GE(cat["contents"].size(), 3u) << id;
    }
    // This module holds models directly, unlike the two parents above, which are checked through
    // their child modules.
    EXPECT_FALSE(modules["104385"]["contents"].empty());
    // Every name the game shows (the home screen's groups, the categories)
    // is there in each of its languages.
    for (const char* parent : {"103969", "103967"})
        for (const json& id : modules[parent]["childmodules"])
            for (const char* code : {"ja", "ko", "pt-BR"})
                EXPECT_TRUE(modules[id.get<std::string>()].value("moduleNames", json::object()).contains(code))
                    << "module " << id << " has no name in " << code;
}

}  // namespace
}  // namespace kubrin::pack
