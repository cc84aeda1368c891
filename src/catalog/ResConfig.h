#pragma once
// ResConfig: which catalog modules the app shows, stored as JSON text under
// "store_modules" (fields in this order).
//
//   ResConfig config = ResConfig::Load(useFrom);   // the start-up choice, stored when it must be
#include <cstdint>
#include <string>

#include "net/JsonEntity.h"

namespace kubrin {

struct ResConfig : JsonEntity<ResConfig> {
    static constexpr int32_t VERSION = 1;
    static constexpr int32_t TYPE_DEFAULT = 1;
    static constexpr int32_t TYPE_BUYCHANNEL = 2;
    static constexpr int32_t TYPE_TEST_SERVICE = 3;

    int32_t version = VERSION;
    int32_t configType = TYPE_DEFAULT;
    std::string moduleRecommend;
    std::string moduleDiscover;
    std::string moduleUpdate;

    JsonFieldList JsonFields() {
        return {{"version", &version},
                {"configType", &configType},
                {"moduleRecommend", &moduleRecommend},
                {"moduleDiscover", &moduleDiscover},
                {"moduleUpdate", &moduleUpdate}};
    }

    static ResConfig Default();
    static ResConfig BuyChannel();
    static ResConfig TestService();

    // A promotion install (useFrom > 0) takes and stores the promotion
    // configuration; else the stored one, the default (stored) when there is
    // none, and for a stored one of version 0 or less, in memory only, the
    // built-in one its recommend module names (the test service when none).
    static ResConfig Load(int32_t useFrom);
};

}  // namespace kubrin
