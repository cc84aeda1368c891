#pragma once
// AchievementData: the player's lifetime counters, kept in the store under
// "achievement" as one compact JSON object with the members in this order:
//
//   {"gainCoins":0,"watchedVideo":0,"voxelCount":0,"unlockModelCount":0,"consumeCoins":0,
//    "finishModelCount":0,"openFreeChestCount":0,"openGoldChestCount":0,"shareModelCount":0}
//
// Reading: a missing member reads 0. Text that is not such an object (bad
// JSON, a member that is not a 32-bit integer) is "unreadable": FromJson then
// answers false and salvages every member it can still find as
// "name": integer, so a cut-off text keeps the counters before the cut.
#include <cstdint>
#include <string>
#include <string_view>

namespace kubrin {

class AchievementData {
public:
    int32_t gainCoins = 0;            // coins ever gained through AddCoins
    int32_t watchedVideo = 0;         // rewarded videos watched to the end
    int32_t voxelCount = 0;           // voxels filled
    int32_t unlockModelCount = 0;     // reserved
    int32_t consumeCoins = 0;         // reserved
    int32_t finishModelCount = 0;     // reserved
    int32_t openFreeChestCount = 0;
    int32_t openGoldChestCount = 0;
    int32_t shareModelCount = 0;

    std::string ToJson() const;
    // True when the text is readable; `out` holds what could be read either way.
    static bool FromJson(std::string_view text, AchievementData& out);

    bool operator==(const AchievementData&) const = default;
};

}  // namespace kubrin
