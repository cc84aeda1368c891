#pragma once
// KeyDef: every settings-store key of the game, letter for letter (the
// misspelt "unlcok" keys are stored so), the enumerations whose member names
// complete the prefix keys, and the field names of the configuration sheets.
//
//   KeyDef::Key(KeyDef::GD_LUCKY_LAST_CHEST_OPEN_RECORD_TIME_PREFIX, CHEST_TYPE::FREE_CHEST)
//       -> "last_chest_open_record_time_prefix_FREE_CHEST"
//   KeyDef::Key(KeyDef::GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_TIME_PREFIX, ACHIEVEMENTS_TYPE::DAILY_LOGIN)
//       -> "last_collect_achievement_time_prefixDAILY_LOGIN"   (only the chest prefix ends in "_")
//
// Kinds (see GameData): int, bool (int 1/0), long (decimal text), string,
// time stamp (long of DateTime::ToBinary), date text (DateTime::ToString).
#include <cstdint>
#include <string>

namespace kubrin {

enum class CHEST_TYPE : int32_t { FREE_CHEST = 0, GOLD_CHEST = 1 };

enum class ACHIEVEMENTS_TYPE : int32_t {
    DAILY_LOGIN = 0,
    OPEN_FREE_CHEST = 1,
    OPEN_GOLD_CHEST = 2,
    WATCH_REWARD_VIDEO = 3,
    SHARE_MODEL = 4,
    FILL_VOXEL = 5,
};

// The member's name ("FREE_CHEST", "FILL_VOXEL"); a value outside the
// enumeration gives its number as text, as an enumeration's text form does.
std::string ToString(CHEST_TYPE type);
std::string ToString(ACHIEVEMENTS_TYPE type);

struct KeyDef {
    // [SECTION] Store keys                                                    kind, default
    static constexpr const char* GD_INITED = "inited";                                         // int 0
    static constexpr const char* GD_VERSION = "version";                                       // int 0
    static constexpr const char* GD_COINS = "coins";                                           // int 1500
    static constexpr const char* GD_ACHIEVEMENT = "achievement";                               // string (JSON), absent
    static constexpr const char* GD_HAPPY_HOUR = "happy_hour";                                 // time stamp, absent
    static constexpr const char* GD_HAPPY_HOUR_ACTIVE_COUNT = "happy_hour_active_count";       // int 0
    static constexpr const char* GD_HAPPY_HOUR_GUIDE_FINISH = "happy_hour_guide_finish";       // bool false
    static constexpr const char* GD_UNLOCK_BY_VIDEO_COUNT = "unlcok_by_video_count";           // int 0
    static constexpr const char* GD_LAST_UNLOCK_BY_VIDEO_TIME = "last_unlcok_by_video_time";   // time stamp, absent
    static constexpr const char* GD_LUCKY_LAST_CHEST_OPEN_RECORD_TIME_PREFIX = "last_chest_open_record_time_prefix_";  // long 0, + CHEST_TYPE
    static constexpr const char* GD_LUCKY_LAST_OPEN_CHEST_CACHE = "last_open_chest_cache";     // int 0
    static constexpr const char* GD_GOLD_CHEST_FIRST_OPEN = "gold_chest_first_open";           // int 0
    static constexpr const char* GD_LUCKY_LAST_CAN_FREECHEST_OPEN_NOW = "last_can_freechest_open_now";          // int 1
    static constexpr const char* GD_LUCKY_IS_GOLD_CHEST_RESET_VOXEL_COUNT = "is_gold_chest_reset_voxel_count";  // int 0
    static constexpr const char* GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_TIME_PREFIX = "last_collect_achievement_time_prefix";    // date text "1900-1-1", + ACHIEVEMENTS_TYPE
    static constexpr const char* GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_INDEX_PREFIX = "last_collect_achievement_index_prefix";  // int -1
    static constexpr const char* GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_FINISH_PREFIX = "last_collect_achievement_finish_prefix";  // int 0
    static constexpr const char* GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_VALUE_CACHE_PREFIX = "last_collect_achievement_value_cache_prefix";    // long 0
    static constexpr const char* GD_LUCKY_LAST_COLLECT_ACHIEVEMENT_VALUE_TARGET_PREFIX = "last_collect_achievement_value_target_prefix";  // int 0
    static constexpr const char* GD_SHOP_WATCH_VIDEO_COUNT = "shop_watch_video_count";         // int 0
    static constexpr const char* GD_SHOP_WATCH_VIDEO_LAST_TIME = "shop_watch_video_last_time"; // date text "1900-1-1"
    static constexpr const char* GD_BEGINNER_GUIDE_FINISH = "beginner_guide_finish";           // bool false
    static constexpr const char* GD_VOXEL_GAME_COUNT = "voxel_game_count";                     // int 0
    static constexpr const char* GD_HINT_FREE_CONSUMED_COUNT = "hint_free_consumed_count";     // int 0, may be negative
    static constexpr const char* GD_RATE_FINISH = "rate_finish";                               // int 0
    static constexpr const char* GD_RATE_SHOW_COUNT = "rate_show_count";                       // int 0
    static constexpr const char* GD_RATE_FIRST_SHOW = "rate_should_first_show";                // int 0
    static constexpr const char* GD_RATE_LAST_SHOW_TIME = "rate_last_show_time";               // int 0 (day hash)
    static constexpr const char* GD_GDPR_IS_EU_COUNTRY = "gdpr_is_eu_country";                 // int 0
    static constexpr const char* GD_GDPR_IS_USER_AGREE = "gdpr_is_user_agree";                 // int 0
    static constexpr const char* GD_FOLLOW_US_FIRST_CLICK = "follow_us_first_click";           // bool false
    static constexpr const char* GD_LAST_MODEL_UPDATE_DATE = "last_model_update_date";         // time stamp, absent
    static constexpr const char* GD_LAST_SHOW_VERSION_UPDATE_DATE = "last_version_update_date";            // time stamp, absent
    static constexpr const char* GD_LAST_SHOW_INFO_FLOW_GUIDE_DATE = "last_show_info_flow_guide_date";     // time stamp, absent
    static constexpr const char* GD_RED_DOT_GAME_NEWS = "red_dot_game_news";                   // time stamp, absent
    static constexpr const char* GD_INFO_FLOW_REWARD = "info_flow_reward";                     // bool false
    static constexpr const char* GD_LAST_VERSION_UPDATE_REWARD = "last_version_update_reward"; // string, absent
    static constexpr const char* GD_DAILY_LOGIN_DRAW_CARD_LAST_DATE = "daily_login_draw_card_last_date";  // date text "1900-1-1"
    static constexpr const char* GD_LOCALIZATION_LOCAL_LANGUAGE = "localization_local_language";          // string, the device default

