#pragma once
// AudioClip: a sound decoded once into the mixer's own format (interleaved
// float stereo at Audio::kMixRate), so the audio thread only adds samples.
//
//   auto clip = AudioClip::Decode(bytes, "Music/fill.ogg", &error);  // nullptr on a bad file
//   Audio::Play(clip, 0.8f);
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

class AudioClip {
public:
    static constexpr int kChannels = 2;

    AudioClip(std::string name, std::vector<float> samples)
        : mName(std::move(name)), mSamples(std::move(samples)) {}

    const std::string& Name() const { return mName; }
    const std::vector<float>& Samples() const { return mSamples; }       // L R L R ...
    size_t Frames() const { return mSamples.size() / kChannels; }
    float Seconds() const;

    // WAV (any format SDL reads) or Ogg Vorbis, told apart by their magic bytes.
    static std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string name,
                                             std::string* error);
    // Interleaved float samples at any rate and channel count into the mix format.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, const float* samples, size_t frames,
                                                int channels, int rate, std::string* error);

private:
    std::string mName;
    std::vector<float> mSamples;
};

// Kept in its own file so vorbisfile's headers stay there.
bool DecodeOggVorbis(const std::vector<uint8_t>& bytes, std::vector<float>& samples, int& channels,
                     int& rate, std::string* error);

}  // namespace kubrin
