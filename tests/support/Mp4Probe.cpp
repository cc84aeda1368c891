/*
 * Reads a video file through FFmpeg, notes its container and stream facts, then decodes the chosen
 * video stream to count packets and frames and to measure the first frame's brightness at top and
 * bottom. A failure sets the error text and keeps the facts gathered so far.
 */
#include "support/Mp4Probe.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kubrin::test {

namespace {

int MeanLuma(const AVFrame* f, int fromRow, int toRow) {
    int64_t sum = 0, n = 0;
    // Rows are linesize bytes apart, which may exceed the width because of padding. An empty range
    // gives -1, which no real mean can be.
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < f->width; ++x, ++n) sum += f->data[0][size_t(y) * size_t(f->linesize[0]) + size_t(x)];
    return n == 0 ? -1 : int(sum / n);
}

}  // namespace

Mp4Facts ProbeMp4(const std::filesystem::path& path) {
    Mp4Facts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        facts.error = "cannot open " + path.string();
        return facts;
    }
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Works from any later exit, since FFmpeg's free functions accept pointers that are still
    // null.
    auto finish = [&](std::string error) {
        facts.error = std::move(error);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        return facts;
    };
    if (avformat_find_stream_info(format, nullptr) < 0) return finish("no stream info in " + path.string());
    facts.container = format->iformat->name;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return finish("no video stream in " + path.string());
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return finish("no decoder");
    facts.codec = decoder->name;
    facts.width = stream->codecpar->width;
    facts.height = stream->codecpar->height;
    // Duration counts time_base ticks: 30720 ticks of 1/15360 s give 2.0 s. An unknown duration is
    // negative and becomes 0.
    facts.durationSeconds = stream->duration > 0 ? double(stream->duration) * av_q2d(stream->time_base) : 0.0;
    facts.frameRate = av_q2d(stream->avg_frame_rate);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    if (avcodec_open2(codec, decoder, nullptr) < 0) return finish("cannot open the decoder");
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            if (facts.decodedFrames++ == 0) {
                // An eighth of the height, 90 rows of 720, but at least one row for tiny frames.
                const int band = std::max(1, frame->height / 8);
                facts.topLuma = MeanLuma(frame, 0, band);
                facts.bottomLuma = MeanLuma(frame, frame->height - band, frame->height);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            ++facts.packets;
            avcodec_send_packet(codec, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    // A null packet flushes the decoder; without it, frames held back for reordering would be
    // missing from the count.
    avcodec_send_packet(codec, nullptr);
    drain();
    return finish({});
}

}  // namespace kubrin::test
