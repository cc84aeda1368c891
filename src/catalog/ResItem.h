#pragma once
// The catalog's records: items (colourable models), modules (titled lists of
// items), module infos (categories with a banner) and a module answer's
// summary.
//
//   std::shared_ptr<ResItem> item = ResItem::CreateFromJson(entry);   // null: no positive numeric id
//   ResSummary summary = ResSummary::Parse2ResSummary(dataText, "103969");
//
// Items are shared for the whole process in ResItem::sItemDic: the first
// server entry for an id fixes that item (later answers return the same
// object, so a favourite set on it shows everywhere); a shipped model's
// entry (no "mapid") is a temporary that a server entry replaces.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kubrin {

class ThumbBean {
public:
    static constexpr int32_t TYPE_SOURCE_NET = 1;     // downloaded
    static constexpr int32_t TYPE_SOURCE_LOCAL = 2;   // shipped with the app
    virtual ~ThumbBean() = default;
    const std::string& ThumbUrl() const { return previewUrl; }

    int32_t mSourceType = TYPE_SOURCE_NET;
    std::string id;
    std::string previewUrl;
};

class ResItem : public ThumbBean {
public:
    static constexpr const char* ID_PREFIX = "com.tessarine.";
    static constexpr int32_t UNLOCK_BY_COINS = 0;
    static constexpr int32_t UNLOCK_BY_VIDEO = 1;

    std::string mapid;
    std::string price;
    std::string downloadUrl;
    int32_t collectCount = 0;
    int32_t collectState = 0;
    std::string md5Str;
    int32_t unlockType = 0;
    bool hasAnim = false;
    bool isNew = false;
    bool isLocalTemp = false;

    // An item entry (a JSON object) to the shared item; null when its id has
    // no positive number before the first ".".
    static std::shared_ptr<ResItem> CreateFromJson(const nlohmann::json& entry);
    // The shared item of an id, else a new unshared one with only the id and
    // source type; null for an id without a positive number.
    static std::shared_ptr<ResItem> CreateByIDStr(std::string_view id);

    // Every "com.tessarine." removed.
    static std::string StripPrefix(std::string_view pkgname);
    // The decimal number before the first "."; 0 when there is none.
    static int32_t NumericId(std::string_view id);

    static std::map<std::string, std::shared_ptr<ResItem>, std::less<>> sItemDic;
};

struct ResModuleData {
    std::string id;
    std::string name;
    std::vector<std::shared_ptr<ResItem>> childs;
};

class ResModuleInfo : public ThumbBean {
public:
    std::string name;   // id and the banner address (previewUrl) are the bean's
};

struct ResSummary {
    std::map<std::string, std::shared_ptr<ResModuleData>> moduleDic;
    std::vector<std::shared_ptr<ResModuleInfo>> modulesInfo;
    std::vector<std::shared_ptr<ResModuleData>> childs;

    bool IsEmpty() const { return moduleDic.empty() && modulesInfo.empty() && childs.empty(); }
    // The module answer's "data" (JSON text) for module `moduleId`; text that
    // does not read gives an empty summary.
    static ResSummary Parse2ResSummary(std::string_view dataText, const std::string& moduleId);
    // Every module info, then every item of every module, in order.
    std::vector<std::shared_ptr<ThumbBean>> ThumbBeans() const;
};

// The shipped models: the rows of the sheet "models_config".
class ResLocalConfigReader {
public:
    static ResLocalConfigReader& Instance();
    bool IsLocalItem(std::string_view id) const;
    // A new module "0" "BEGINNER" with an item for each row.
    std::shared_ptr<ResModuleData> LocalModuleData() const;
    // Tests: read the sheet again.
    static void Reset();

private:
    ResLocalConfigReader();
    std::vector<std::string> mLocalIds;   // each row's number part
    std::shared_ptr<const nlohmann::json> mRows;
};

}  // namespace kubrin
