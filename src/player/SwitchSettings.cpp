/*
 * Keeps each switch as a GameData bool, with no copy in memory. The key ends in the type's number,
 * so renumbering a TYPE member would detach it from its saved state.
 */
#include "player/SwitchSettings.h"

#include "player/GameData.h"

namespace kubrin {

std::string SwitchSettings::GetSwitchDataKey(TYPE type) {
    return KEY_SETTING_SWITCH_PREFIX + std::to_string(int32_t(type));
}

bool SwitchSettings::GetSwitchState(TYPE type) { return GetSwitchState(type, true); }

bool SwitchSettings::GetSwitchState(TYPE type, bool defaultState) {
    return GameData::GetInstance().GetBool(GetSwitchDataKey(type), defaultState);
}

void SwitchSettings::SetSwitchState(TYPE type, bool on) { GameData::GetInstance().SetBool(GetSwitchDataKey(type), on); }

}  // namespace kubrin
