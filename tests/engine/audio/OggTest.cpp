// Ogg Vorbis through the clip decoder: a tone encoded here with libvorbisenc
// comes back at the mix rate with its length and loudness.
#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace kubrin {
namespace {

// Builds a complete one-channel Ogg Vorbis stream in memory: three header packets, then the audio
// packets, then whatever the encoder releases once it is told the input has ended. A setup failure
// is reported with EXPECT because gtest's ASSERT macros need a function that returns void.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& mono, int rate) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, 1, rate, 0.4f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op, header, comments, code;
    // og points into buffers owned by os, which later stream calls may reuse, so header and body
    // are copied out before the next page is requested.
    auto page = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    // A Vorbis stream must open with these three packets in this order. The flush after them
    // closes the page early, so audio starts on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &og) != 0) page();
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) page();
            }
        }
    };
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(mono.size()));
    std::copy(mono.begin(), mono.end(), buffer[0]);
    vorbis_analysis_wrote(&vd, static_cast<int>(mono.size()));
    drain();
    // Writing zero samples marks the end of input. The second drain then collects the blocks the
    // encoder was holding back while it waited for more samples; without it the tail of the tone
    // would be missing.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) page();
    // vd refers to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

TEST(AudioClipOgg, ToneDecodesAtTheMixRate) {
    const int rate = 22050;
    std::vector<float> tone(static_cast<size_t>(rate / 5));   // 0.2 s of 440 Hz at half scale
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / static_cast<float>(rate));
    std::string error;
    auto clip = AudioClip::Decode(EncodeOgg(tone, rate), "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->Seconds(), 0.2f, 0.01f);
    float peak = 0.0f;
    for (float v : clip->Samples()) peak = std::max(peak, std::fabs(v));
    // Vorbis is lossy, so a peak from 0.42 to 0.58 passes.
    EXPECT_NEAR(peak, 0.5f, 0.08f);

    // Cut short, the stream is refused or decodes to less; it never reads past its end.
    std::vector<uint8_t> bytes = EncodeOgg(tone, rate);
    bytes.resize(bytes.size() / 2);
    auto cut = AudioClip::Decode(bytes, "cut", &error);
    if (cut) {
        EXPECT_LT(cut->Frames(), clip->Frames());
    }
}

}  // namespace
}  // namespace kubrin
