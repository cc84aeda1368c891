// Items from catalog entries, module answers into summaries, the shipped
// models and the stored module configuration.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CatalogFixture.h"
#include "catalog/ResConfig.h"
#include "catalog/ResItem.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin::test {
namespace {

using nlohmann::json;

// Entries are built as JSON in the shape of the server's answers and given to the parsers without
// any network. ResItem keeps parsed items in a static dictionary, and several tests use the same
// ids, so what one test parses must not reach the next.
class CatalogRecordsTest : public CatalogTest {
protected:
    void TearDown() override {
        // The first server entry for an id wins, so a leftover 2001.fox would make the next test's
        // entry for that id have no effect.
        ResItem::sItemDic.clear();
        CatalogTest::TearDown();
    }
    // A complete catalog entry, with defaults for what most tests do not vary. An empty mapid
    // makes the item a local temporary. The numbers in price and mapid are strings, while the
    // unlock type and the collection fields are real numbers.
    static json Entry(const std::string& pkgname, const std::string& mapid = "7", const std::string& price = "300") {
        return {{"pkgname", pkgname},
                {"preview", "http://h/p/" + pkgname + ".png"},
                {"price", price},
                {"downurl", "http://h/b/" + pkgname},
                {"mapid", mapid},
                {"unLockType", 1},
                {"versionName", "0123456789abcdef0123456789abcdef"},
                {"contentConfigInfo",
                 {{"collectionCount", 12}, {"collectionStatus", 1}, {"tagList", {{{"name", "New"}}, {{"name", "Anim"}}}}}}};
    }
};

TEST_F(CatalogRecordsTest, AnEntryBecomesAnItemOnlyWithAPositiveNumericId) {
    struct Case {
        const char* pkgname;
        const char* id;   // nullptr: no item
    };
    // After the prefixes are removed the id must start with a number above zero. So 0.zero,
    // -4.minus and a bare fox give no item, while 2003 without any name is enough.
    const Case cases[] = {
        {"com.tessarine.2001.fox", "2001.fox"},
        {"2002.owl", "2002.owl"},                       // no prefix: kept as it is
        {"com.tessarine.com.tessarine.2003", "2003"},   // every prefix goes
        {"com.tessarine.0.zero", nullptr},
        {"com.tessarine.-4.minus", nullptr},
        {"com.tessarine.fox", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pkgname);
        auto item = ResItem::CreateFromJson(Entry(c.pkgname));
        if (!c.id) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->id, c.id);
        // The dictionary key is the shortened id, not the package name from the entry.
        EXPECT_EQ(ResItem::sItemDic.at(c.id), item);
    }
    // An entry that is not an object gives null instead of throwing.
    EXPECT_EQ(ResItem::CreateFromJson(json::array()), nullptr);
}

