#pragma once
// SwitchSettings: the on/off switches of the settings screen as stored, for
// every part that must honour them (the colouring core's long-press
// vibration, sounds) without holding the settings screen. The screen's
// SettingSwitch script reads and writes through here.
//
//   if (SwitchSettings::GetSwitchState(SwitchSettings::VIBRATIONAL)) AppUtils::Vibrate();
//
// A switch is a bool under "key_setting_switch_prefix" + its number
// ("key_setting_switch_prefix0" for vibration); one never stored is on.
#include <cstdint>
#include <string>

namespace kubrin {

class SwitchSettings {
public:
    enum TYPE : int32_t { VIBRATIONAL = 0, SOUND = 1, DATA_PERMISSION = 2, GAME_NEWS = 5 };
    static constexpr const char* KEY_SETTING_SWITCH_PREFIX = "key_setting_switch_prefix";

    static std::string GetSwitchDataKey(TYPE type);
    static bool GetSwitchState(TYPE type);                  // default true
    static bool GetSwitchState(TYPE type, bool defaultState);
    static void SetSwitchState(TYPE type, bool on);         // stored at once
};

}  // namespace kubrin
