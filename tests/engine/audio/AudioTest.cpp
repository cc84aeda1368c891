// The mixer's sum on plain buffers, decoding, loading by path, and the
// device when there is none to be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Resources.h"

namespace kubrin {
namespace {

std::shared_ptr<AudioClip> Constant(float value, size_t frames) {
    return std::make_shared<AudioClip>("c", std::vector<float>(frames * AudioClip::kChannels, value));
}

// Builds a 44-byte header followed by 16-bit PCM. Integers are copied in host byte order, so the
// result is valid WAV only on a little-endian machine.
std::vector<uint8_t> Wav16Mono(int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the data. 2400
    // samples give 4800 data bytes and a size of 4836.
    put("RIFF", 4); u32(36 + data); put("WAVE", 4);
    put("fmt ", 4); u32(16); u16(1); u16(1); u32(static_cast<uint32_t>(rate)); u32(static_cast<uint32_t>(rate * 2));
    // Two bytes per frame, 16 bits per sample; the byte rate above is rate * 2 for the same
    // reason.
    u16(2); u16(16);
    put("data", 4); u32(data); put(samples.data(), data);
    return out;
}

TEST(AudioMixer, SumsVoicesWithinRange) {
    struct Case { float a, b, volumeA, master, expected; };
    // The master volume has to apply before clipping: (0.8 + 0.8) * 0.25 = 0.4, whereas clipping
    // the sum first would give 0.25. The per-voice row is 0.8 * 0.5 + 0.2 = 0.6.
    const Case cases[] = {
        {0.3f, 0.4f, 1.0f, 1.0f, 0.7f},
        {0.8f, 0.8f, 1.0f, 1.0f, 1.0f},      // clipped, not wrapped
        {-0.9f, -0.9f, 1.0f, 1.0f, -1.0f},
        {0.8f, 0.2f, 0.5f, 1.0f, 0.6f},      // per-voice volume
        {0.8f, 0.8f, 1.0f, 0.25f, 0.4f},     // master volume
    };
    for (const Case& c : cases) {
        std::vector<AudioMixer::Voice> voices{{Constant(c.a, 64), 0, c.volumeA}, {Constant(c.b, 64), 0, 1.0f}};
        // Prefilled with 9 so that a mix which adds to the old contents, or leaves samples
        // unwritten, shows up.
        std::vector<float> out(32 * AudioClip::kChannels, 9.0f);
        AudioMixer::MixVoices(voices, out.data(), 32, c.master, false);
        for (float s : out) ASSERT_NEAR(s, c.expected, 1e-6f) << c.a << " + " << c.b;
        // Both clips have 64 frames and only 32 are mixed, so neither voice may be dropped yet.
        EXPECT_EQ(voices.size(), 2u);
    }
}

TEST(AudioMixer, ShortVoiceEndsAndIsDropped) {
    std::vector<AudioMixer::Voice> voices{{Constant(0.5f, 10), 0, 1.0f}, {Constant(0.25f, 100), 0, 1.0f}};
    std::vector<float> out(20 * AudioClip::kChannels);
    AudioMixer::MixVoices(voices, out.data(), 20, 1.0f, false);
    // Frame 9 is the last one with both voices, 0.5 + 0.25; from frame 10 only the longer clip
    // sounds. The factor 2 turns a frame into the index of its first channel.
    EXPECT_FLOAT_EQ(out[9 * 2], 0.75f);
    EXPECT_FLOAT_EQ(out[10 * 2], 0.25f);
    ASSERT_EQ(voices.size(), 1u);
    // The surviving voice keeps its position, so the next mix continues at frame 20.
    EXPECT_EQ(voices[0].frame, 20u);
}

TEST(AudioMixer, MuteGivesSilenceAndStillAdvances) {
    AudioMixer mixer;
    mixer.SetMuted(true);
    mixer.Play(Constant(0.9f, 40), 1.0f);
    std::vector<float> out(32 * AudioClip::kChannels, 1.0f);
    mixer.Mix(out.data(), 32);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    // 32 of the 40 frames were used up in silence, so the voice is still active with 8 to go.
    EXPECT_EQ(mixer.ActiveVoices(), 1u);
    mixer.SetMuted(false);
    mixer.Mix(out.data(), 32);
    EXPECT_FLOAT_EQ(out[0], 0.9f);          // the 8 frames left, not the clip from its start
    EXPECT_EQ(out[8 * 2], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
}

TEST(AudioMixer, VoiceBudgetHolds) {
    AudioMixer mixer;
    // More plays than the budget allows, each longer than the 8 frames mixed, so only the cap can
    // lower the count.
    for (int i = 0; i < 40; ++i) mixer.Play(Constant(0.01f, 100), 1.0f);
    std::vector<float> out(8 * AudioClip::kChannels);
    mixer.Mix(out.data(), 8);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kMaxVoices);
}

TEST(AudioClip, WavIsResampledToTheMixFormat) {
    // 16384 / 32768 = 0.5, the level expected after decoding.
    std::vector<int16_t> samples(2400, 16384);   // 0.1 s at 24 kHz, half scale
    std::string error;
    auto clip = AudioClip::Decode(Wav16Mono(24000, samples), "w", &error);
    ASSERT_TRUE(clip) << error;
    // 0.1 s at the 48 kHz mix rate is 4800 frames; the margin of 64 allows for the resampler's
    // edges.
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 4800.0, 64.0);
    // The middle of the clip is away from those edges. Checking this sample and the next shows the
    // mono input reaching both channels.
    const size_t mid = clip->Frames() / 2 * AudioClip::kChannels;
    EXPECT_NEAR(clip->Samples()[mid], 0.5f, 0.01f);
    EXPECT_NEAR(clip->Samples()[mid + 1], 0.5f, 0.01f);
}

TEST(AudioClip, BadBytesAreRefused) {
    // No bytes, an unknown format, an Ogg tag with no valid page, and a RIFF/WAVE header without
    // chunks.
    const std::vector<std::vector<uint8_t>> inputs{
        {}, {'a', 'b', 'c'}, {'O', 'g', 'g', 'S', 0, 0, 0, 0}, {'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V', 'E'}};
    for (const auto& bytes : inputs) {
        std::string error;
        EXPECT_FALSE(AudioClip::Decode(bytes, "bad", &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(AudioResources, LoadsBySoundPathOnly) {
    // The random suffix keeps parallel runs out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("kubrin-snd-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "Music");
    // Already at the mix rate, so the frame count can be compared exactly.
    const auto wav = Wav16Mono(48000, std::vector<int16_t>(480, 1000));
    std::ofstream(root / "Music/tap.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                   static_cast<std::streamsize>(wav.size()));
    // A file of that name exists but isn't a sound, so the lookup must report it as not found.
    std::ofstream(root / "Music/notes.json") << "{}";
    // This one has a sound extension, so it is found and the failure comes from decoding instead.
    std::ofstream(root / "Music/broken.ogg") << "OggS not really";
    Resources::SetSource(std::make_shared<FolderResourceSource>(root));
    auto clip = Resources::LoadAudioClip("Music/tap");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 480u);
    EXPECT_THROW(Resources::LoadAudioClip("Music/notes"), ResourceNotFound);
    EXPECT_THROW(Resources::LoadAudioClip("Music/missing"), ResourceNotFound);
    EXPECT_THROW(Resources::LoadAudioClip("Music/broken"), std::runtime_error);
    // The source is global state: it is put back before the folder behind it is removed, and later
    // tests don't inherit it.
    Resources::Reset();
    std::filesystem::remove_all(root);
}

TEST(AudioResources, ShippedSoundsLoadShortAndUnclipped) {
    Resources::SetSource(std::make_shared<FolderResourceSource>(KUBRIN_SOURCE_DATA_DIR));
    for (const char* name : {"button_tap", "voxel_fill", "wrong_tap", "palette_complete", "model_complete",
                             "coin_gain", "reward"}) {
        auto clip = Resources::LoadAudioClip(std::string("Music/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->Frames(), 0u) << name;
        EXPECT_LT(clip->Seconds(), 2.0f) << name;
        float peak = 0.0f;
        // Samples of all channels are scanned, and fabs lets negative swings count too.
        for (float v : clip->Samples()) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.6f) << name;    // soft: well below full scale
    }
    Resources::Reset();
}

// Headless machines have no sound card: opening must fail or succeed quietly
// and every call afterwards must return at once.
TEST(AudioDevice, NoDeviceLeavesTheGameRunning) {
    for (const char* driver : {"dummy", "none-such-driver"}) {
        // Set before opening, because SDL reads the variable when it starts its audio subsystem.
        setenv("SDL_AUDIODRIVER", driver, 1);
        const bool open = Audio::Open();
        // Only the unknown driver has a fixed outcome; the dummy one may open or not, and the
        // calls below must work either way.
        if (std::strcmp(driver, "none-such-driver") == 0) {
            EXPECT_FALSE(open);
        }
        EXPECT_EQ(Audio::IsOpen(), open);
        Audio::Play(Constant(0.5f, 4800), 0.5f);
        Audio::SetMuted(true);
        Audio::SetMuted(false);
        Audio::Close();
        EXPECT_FALSE(Audio::IsOpen());
        Audio::Play(Constant(0.5f, 10));     // closed: a no-op
    }
    // The environment belongs to the whole process, so the forced driver would otherwise carry
    // over into later tests.
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kubrin
