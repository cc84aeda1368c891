/*
 * Turns encoded or raw sound data into clips in the mixer's format. Decode recognises the
 * container; Ogg data goes through DecodeOggVorbis and then FromFloat, while WAV data is unpacked
 * by SDL. Both paths meet in ConvertToMix, where an SDL stream changes sample type and channel
 * count and Resample then changes the rate. Failures return null, or false inside, and fill the
 * error string when the caller passed one.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kubrin {

namespace {

// SDL 2's stream resampler drops the tail of a short sound on flush, so the
// stream only converts format and channels and the rate is changed here.
void Resample(std::vector<float>& samples, int rate) {
    if (rate == Audio::kMixRate || samples.empty()) return;
    const size_t inFrames = samples.size() / AudioClip::kChannels;
    // Rounds to the nearest frame: 441 frames at 44100 Hz become 480 at 48000 Hz.
    const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) * Audio::kMixRate / rate + 0.5);
    std::vector<float> out(outFrames * AudioClip::kChannels);
    const double step = static_cast<double>(rate) / Audio::kMixRate;
    for (size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * step;
        // Linear interpolation between neighbours i and j. From 24000 Hz the step is 0.5, so
        // output frame 3 reads position 1.5, halfway between input frames 1 and 2. Past the last
        // input frame both indices stop there and its value is held.
        const size_t i = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t j = std::min(i + 1, inFrames - 1);
        const float t = static_cast<float>(at - static_cast<double>(i));
        for (int c = 0; c < AudioClip::kChannels; ++c) {
            const float a = samples[i * AudioClip::kChannels + c], b = samples[j * AudioClip::kChannels + c];
            out[f * AudioClip::kChannels + c] = a + (b - a) * t;
        }
    }
    samples = std::move(out);
}

bool ConvertToMix(const void* data, size_t byteCount, SDL_AudioFormat format, int channels, int rate,
                  std::vector<float>& out, std::string* error) {
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                                 AudioClip::kChannels, rate);
    if (!stream) {
        if (error) *error = std::string("unsupported sample format: ") + SDL_GetError();
        return false;
    }
    bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(byteCount)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    // A resampling stream hands its output out in pieces; read until it is dry.
    std::vector<float> chunk(4096);
    while (ok) {
        const int got = SDL_AudioStreamGet(stream, chunk.data(), static_cast<int>(chunk.size() * sizeof(float)));
        if (got <= 0) {
            // Zero means the flushed stream is empty, the normal end; a negative count is an SDL
            // error.
            ok = got == 0;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + got / static_cast<int>(sizeof(float)));
    }
    if (!ok && error) *error = std::string("sample conversion failed: ") + SDL_GetError();
    SDL_FreeAudioStream(stream);
    if (ok) Resample(out, rate);
    return ok;
}

}  // namespace

float AudioClip::Seconds() const { return static_cast<float>(Frames()) / static_cast<float>(Audio::kMixRate); }

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const float* samples, size_t frames,
                                                int channels, int rate, std::string* error) {
    // The bound on channels also keeps the count inside the Uint8 that SDL_NewAudioStream takes.
    if (channels <= 0 || channels > 8 || rate <= 0) {
        if (error) *error = "bad channel count or rate";
        return nullptr;
    }
    std::vector<float> out;
    // No frames give a valid empty clip, which AudioMixer::Play ignores; samples is not read then.
    if (frames > 0 &&
        !ConvertToMix(samples, frames * static_cast<size_t>(channels) * sizeof(float), AUDIO_F32SYS, channels, rate,
                      out, error))
        return nullptr;
    return std::make_shared<AudioClip>(std::move(name), std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<uint8_t>& bytes, std::string name,
                                             std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        std::vector<float> samples;
        int channels = 0, rate = 0;
        if (!DecodeOggVorbis(bytes, samples, channels, rate, error)) return nullptr;
        // A successful DecodeOggVorbis has channels above zero, so the division is defined; 6
        // floats in stereo are 3 frames.
        return FromFloat(std::move(name), samples.data(), samples.size() / static_cast<size_t>(channels), channels,
                         rate, error);
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        if (error) *error = "neither WAV nor Ogg Vorbis";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 hands rw to SDL, which closes it whether or not loading succeeds, so nothing here
    // frees it.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        if (error) *error = std::string("bad WAV: ") + SDL_GetError();
        return nullptr;
    }
    std::vector<float> out;
    const bool ok = length == 0 || ConvertToMix(buffer, length, spec.format, spec.channels, spec.freq, out, error);
    // SDL allocated this buffer and the converted samples are a separate copy, so it is freed
    // before the result is checked, on success and failure alike.
    SDL_FreeWAV(buffer);
    if (!ok) return nullptr;
    return std::make_shared<AudioClip>(std::move(name), std::move(out));
}

}  // namespace kubrin
