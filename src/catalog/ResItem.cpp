/*
 * Turns catalog JSON, from the server or from the shipped sheet, into shared item and module
 * records. ResItem::CreateFromJson records items by id in sItemDic, so modules naming the same
 * model share one object. Parse2ResSummary builds the module lists on top of it, and
 * ResLocalConfigReader tells which models are shipped and so where their bundles live. Missing or
 * mistyped fields become empty text, zero or a null value, so a faulty entry does not stop the
 * rest from being read.
 */
#include "catalog/ResItem.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"

namespace kubrin {

using nlohmann::json;

namespace detail {
// The rows of the sheet "models_config" (ResLocalConfigSheet.cpp), kept
// apart so the records and their parser need no resource loader.
json LoadModelsConfigSheet();
}  // namespace detail

std::map<std::string, std::shared_ptr<ResItem>, std::less<>> ResItem::sItemDic;

namespace {

// Integers are accepted as text because the results serve as lookup keys: a moduleId sent as
// 103970 or as "103970" gives the same key.
std::string TextOf(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

// Text must be a number from end to end: "12" gives 12, "12a" gives 0. A value outside 32 bits,
// such as 3000000000, gives 0 and is not cut down.
int32_t IntOf(const json& object, const char* key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        return v < INT32_MIN || v > INT32_MAX ? 0 : int32_t(v);
    }
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        int32_t v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() ? v : 0;
    }
    return 0;
}

// A missing member yields a reference to one static null, so lookups can be chained without checks
// between them. Otherwise the reference points into `object`, which must outlive it.
const json& Member(const json& object, const char* key) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::string_view NumberPart(std::string_view id) { return id.substr(0, id.find('.')); }

void KeepItemsUntilReset() {
    Singletons::Register(&ResItem::sItemDic, [] { ResItem::sItemDic.clear(); });
}

// A null or incomplete module still gives a record, with empty texts and no items, so the result
// is never null. Contents that make no valid item are left out.
std::shared_ptr<ResModuleData> BuildModule(const json& module) {
    auto data = std::make_shared<ResModuleData>();
    data->id = TextOf(module, "moduleId");
    data->name = TextOf(module, "moduleName");
    const json& contents = Member(module, "contents");
    if (contents.is_array())
        for (const json& content : contents)
            if (auto item = ResItem::CreateFromJson(Member(content, "contentInfo"))) data->childs.push_back(item);
    return data;
}

}  // namespace

// [SECTION] ResItem

std::string ResItem::StripPrefix(std::string_view pkgname) {
    std::string id(pkgname);
    const std::string_view prefix = ID_PREFIX;
    // The search resumes at the cut itself, so a second prefix directly behind the first is
    // removed too.
    for (size_t at = id.find(prefix); at != std::string::npos; at = id.find(prefix, at)) id.erase(at, prefix.size());
    return id;
}

// Reads the part before the first dot: "2001.fox" gives 2001, while "2001x.fox" and a number too
// large for 32 bits give 0. A minus sign is read, which is why callers test for <= 0.
int32_t ResItem::NumericId(std::string_view id) {
    const std::string_view number = NumberPart(id);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return 0;
    return value;
}

std::shared_ptr<ResItem> ResItem::CreateFromJson(const json& entry) {
    if (!entry.is_object()) return nullptr;
    const std::string id = StripPrefix(TextOf(entry, "pkgname"));
    // A recorded item is returned as it is, without taking new values from `entry`. One marked
    // isLocalTemp is built anew as a separate object, so holders of the old one keep the old
    // values.
    if (auto it = sItemDic.find(id); it != sItemDic.end() && !it->second->isLocalTemp) return it->second;
    if (NumericId(id) <= 0) return nullptr;

    auto item = std::make_shared<ResItem>();
    item->id = id;
    const bool local = ResLocalConfigReader::Instance().IsLocalItem(id);
    item->mSourceType = local ? TYPE_SOURCE_LOCAL : TYPE_SOURCE_NET;
    item->previewUrl = TextOf(entry, "preview");
    item->mapid = TextOf(entry, "mapid");
    item->price = TextOf(entry, "price");
    if (item->price == "Free") item->price = "Coming";
    item->downloadUrl = TextOf(entry, "downurl");
    // The expected MD5 arrives in the field "versionName"; BundleUtils::DownloadModelBundle
    // compares the saved file with it.
    item->md5Str = TextOf(entry, "versionName");
    item->unlockType = IntOf(entry, "unLockType");
    const json& config = Member(entry, "contentConfigInfo");
    item->collectCount = IntOf(config, "collectionCount");
    item->collectState = IntOf(config, "collectionStatus");
    const json& tags = Member(config, "tagList");
    if (tags.is_array()) {
        for (const json& tag : tags) {
            const std::string name = TextOf(tag, "name");
            if (name == "Anim") item->hasAnim = true;
            if (name == "New") item->isNew = true;
        }
    }
    if (local) item->hasAnim = true;
    // An item without a mapid is provisional: the next entry with the same id, perhaps the
    // server's, replaces it in sItemDic.
    item->isLocalTemp = item->mapid.empty();
    sItemDic[id] = item;
    KeepItemsUntilReset();
    return item;
}

