/*
 * Decodes a whole Ogg Vorbis stream from memory into interleaved floats. vorbisfile pulls its
 * input through stdio-like callbacks over a MemoryReader, a cursor into the caller's bytes. The
 * samples keep the stream's own rate and channel count, which are returned for the caller to
 * convert.
 */
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace kubrin {

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t ReadFn(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    // Hands out whole items only: with 10 bytes left and size 4 it copies 2 items and advances by
    // 8 bytes. The subtraction cannot wrap, since the cursor stays at or below the size.
    const size_t items = std::min(count, (r->bytes->size() - r->at) / size);
    std::memcpy(ptr, r->bytes->data() + r->at, items * size);
    r->at += items * size;
    return items;
}

int SeekFn(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->at);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(r->bytes->size());
    const ogg_int64_t to = base + offset;
    // A seek to exactly the end is allowed, and vorbisfile uses it to find the length; a target
    // outside the data leaves the cursor where it was.
    if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
    r->at = static_cast<size_t>(to);
    return 0;
}

long TellFn(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

}  // namespace

bool DecodeOggVorbis(const std::vector<uint8_t>& bytes, std::vector<float>& samples, int& channels,
                     int& rate, std::string* error) {
    MemoryReader reader{&bytes, 0};
    // No close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{ReadFn, SeekFn, nullptr, TellFn};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        if (error) *error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    channels = info ? info->channels : 0;
    rate = info ? static_cast<int>(info->rate) : 0;
    if (channels <= 0 || rate <= 0) {
        ov_clear(&file);
        if (error) *error = "Ogg Vorbis stream without channels or rate";
        return false;
    }
    samples.clear();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames < 0) {
            ov_clear(&file);
            if (error) *error = "damaged Ogg Vorbis data";
            return false;
        }
        // vorbisfile returns one array per channel; the loops weave them into frame order, L R L R
        // for stereo.
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][f]);
    }
    ov_clear(&file);
    return true;
}

}  // namespace kubrin
