#pragma once
// Install-attribution tracker events, sent through AppUtils::UACTrackEvent
// and AppUtils::UACTrackEventTotalCount.
namespace kubrin {

struct UacConstants {
    static constexpr const char* VOXEL_VIDEO_START = "voxel_video_start";        // a rewarded video finished
    static constexpr const char* VOXEL_BOX = "voxel_box";                        // with the 101 event of that name
    static constexpr const char* VOXEL_LOCATE = "voxel_locate";                  // with the 101 event of that name
    static constexpr const char* VOXEL_MISSION = "voxel_mission";                // with the 101 event of that name
    static constexpr const char* VOXEL_DOUBLE_REWARD = "voxel_double_reward";    // with "voxel_double_click"
    static constexpr const char* VOXEL_COLOR_FINISH = "voxel_color_finish";      // a model is completed, together with:
    static constexpr const char* VOXEL_COLOR_TFINISH5 = "voxel_color_Tfinish5";  //   UACTrackEventTotalCount(.., 5)
    static constexpr const char* VOXEL_COLOR_DFINISH2 = "voxel_color_Dfinish2";  //   UACTrackEvent(.., 2)

    static constexpr int COLOR_TFINISH5_COUNT = 5;
    static constexpr int COLOR_DFINISH2_COUNT = 2;
};

}  // namespace kubrin