// An item made here has just its id and source type and is not recorded, so it cannot stand in for
// the full one CreateFromJson builds later.
std::shared_ptr<ResItem> ResItem::CreateByIDStr(std::string_view idText) {
    if (auto it = sItemDic.find(idText); it != sItemDic.end()) return it->second;
    const std::string id = StripPrefix(idText);
    if (NumericId(id) <= 0) return nullptr;
    auto item = std::make_shared<ResItem>();
    item->id = id;
    item->mSourceType = ResLocalConfigReader::Instance().IsLocalItem(id) ? TYPE_SOURCE_LOCAL : TYPE_SOURCE_NET;
    return item;
}

// [SECTION] ResSummary

ResSummary ResSummary::Parse2ResSummary(std::string_view dataText, const std::string& moduleId) {
    ResSummary summary;
    const json data = json::parse(dataText, nullptr, false);
    if (!data.is_object()) return summary;
    // The data is one object keyed by module id, with parents and children side by side. For
    // "103967", its "childmodules" may name "103970", whose contents are then read from
    // data["103970"].
    const json& module = Member(data, moduleId.c_str());
    const json& children = Member(module, "childmodules");
    if (!children.is_array() || children.empty()) {
        // A module without children becomes the sole entry of childs; moduleDic and modulesInfo
        // stay empty.
        if (module.is_object()) summary.childs.push_back(BuildModule(module));
        return summary;
    }
    for (const json& child : children) {
        auto info = std::make_shared<ResModuleInfo>();
        info->id = TextOf(child, "moduleId");
        info->name = TextOf(child, "moduleName");
        info->previewUrl = TextOf(Member(child, "bannerInfo"), "banner");
        auto childData = BuildModule(Member(data, info->id.c_str()));
        // The module's own answer may lack its id; the child list names it.
        if (childData->id.empty()) childData->id = info->id;
        // When an id is listed twice, the dictionary keeps the last record while both lists keep
        // both.
        summary.moduleDic[info->id] = childData;
        summary.childs.push_back(childData);
        summary.modulesInfo.push_back(info);
    }
    return summary;
}

std::vector<std::shared_ptr<ThumbBean>> ResSummary::ThumbBeans() const {
    // Module banners come first, then the items of each module in order. An item found in two
    // modules appears twice.
    std::vector<std::shared_ptr<ThumbBean>> beans(modulesInfo.begin(), modulesInfo.end());
    for (const auto& module : childs) beans.insert(beans.end(), module->childs.begin(), module->childs.end());
    return beans;
}

// [SECTION] ResLocalConfigReader

namespace {
std::unique_ptr<ResLocalConfigReader> sLocalReader;
}

// The reference holds until Reset or a singleton reset; the next call after that reads the sheet
// again.
ResLocalConfigReader& ResLocalConfigReader::Instance() {
    if (!sLocalReader) {
        sLocalReader.reset(new ResLocalConfigReader());
        Singletons::Register(&sLocalReader, [] { sLocalReader.reset(); });
    }
    return *sLocalReader;
}

void ResLocalConfigReader::Reset() { sLocalReader.reset(); }

ResLocalConfigReader::ResLocalConfigReader() {
    auto rows = std::make_shared<json>(json::array());
    // A sheet that fails to load leaves the rows an empty array, so no model counts as shipped and
    // the catalog goes on without them.
    try {
        *rows = detail::LoadModelsConfigSheet();
    } catch (const std::exception& e) {
        Log::Warning("ResLocalConfigReader", std::string("no shipped models: ") + e.what());
    }
    // Ids are taken straight from the rows. CreateFromJson would call Instance() while
    // sLocalReader is still unset, and so start constructing another reader.
    for (const json& row : *rows) mLocalIds.emplace_back(NumberPart(ResItem::StripPrefix(TextOf(row, "pkgname"))));
    mRows = std::move(rows);
}

// Numbers alone are compared, so with "2001.fox" shipped "2001.wolf" is local too. Rows without a
// number are skipped, or they would match an id that has none.
bool ResLocalConfigReader::IsLocalItem(std::string_view id) const {
    const std::string_view number = NumberPart(id);
    for (const auto& local : mLocalIds)
        if (!local.empty() && local == number) return true;
    return false;
}

std::shared_ptr<ResModuleData> ResLocalConfigReader::LocalModuleData() const {
    auto module = std::make_shared<ResModuleData>();
    module->id = "0";
    module->name = "BEGINNER";
    // Items go through CreateFromJson, so they are shared with sItemDic, and a row whose model is
    // already recorded in full yields that record.
    for (const json& row : *mRows)
        if (auto item = ResItem::CreateFromJson(row)) module->childs.push_back(item);
    return module;
}

}  // namespace kubrin
