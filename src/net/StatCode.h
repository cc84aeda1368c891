#pragma once
// The statistics vocabulary: event codes of the 101 and 103 records sent
// through AppUtils::Upload101 / Upload103.
//
// 101 record: code, object, entrance, tab, success. Object is empty and
// success true unless a caller says otherwise.
// 103 record: code, object (empty), tab (integer), entrance.
#include <cstdint>

namespace kubrin {

struct StatCode {
    // [SECTION] 101 records: models
    static constexpr const char* VOXEL_GAME_OPEN = "voxel_game_open";            // entrance: tile entrance (ENTRANCE_*), tab: numeric model id
    static constexpr const char* VOXEL_MODEL_DOWNLOAD = "voxel_model_download";  // entrance: record id, tab: "1" success / "0" failure
    static constexpr const char* VOXEL_FAVORITE = "voxel_favorite";              // tab: record id
    static constexpr const char* VOXEL_MODEL_GET = "voxel_model_get";            // entrance: "1" coins, "3" video, "5" guide; tab: numeric model id
    static constexpr const char* VOXEL_COLOR_START = "voxel_color_start";        // tab: model id
    static constexpr const char* VOXEL_COLOR_FINISH = "voxel_color_finish";      // tab: model id
    static constexpr const char* VOXEL_HAPPY_SHOW = "voxel_happy_show";          // tab: model id
    static constexpr const char* VOXEL_HAPPY_START = "voxel_happy_start";        // entrance: "1" free/guide, "2" video, "3" coins; tab: model id
    static constexpr const char* VOXEL_LOCATE = "voxel_locate";                  // tab: model id (a hint is used)
    static constexpr const char* VOXEL_CONTINUE = "voxel_continue";              // entrance: tile entrance, tab: record id
    static constexpr const char* VOXEL_REPLAY = "voxel_replay";                  // entrance: tile entrance, tab: record id

    // [SECTION] 101 records: rewards
    static constexpr const char* VOXEL_MISSION = "voxel_mission";                // tab: achievement type
    static constexpr const char* VOXEL_BOX = "voxel_box";                        // tab: "1" free chest, "2" gold chest
    static constexpr const char* VOXEL_DAILY_SHOW = "voxel_daily_show";          // tab: "0"
    static constexpr const char* VOXEL_DOUBLE_SHOW = "voxel_double_show";        // entrance: "1" lucky gold chest, "2" daily login, "3" update reward; tab "0"
    static constexpr const char* VOXEL_DOUBLE_CLICK = "voxel_double_click";      // as VOXEL_DOUBLE_SHOW

    // [SECTION] 101 records: sharing
    static constexpr const char* VOXEL_SAVE = "voxel_save";                      // entrance "2", tab: model id
    static constexpr const char* VOXEL_SAVE_INS = "voxel_save_ins";
    static constexpr const char* VOXEL_SAVE_FB = "voxel_save_fb";
    static constexpr const char* VOXEL_SAVE_OTHER = "voxel_save_other";

    // [SECTION] 101 records: notices, settings and dialogs
    static constexpr const char* VOXEL_NEWS_SHOW = "voxel_news_show";                    // entrance and tab empty
    static constexpr const char* VOXEL_UPDATE_PROMPT_SHOW = "voxel_update_prompt_show";  // tab "0"
    static constexpr const char* VOXEL_UPDATE_PROMPT_GP = "voxel_update_prompt_gp";      // tab "0"
    static constexpr const char* VOXEL_UPDATE_INFO_SHOW = "voxel_update_info_show";      // tab "0"
    static constexpr const char* VOXEL_UPDATE_INFO_CLICK = "voxel_update_info_click";    // tab "0"
    static constexpr const char* VOXEL_UPDATE_CHECK = "voxel_update_check";              // tab "0"
    static constexpr const char* VOXEL_NONENETWORK = "voxel_nonenetwork";                // tab "0"
    static constexpr const char* VOXEL_EXIT = "voxel_exit";                              // tab "1" quit, "0" stay
    static constexpr const char* VOXEL_COIN = "voxel_coin";                              // object: coin balance; tab "0"
    static constexpr const char* VOXEL_RATE = "voxel_rate";                              // tab "0"
    static constexpr const char* VOXEL_HOWTOCOLOR = "voxel_howtocolor";                  // tab "0"
    static constexpr const char* VOXEL_RATE_SHOW = "voxel_rate_show";                    // tab "1" love it, "0" not really
    static constexpr const char* VOXEL_STAR_SHOW = "voxel_star_show";                    // tab "1" sure, "0" later
    static constexpr const char* VOXEL_SHOP_SHOW = "voxel_shop_show";                    // entrance "1" coins menu / title bar, "2" navigation bar; tab "0"

    // [SECTION] 103 records (object empty)
    static constexpr const char* AD_FULL_TRIGGER = "ad_full_trigger";                    // tab 0, entrance: full-screen entrance number
    static constexpr const char* VIDEO_TRIGGER_SHOW = "video_trigger_show";              // tab 0, entrance: rewarded-video entrance number
    static constexpr const char* VOXEL_FEEDNEWS_CLICK = "voxel_feednews_click";          // tab 0
    static constexpr const char* VOXEL_FEEDSETTING_SWITCH = "voxel_feedsetting_switch";  // tab 1 on, 2 off
    static constexpr const char* VOXEL_FEEDGAMENEWS_SHOW = "voxel_feedgamenews_show";    // tab 0
    static constexpr const char* VOXEL_FEEDGAMENEWS_CLOSE = "voxel_feedgamenews_close";  // tab 0
    static constexpr const char* VOXEL_FEEDREWARD_SHOW = "voxel_feedreward_show";        // tab 0: show, cancel and back alike

    // [SECTION] Entrances of VOXEL_MODEL_GET: how a model was unlocked
    static constexpr int32_t VOXEL_MODEL_GET_ENTRANCE_BUY = 1;        // coins
    static constexpr int32_t VOXEL_MODEL_GET_ENTRANCE_VIDEO = 3;      // a rewarded video
    static constexpr int32_t VOXEL_MODEL_GET_ENTRANCE_BEGINNER = 5;   // the beginner guide's choice

    // [SECTION] Entrances of a model tile (VOXEL_GAME_OPEN, VOXEL_CONTINUE, VOXEL_REPLAY)
    static constexpr const char* ENTRANCE_RECOMMEND = "1";
    static constexpr const char* ENTRANCE_DISCOVER = "2";
    static constexpr const char* ENTRANCE_MY_WORKS = "3";
    static constexpr const char* ENTRANCE_BEGINNER_GUIDE = "4";
};

}  // namespace kubrin
