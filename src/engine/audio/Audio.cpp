/*
 * Mixes playing sounds into one stereo stream and connects that mix to SDL. Play and StopAll leave
 * their requests in a mutex-guarded queue; the device callback runs Mix, which picks them up, sums
 * the voices and drops finished ones. Device and mixer are function-local statics shared by the
 * static Audio functions, with a device id of 0 meaning closed. Volume, mute and voice count cross
 * threads as atomics.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/runtime/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kubrin {

// [SECTION] Mixer

void AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume) {
    if (!clip || clip->Frames() == 0) return;
    std::lock_guard<std::mutex> lock(mPendingLock);
    // A burst beyond the voice budget would be dropped anyway; keep the queue short.
    if (mPending.size() >= kMaxVoices) return;
    mPending.push_back(Voice{std::move(clip), 0, std::clamp(volume, 0.0f, 1.0f)});
}

// Only raises a flag for the playing voices, because mVoices belongs to the audio thread; they
// stop at the next Mix that gets the lock.
void AudioMixer::StopAll() {
    std::lock_guard<std::mutex> lock(mPendingLock);
    mPending.clear();
    mStopAll = true;
}

void AudioMixer::MixVoices(std::vector<Voice>& voices, float* out, size_t frames, float master, bool muted) {
    const size_t count = frames * AudioClip::kChannels;
    std::fill(out, out + count, 0.0f);
    for (Voice& voice : voices) {
        const std::vector<float>& samples = voice.clip->Samples();
        const size_t left = voice.clip->Frames() - std::min(voice.frame, voice.clip->Frames());
        // Near its end a clip fills just part of the buffer: at frame 900 of 1000 with 1024 frames
        // wanted, n is 100 and the rest keeps what the other voices add.
        const size_t n = std::min(left, frames);
        const float gain = voice.volume * master;
        const float* src = samples.data() + voice.frame * AudioClip::kChannels;
        // A muted mix still advances the voices, so unmuting never replays old sounds.
        if (!muted)
            for (size_t i = 0; i < n * AudioClip::kChannels; ++i) out[i] += src[i] * gain;
        voice.frame += n;
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [](const Voice& v) { return v.frame >= v.clip->Frames(); }),
                 voices.end());
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::Mix(float* out, size_t frames) {
    {
        // try_lock: the audio thread never waits on the game thread; new
        // voices simply start with the next buffer.
        std::unique_lock<std::mutex> lock(mPendingLock, std::try_to_lock);
        if (lock.owns_lock()) {
            // Stopping comes before the queue is taken, so a sound played after StopAll but before
            // this buffer still starts.
            if (mStopAll) {
                mVoices.clear();
                mStopAll = false;
            }
            // Voices already playing win: with 14 active and 5 waiting, 2 start and the clear
            // below discards the other 3.
            for (Voice& v : mPending)
                if (mVoices.size() < kMaxVoices) mVoices.push_back(std::move(v));
            mPending.clear();
        }
    }
    MixVoices(mVoices, out, frames, mMaster.load(), mMuted.load());
    mActive.store(mVoices.size());
}

// [SECTION] Device

namespace {

struct Device {
    SDL_AudioDeviceID id = 0;
    bool ownsSubsystem = false;
    std::string driver;
};

Device& TheDevice() {
    static Device device;
    return device;
}

AudioMixer& TheMixer() {
    static AudioMixer mixer;
    return mixer;
}

void SDLCALL Callback(void*, Uint8* stream, int length) {
    TheMixer().Mix(reinterpret_cast<float*>(stream),
                   static_cast<size_t>(length) / (sizeof(float) * AudioClip::kChannels));
}

}  // namespace

bool Audio::Open() {
    Device& device = TheDevice();
    if (device.id != 0) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info("Audio", std::string("no audio (") + SDL_GetError() + "); sounds are silent");
            return false;
        }
        // Remembered so that Close shuts the subsystem down only if it was started here.
        device.ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioClip::kChannels;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from this format to the device's.
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.id == 0) {
        Log::Info("Audio", std::string("no audio device (") + SDL_GetError() + "); sounds are silent");
        if (device.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device.ownsSubsystem = false;
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device.driver = driver ? driver : "";
    // A newly opened SDL device is paused; the callback starts running with this call.
    SDL_PauseAudioDevice(device.id, 0);
    return true;
}

void Audio::Close() {
    Device& device = TheDevice();
    if (device.id != 0) SDL_CloseAudioDevice(device.id);
    device.id = 0;
    device.driver.clear();
    if (device.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device.ownsSubsystem = false;
    // With the device closed no callback runs any more, so this thread may call Mix itself: zero
    // frames write nothing to the null buffer, yet the stop flag is honoured and the voices
    // release their clips.
    TheMixer().StopAll();
    TheMixer().Mix(nullptr, 0);
}

bool Audio::IsOpen() { return TheDevice().id != 0; }
const char* Audio::DriverName() { return TheDevice().driver.c_str(); }

void Audio::Play(std::shared_ptr<const AudioClip> clip, float volume) {
    // Without a device nothing drains the queue, and waiting sounds would burst out together after
    // the next Open.
    if (!IsOpen()) return;
    TheMixer().Play(std::move(clip), volume);
}

void Audio::SetMasterVolume(float volume) { TheMixer().SetMasterVolume(volume); }
void Audio::SetMuted(bool muted) { TheMixer().SetMuted(muted); }
AudioMixer& Audio::Mixer() { return TheMixer(); }

}  // namespace kubrin
