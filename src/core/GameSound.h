#pragma once
// GameSound: the game's sound effects by name, behind the sound switch of
// the settings. Clips load from "Music/" on first use and stay loaded; a
// sound asked for again within the same frame plays once (a swipe paints
// many voxels in one step but is heard as one fill).
//
//   GameSound::Play(GameSound::VoxelFill);
#include <functional>

namespace kubrin {

class GameSound {
public:
    enum Id { ButtonTap, VoxelFill, WrongTap, PaletteComplete, ModelComplete, CoinGain, Reward, Count };

    static const char* PathOf(Id id);                // "Music/voxel_fill"
    // True when the sound passed the switch and the once-a-frame rule (it
    // is then played if the audio device is open).
    static bool Play(Id id, float volume = 1.0f);

    // Sees every sound that passes (tests; a visual cue for sound later).
    static std::function<void(Id)>& Played();

    // Buttons wired by SceneUtil play ButtonTap at each tap they take; once at start-up.
    static void PlayOnButtonTaps();
};

}  // namespace kubrin
