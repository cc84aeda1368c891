/*
 * Supplies compile-time strings for building resource paths; it reads nothing and keeps no state.
 * The directory constants end in a slash so that a name can be appended directly. ResourceManager
 * joins SHEET_DIR or ANIM_DIR with a name in this way, then looks for EXCEL_KEY inside a sheet.
 */
#pragma once
// Resource path roots and the names of the shipped data sheets.
namespace kubrin {

struct ResourceDef {
    // LoadSheet adds no separator of its own, so "levels_Sheet1" becomes
    // "Excel2Json/levels_Sheet1" only because of the slash here.
    static constexpr const char* SHEET_DIR = "Excel2Json/";
    static constexpr const char* EXCEL_KEY = "excel";
    static constexpr const char* ANIM_DIR = "Animation/";
    static constexpr const char* FONT_DIR = "Font/";
    static constexpr const char* DIALOGS = "Dialogs/";
    static constexpr const char* GENERAL_DIALOG = "UIRes/GeneralDialog/";
    static constexpr const char* COMMON_DIR = "UIRes/Common/";
    static constexpr const char* RECOMMEND_DIR = "UIRes/Recommend/";
    static constexpr const char* LOCALIZATION_DIR = "UIRes/Localization/";
    static constexpr const char* ACHIEVEMENT_DIR = "UIRes/Lucky/";
    static constexpr const char* DAILY_LOGIN_DIR = "UIRes/Dialogs/DailyLogin/";
    static constexpr const char* SHOP_DIR = "UIRes/Shop/";

    static constexpr const char* LEVEL_CONFIG_SHEET = "levels_Sheet1";
    static constexpr const char* MODELS_LOCAL_CONFIG_SHEET = "models_config";
    static constexpr const char* ACHIEVEMENTS_CONFIG_SHEET = "achievements_Sheet1";
    static constexpr const char* ACHIEVEMENTS_CONFIG_ENGLISH = "achievements_English";
    static constexpr const char* ACHIEVEMENTS_CONFIG_JAPANESE = "achievements_Japanese";
    static constexpr const char* ACHIEVEMENTS_CONFIG_KOREAN = "achievements_Korean";
    static constexpr const char* ACHIEVEMENTS_CONFIG_PORTUGUESE = "achievements_Portuguese";
    static constexpr const char* LOCALIZATION_ENGLISH = "localization_English";
    static constexpr const char* LOCALIZATION_JAPANESE = "localization_Japanese";
    static constexpr const char* LOCALIZATION_KOREAN = "localization_Korean";
    static constexpr const char* LOCALIZATION_PORTUGUESE = "localization_Portuguese";
    // Has a slash of its own: ResourceManager::LoadSheet would keep it as a subdirectory, while
    // GetFiles would turn it into "Lucky_ChestConfig".
    static constexpr const char* LUCKY_CHEST_CONFIG = "Lucky/ChestConfig";
};

}  // namespace kubrin
