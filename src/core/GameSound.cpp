/*
 * Plays short effects by id. Play takes a request through the id check, the sound switch and the
 * once-a-frame rule, then tells the Played hook, and only after that looks at the audio device and
 * the files. Slots keeps the clip, the failure mark and the last frame of each id between calls.
 */
#include "core/GameSound.h"

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Resources.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "player/SwitchSettings.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace {

struct Slot {
    std::shared_ptr<AudioClip> clip;
    bool failed = false;
    int64_t lastFrame = -1;
};

std::array<Slot, GameSound::Count>& Slots() {
    static std::array<Slot, GameSound::Count> slots;
    // Frame numbers restart with a new engine: its first frames must not be
    // taken for the old one's and stay silent.
    static bool tracked = false;
    // The callback clears tracked as well, so the next call registers again for the next engine.
    // Clips and failure marks are kept. Without the reset, a sound last played in frame 40 would
    // be dropped in frame 40 of the new engine.
    if (!tracked) {
        tracked = true;
        Singletons::Register(&slots, [] {
            for (Slot& slot : slots) slot.lastFrame = -1;
            tracked = false;
        });
    }
    return slots;
}

}  // namespace

const char* GameSound::PathOf(Id id) {
    static constexpr const char* paths[Count] = {"Music/button_tap",       "Music/voxel_fill",
                                                 "Music/wrong_tap",        "Music/palette_complete",
                                                 "Music/model_complete",   "Music/coin_gain",
                                                 "Music/reward"};
    return id >= 0 && id < Count ? paths[id] : "";
}

std::function<void(GameSound::Id)>& GameSound::Played() {
    static std::function<void(Id)> played;
    return played;
}

void GameSound::PlayOnButtonTaps() {
    SceneUtil::SetTapSound([] { Play(ButtonTap); });
}

bool GameSound::Play(Id id, float volume) {
    if (id < 0 || id >= Count) return false;
    if (!SwitchSettings::GetSwitchState(SwitchSettings::SOUND)) return false;
    Slot& slot = Slots()[static_cast<size_t>(id)];
    const Engine* engine = Engine::Current();
    // Without an engine there are no frames to compare, so the repeat test is skipped and repeated
    // requests pass.
    const int64_t frame = engine ? engine->GetClock().FrameCount() : -2;
    if (engine && frame == slot.lastFrame) return false;
    slot.lastFrame = frame;
    if (Played()) Played()(id);
    // Nothing to hear without a device: headless runs never read the files.
    if (!Audio::IsOpen() || slot.failed) return true;
    // A failed load still returns true: the result tells that the request passed the rules, not
    // that it was heard.
    if (!slot.clip) {
        try {
            slot.clip = Resources::LoadAudioClip(PathOf(id));
        } catch (const std::exception& e) {
            slot.failed = true;   // said once; the game goes on silently
            Log::Warning("GameSound", e.what());
            return true;
        }
    }
    Audio::Play(slot.clip, volume);
    return true;
}

}  // namespace kubrin
