/*
 * Holds three built-in sets of module ids and chooses the one the app starts with. Load checks the
 * promotion case first, so it overwrites a stored choice; a missing or outdated store is settled
 * after that.
 */
#include "catalog/ResConfig.h"

#include "engine/runtime/Log.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin {

namespace {
ResConfig Make(int32_t type, const char* recommend, const char* discover, const char* update) {
    ResConfig c;
    c.configType = type;
    c.moduleRecommend = recommend;
    c.moduleDiscover = discover;
    c.moduleUpdate = update;
    return c;
}
}  // namespace

ResConfig ResConfig::Default() { return Make(TYPE_DEFAULT, "103969", "103967", "104385"); }
ResConfig ResConfig::BuyChannel() { return Make(TYPE_BUYCHANNEL, "104057", "104059", "104393"); }
ResConfig ResConfig::TestService() { return Make(TYPE_TEST_SERVICE, "100866", "100869", "100972"); }

ResConfig ResConfig::Load(int32_t useFrom) {
    GameData& data = GameData::GetInstance();
    if (useFrom > 0) {
        ResConfig config = BuyChannel();
        data.SetString(KeyDef::CFG_STORE_MODULES, config.ToString());
        return config;
    }
    if (!data.HasKey(KeyDef::CFG_STORE_MODULES)) {
        ResConfig config = Default();
        data.SetString(KeyDef::CFG_STORE_MODULES, config.ToString());
        return config;
    }
    std::optional<ResConfig> stored = FromJson(data.GetString(KeyDef::CFG_STORE_MODULES));
    if (!stored) {
        // Unreadable text is treated as a configuration of no version.
        Log::Warning("ResConfig", "stored store_modules does not read; using the built-in modules");
        stored = ResConfig();
        // A fresh ResConfig carries VERSION, which is 1, and would be returned below with empty
        // module ids. Version 0 sends it on to the built-in sets.
        stored->version = 0;
    }
    if (stored->version > 0) return *stored;
    // For example, a stored version 0 with recommend module "104057" gives BuyChannel(). An empty
    // id matches neither test and ends in TestService().
    if (stored->moduleRecommend == Default().moduleRecommend) return Default();
    if (stored->moduleRecommend == BuyChannel().moduleRecommend) return BuyChannel();
    return TestService();
}

}  // namespace kubrin
