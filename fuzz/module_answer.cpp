// Fuzzes the reading of a module answer's "data" into a summary: any text,
// for a module id taken from the input, gives a summary without a crash, and
// every item in it has a positive numeric id free of the package prefix.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "catalog/ResItem.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Log::Capture quiet(true);
    quiet.Clear();
    if (size < 1) return 0;
    const size_t idLength = std::min<size_t>(data[0] % 8, size - 1);
    const std::string moduleId(reinterpret_cast<const char*>(data + 1), idLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + idLength), size - 1 - idLength);
    const ResSummary summary = ResSummary::Parse2ResSummary(text, moduleId);
    KUBRIN_FUZZ_REQUIRE(summary.moduleDic.size() <= summary.modulesInfo.size(), "more modules than infos: %zu",
                        summary.moduleDic.size());
    for (const auto& module : summary.childs)
        for (const auto& item : module->childs) {
            KUBRIN_FUZZ_REQUIRE(item && ResItem::NumericId(item->id) > 0, "item without a positive id: %s",
                                item ? item->id.c_str() : "(null)");
            KUBRIN_FUZZ_REQUIRE(item->id.find(ResItem::ID_PREFIX) == std::string::npos, "prefix left in %s",
                                item->id.c_str());
        }
    ResItem::sItemDic.clear();
    return 0;
}

// The shipped sheet is not read here: no model is a shipped one.
namespace kubrin::detail {
nlohmann::json LoadModelsConfigSheet() { return nlohmann::json::array(); }
}  // namespace kubrin::detail
