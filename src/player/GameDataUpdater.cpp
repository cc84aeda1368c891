/*
 * Lifts a stored data version of 0 or 1 to the current one, leaving higher versions alone.
 */
#include "player/GameDataUpdater.h"

#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin {

void GameDataUpdater::CheckGameDataVersionUpdate() {
    GameData& data = GameData::GetInstance();
    if (data.GetInt(KeyDef::GD_VERSION, 0) <= 1) data.SetInt(KeyDef::GD_VERSION, KeyDef::GD_CURRENT_VERSION);
}

}  // namespace kubrin