TEST_F(CatalogRecordsTest, TheFieldsComeFromTheEntry) {
    auto item = ResItem::CreateFromJson(Entry("com.tessarine.2001.fox"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mSourceType, ThumbBean::TYPE_SOURCE_NET);
    EXPECT_EQ(item->ThumbUrl(), "http://h/p/com.tessarine.2001.fox.png");
    EXPECT_EQ(item->downloadUrl, "http://h/b/com.tessarine.2001.fox");
    EXPECT_EQ(item->mapid, "7");
    EXPECT_EQ(item->price, "300");
    EXPECT_EQ(item->unlockType, 1);
    // The bundle's MD5 travels in the entry's versionName field.
    EXPECT_EQ(item->md5Str, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(item->collectCount, 12);
    EXPECT_EQ(item->collectState, 1);
    // Both flags come from the names in tagList, Anim and New.
    EXPECT_TRUE(item->hasAnim);
    EXPECT_TRUE(item->isNew);
    EXPECT_FALSE(item->isLocalTemp);

    // The price text Free is turned into Coming; a number such as 300 passes through unchanged.
    EXPECT_EQ(ResItem::CreateFromJson(Entry("2004.lion", "8", "Free"))->price, "Coming");
    // Only the package name is present: missing tags count as false, and a missing mapid marks the
    // item as a local temporary just as an empty one does.
    json bare = {{"pkgname", "2005.panda"}};
    auto plain = ResItem::CreateFromJson(bare);
    EXPECT_FALSE(plain->hasAnim);
    EXPECT_FALSE(plain->isNew);
    EXPECT_TRUE(plain->isLocalTemp) << "no mapid";
}

TEST_F(CatalogRecordsTest, TheFirstServerEntryFixesTheItemAndReplacesALocalTemporary) {
    auto temporary = ResItem::CreateFromJson(Entry("2001.fox", "", "0"));
    ASSERT_TRUE(temporary->isLocalTemp);
    auto first = ResItem::CreateFromJson(Entry("com.tessarine.2001.fox", "7", "300"));
    // The temporary is still held here, so the new item cannot reuse its address.
    EXPECT_NE(first, temporary) << "a temporary is replaced";
    auto later = ResItem::CreateFromJson(Entry("com.tessarine.2001.fox", "7", "999"));
    // The same object comes back and the new price 999 is ignored, so pointers handed out earlier
    // stay current.
    EXPECT_EQ(later, first);
    EXPECT_EQ(later->price, "300") << "later answers do not change it";

    EXPECT_EQ(ResItem::CreateByIDStr("2001.fox"), first);
    // An id that is not in the dictionary still gives an item, with its prefix removed, but only
    // for the caller. An id without a number gives null.
    auto loose = ResItem::CreateByIDStr("com.tessarine.2050.yak");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->id, "2050.yak");
    EXPECT_EQ(ResItem::sItemDic.count("2050.yak"), 0u) << "not stored";
    EXPECT_EQ(ResItem::CreateByIDStr("yak"), nullptr);
}

TEST_F(CatalogRecordsTest, ShippedModelsAreLocalAndAnimated) {
    ResLocalConfigReader& reader = ResLocalConfigReader::Instance();
    EXPECT_TRUE(reader.IsLocalItem("1001.cat"));
    // The number alone is enough to recognise a shipped model.
    EXPECT_TRUE(reader.IsLocalItem("1001"));
    EXPECT_FALSE(reader.IsLocalItem("2001.fox"));
    auto module = reader.LocalModuleData();
    EXPECT_EQ(module->id, "0");
    EXPECT_EQ(module->name, "BEGINNER");
    // Without this an empty module would skip the loop and pass with nothing checked.
    ASSERT_FALSE(module->childs.empty());
    for (const auto& item : module->childs) {
        SCOPED_TRACE(item->id);
        EXPECT_EQ(item->mSourceType, ThumbBean::TYPE_SOURCE_LOCAL);
        EXPECT_TRUE(item->hasAnim);
        EXPECT_TRUE(item->isLocalTemp);
    }
}

// [SECTION] Module answers

json Contents(std::initializer_list<const char*> ids) {
    // Starts as an array, so an empty list of ids would give [] and not null. The prefix is added
    // to each id, so the parser has to remove it again.
    json contents = json::array();
    for (const char* id : ids)
        contents.push_back({{"contentInfo", {{"pkgname", std::string("com.tessarine.") + id}, {"mapid", "1"}}}});
    return contents;
}

TEST_F(CatalogRecordsTest, AModuleWithChildModulesGivesOneModuleAndInfoPerChild) {
    // The answer is flat: the requested module only lists its children, and each child's contents
    // stand beside it under the child's own id. The parser has to join the two by module id.
    const json data = {
        {"103967",
         {{"moduleId", "103967"},
          {"moduleName", "Discover"},
          {"childmodules",
           {{{"moduleId", "103970"}, {"moduleName", "Animals"}, {"bannerInfo", {{"banner", "http://h/a.png"}}}},
            {{"moduleId", "103971"}, {"moduleName", "Food"}}}}}},
        {"103970", {{"moduleId", "103970"}, {"moduleName", "Animals"}, {"contents", Contents({"2001.fox", "0.bad", "2002.owl"})}}},
        {"103971", {{"moduleId", "103971"}, {"moduleName", "Food"}, {"contents", Contents({"2010.pie"})}}},
    };
    ResSummary summary = ResSummary::Parse2ResSummary(data.dump(), "103967");
    ASSERT_EQ(summary.modulesInfo.size(), 2u);
    // modulesInfo is filled from the childmodules list, banner included, while childs holds the
    // modules with their items.
    EXPECT_EQ(summary.modulesInfo[0]->id, "103970");
    EXPECT_EQ(summary.modulesInfo[0]->name, "Animals");
    EXPECT_EQ(summary.modulesInfo[0]->previewUrl, "http://h/a.png");
    ASSERT_EQ(summary.childs.size(), 2u);
    ASSERT_EQ(summary.childs[0]->childs.size(), 2u) << "the entry without a positive id is skipped";
    // 0.bad leaves no gap, so the owl moves up to index 1.
    EXPECT_EQ(summary.childs[0]->childs[1]->id, "2002.owl");
    EXPECT_EQ(summary.moduleDic.at("103971"), summary.childs[1]);

    std::vector<std::string> order;
    for (const auto& bean : summary.ThumbBeans()) order.push_back(bean->id);
    // The module banners come first, then the items module by module, in the order of the answer.
    EXPECT_EQ(order, (std::vector<std::string>{"103970", "103971", "2001.fox", "2002.owl", "2010.pie"}));
}

TEST_F(CatalogRecordsTest, AModuleWithoutChildModulesIsItsOwnOnlyModule) {
    // A null stands for leaving the key out and an empty array for sending it empty; both must be
    // read as having no child modules.
    for (const json& children : {json(), json::array()}) {
        json module = {{"moduleId", "104385"}, {"moduleName", "Update"}, {"contents", Contents({"2003.elephant"})}};
        if (!children.is_null()) module["childmodules"] = children;
        ResSummary summary = ResSummary::Parse2ResSummary(json{{"104385", module}}.dump(), "104385");
        EXPECT_FALSE(summary.IsEmpty());
        EXPECT_TRUE(summary.modulesInfo.empty());
        EXPECT_TRUE(summary.moduleDic.empty());
        // The requested module takes the place of a child and keeps its own contents, while the
        // lists about child modules stay empty.
        ASSERT_EQ(summary.childs.size(), 1u);
        EXPECT_EQ(summary.childs[0]->id, "104385");
        ASSERT_EQ(summary.childs[0]->childs.size(), 1u);
    }
    // Text that is no JSON, and valid JSON without the requested module, both give an empty
    // summary instead of an exception.
    EXPECT_TRUE(ResSummary::Parse2ResSummary("not json", "1").IsEmpty());
    EXPECT_TRUE(ResSummary::Parse2ResSummary(R"({"2": {}})", "1").IsEmpty());
}

// [SECTION] The stored module set

TEST_F(CatalogRecordsTest, TheModuleConfigurationAtStart) {
    struct Case {
        const char* name;
        const char* stored;   // nullptr: absent
        int32_t useFrom;
        const char* recommend;
        bool storedAfter;     // the store holds the configuration used
    };
    // A useFrom of 1 selects the promotion ids even over a stored configuration. Stored version 1
    // is used as it stands. Version 0 is kept only with the default or promotion id; any other,
    // such as 555, is replaced by 100866, the id TestService uses, and the store is left alone.
    const Case cases[] = {
        {"first start", nullptr, 0, "103969", true},
        {"promotion install", R"({"version":1,"configType":1,"moduleRecommend":"103969"})", 1, "104057", true},
        {"stored version 1", R"({"version":1,"configType":3,"moduleRecommend":"x1","moduleDiscover":"x2","moduleUpdate":"x3"})", 0, "x1", true},
        {"version 0, default ids", R"({"version":0,"moduleRecommend":"103969"})", 0, "103969", false},
        {"version 0, promotion ids", R"({"version":0,"moduleRecommend":"104057"})", 0, "104057", false},
        {"version 0, other ids", R"({"version":0,"moduleRecommend":"555"})", 0, "100866", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData& data = GameData::GetInstance();
        // GameData is one shared object, so the row before has to be cleared for absent to mean
        // absent.
        data.DeleteKey(KeyDef::CFG_STORE_MODULES);
        if (c.stored) data.SetString(KeyDef::CFG_STORE_MODULES, c.stored);
        ResConfig config = ResConfig::Load(c.useFrom);
        EXPECT_EQ(config.moduleRecommend, c.recommend);
        const std::string after = data.GetString(KeyDef::CFG_STORE_MODULES);
        if (c.storedAfter) {
            // This compares text, so for the stored version 1 row ToString must reproduce the key
            // order and the spacing exactly.
            EXPECT_EQ(after, config.ToString());
        } else {
            EXPECT_EQ(after, c.stored) << "replaced in memory only";
        }
    }
    EXPECT_EQ(ResConfig::TestService().ToString(),
              R"({"version":1,"configType":3,"moduleRecommend":"100866","moduleDiscover":"100869","moduleUpdate":"100972"})");
}

}  // namespace
}  // namespace kubrin::test
