#pragma once
// Audio: the sound output. One SDL audio device fed by AudioMixer on SDL's
// audio thread. Without a device (headless runs, CI, a machine with no
// sound) every call is a quiet no-op, so the game never waits on audio.
//
//   Audio::Open();                          // once at start; false without a device
//   Audio::Play(clip, 0.7f);                // any thread that owns the game loop
//   Audio::SetMasterVolume(0.5f); Audio::SetMuted(true);
//   Audio::Close();                         // at exit
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kubrin {

class AudioClip;

// Mixes up to kMaxVoices clips at once. Play() and the settings are called
// from the game thread; Mix() runs on the audio thread. New voices wait in a
// short queue under a mutex held only to move them; the voices themselves
// belong to the audio thread alone.
class AudioMixer {
public:
    static constexpr size_t kMaxVoices = 16;

    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        size_t frame = 0;
        float volume = 1.0f;
    };

    void Play(std::shared_ptr<const AudioClip> clip, float volume);
    void SetMasterVolume(float volume) { mMaster.store(volume < 0.0f ? 0.0f : volume); }
    float MasterVolume() const { return mMaster.load(); }
    void SetMuted(bool muted) { mMuted.store(muted); }
    bool Muted() const { return mMuted.load(); }
    void StopAll();

    // Fills frames of interleaved stereo float; called by the audio thread.
    void Mix(float* out, size_t frames);
    size_t ActiveVoices() const { return mActive.load(); }

    // The sum itself, on plain buffers: each voice's samples times its
    // volume, times master, clamped to [-1, 1]; finished voices are dropped.
    static void MixVoices(std::vector<Voice>& voices, float* out, size_t frames, float master, bool muted);

private:
    std::mutex mPendingLock;
    std::vector<Voice> mPending;
    bool mStopAll = false;
    std::vector<Voice> mVoices;               // audio thread only
    std::atomic<float> mMaster{1.0f};
    std::atomic<bool> mMuted{false};
    std::atomic<size_t> mActive{0};
};

class Audio {
public:
    static constexpr int kMixRate = 48000;

    static bool Open();                      // true when a device plays
    static void Close();
    static bool IsOpen();
    static const char* DriverName();         // "" when closed

    static void Play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f);
    static void SetMasterVolume(float volume);
    static void SetMuted(bool muted);
    static AudioMixer& Mixer();
};

}  // namespace kubrin