    // The default of every date-text key.
    static constexpr const char* DEFAULT_DATE_TEXT = "1900-1-1";

    // [SECTION] Constants
    static constexpr int32_t GD_INIT_COINS = 1500;
    static constexpr int32_t GD_CURRENT_VERSION = 2;
    static constexpr int32_t GD_HINT_FREE_COUNT = 3;

    // [SECTION] Field names of the configuration sheets (not store keys)
    static constexpr const char* CFG_ACHIEVEMENT_ID = "id";
    static constexpr const char* CFG_ACHIEVEMENT_TYPE = "type";
    static constexpr const char* CFG_ACHIEVEMENT_ICON_SPRITES = "icon_sprites";
    static constexpr const char* CFG_ACHIEVEMENT_TITLE = "title";
    static constexpr const char* CFG_ACHIEVEMENT_SUBTITLE = "subtitle";
    static constexpr const char* CFG_ACHIEVEMENT_TARGET_VALUE = "target_value";
    static constexpr const char* CFG_ACHIEVEMENT_REWARD_TYPE = "reward_type";
    static constexpr const char* CFG_ACHIEVEMENT_REWARD_VALUE = "reward_value";
    static constexpr const char* CFG_LOCALIZATION_KEY = "key";
    static constexpr const char* CFG_LOCALIZATION_TEXT = "text";
    static constexpr const char* CFG_LOCALIZATION_TEXT_SIZE = "text_size";
    static constexpr const char* CFG_LOCALIZATION_TEXT_FONT = "text_font";
    static constexpr const char* CFG_LOCALIZATION_SPRITE = "sprite";
    static constexpr const char* CFG_STORE_MODULES = "store_modules";

    // [SECTION] Prefix keys: the prefix directly followed by the member's name.
    static std::string Key(const char* prefix, CHEST_TYPE type) { return prefix + ToString(type); }
    static std::string Key(const char* prefix, ACHIEVEMENTS_TYPE type) { return prefix + ToString(type); }
};

}  // namespace kubrin
