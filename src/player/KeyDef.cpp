/*
 * Turns chest and achievement types into the names that KeyDef::Key appends to a prefix. The
 * returned texts become part of stored keys, so changing one would leave values saved under the
 * former key unread.
 */
#include "player/KeyDef.h"

namespace kubrin {

std::string ToString(CHEST_TYPE type) {
    switch (type) {
        case CHEST_TYPE::FREE_CHEST: return "FREE_CHEST";
        case CHEST_TYPE::GOLD_CHEST: return "GOLD_CHEST";
    }
    return std::to_string(int32_t(type));
}

std::string ToString(ACHIEVEMENTS_TYPE type) {
    switch (type) {
        case ACHIEVEMENTS_TYPE::DAILY_LOGIN: return "DAILY_LOGIN";
        case ACHIEVEMENTS_TYPE::OPEN_FREE_CHEST: return "OPEN_FREE_CHEST";
        case ACHIEVEMENTS_TYPE::OPEN_GOLD_CHEST: return "OPEN_GOLD_CHEST";
        case ACHIEVEMENTS_TYPE::WATCH_REWARD_VIDEO: return "WATCH_REWARD_VIDEO";
        case ACHIEVEMENTS_TYPE::SHARE_MODEL: return "SHARE_MODEL";
        case ACHIEVEMENTS_TYPE::FILL_VOXEL: return "FILL_VOXEL";
    }
    return std::to_string(int32_t(type));
}

}  // namespace kubrin
