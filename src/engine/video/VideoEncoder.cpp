/*
 * Encodes bottom-up RGBA pictures as H.264 and muxes them into an MP4 file through FFmpeg. Open
 * builds the codec, one reusable YUV frame, the converter and the output file. AddFrame converts a
 * picture into that frame and passes it to Encode, which moves finished packets into the file;
 * Close flushes with a null frame through the same Encode, then writes the trailer. The format
 * context doubles as the open flag, so failures after its allocation go through Free, which leaves
 * the object ready for another Open.
 */
#include "engine/video/VideoEncoder.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kubrin {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// The 64-bit cast comes first because the product outgrows an int at large sizes: 3840 x 2160 at
// 60 fps times 15 is about 7.5 billion. Small pictures meet the floor: 320 x 240 at 30 fps works
// out at 345,600 and is raised to 500,000.
int64_t VideoEncoderSettings::DefaultBitRate(int width, int height, int frameRate) {
    // About 0.15 bit a pixel a frame: 4 Mbit/s at 720 x 1280, 30 fps; flat
    // colours of a voxel model need no more to stay sharp.
    return std::max<int64_t>(500'000, int64_t(width) * height * std::max(1, frameRate) * 15 / 100);
}

struct VideoEncoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::string codecName;
    std::filesystem::path path;
    // Index of the last frame taken in; -1 lets frame 0 pass the strictly-greater test in
    // AddFrame.
    int64_t lastIndex = -1;
    bool headerWritten = false;

    // Sends one frame (null: flush) and writes every packet that comes out.
    bool Encode(AVFrame* f, std::string& error) {
        int rc = avcodec_send_frame(codec, f);
        if (rc < 0) {
            error = "cannot encode a frame: " + AvError(rc);
            return false;
        }
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            // Neither code is a failure: EAGAIN means the codec wants more input before it gives a
            // packet, EOF that the flush is complete.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = "cannot encode a frame: " + AvError(rc);
                return false;
            }
            // Packets leave the codec counted in frames, while the muxer may have picked a finer
            // clock: with a stream base of 1/15360, frame 3 at 30 fps becomes 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);
            av_packet_unref(packet);
            if (rc < 0) {
                error = "cannot write " + path.string() + ": " + AvError(rc);
                return false;
            }
        }
    }

    // Accepts a half-built state, since Open calls it from its failure paths. The file must be
    // closed while the format context still exists, because `pb` lives in it; the stream belongs
    // to that context and is just forgotten.
    void Free() {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        stream = nullptr;
        headerWritten = false;
        lastIndex = -1;
    }
};

VideoEncoder::VideoEncoder() : mImpl(std::make_unique<Impl>()) {}

VideoEncoder::~VideoEncoder() {
    std::string ignored;
    if (IsOpen()) Close(ignored);
}

bool VideoEncoder::IsOpen() const { return mImpl->format != nullptr; }
const std::string& VideoEncoder::CodecName() const { return mImpl->codecName; }

bool VideoEncoder::Open(const std::filesystem::path& path, const VideoEncoderSettings& s, std::string& error) {
    Impl& m = *mImpl;
    if (IsOpen()) {
        error = "the encoder is already writing " + m.path.string();
        return false;
    }
    // Even sides are needed because 4:2:0 video stores one colour sample for each 2 x 2 block of
    // pixels.
    if (s.width < 2 || s.height < 2 || s.width % 2 != 0 || s.height % 2 != 0 || s.frameRate <= 0) {
        error = "cannot record " + std::to_string(s.width) + " x " + std::to_string(s.height) + " at " +
                std::to_string(s.frameRate) + " fps (even sides of 2 pixels or more and a positive rate)";
        return false;
    }
    m.path = path;
    // The encoder's own statistics would fill the game's log at every close.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (h264 == nullptr) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (h264 == nullptr) {
        error = "this FFmpeg has no H.264 encoder";
        return false;
    }
    m.codecName = h264->name;

    int rc = avformat_alloc_output_context2(&m.format, nullptr, "mp4", path.c_str());
    if (rc < 0 || m.format == nullptr) {
        error = "cannot make an MP4 file: " + AvError(rc);
        m.Free();
        return false;
    }
    m.stream = avformat_new_stream(m.format, nullptr);
    m.codec = avcodec_alloc_context3(h264);
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (m.stream == nullptr || m.codec == nullptr || m.frame == nullptr || m.packet == nullptr) {
        error = "out of memory for the video encoder";
        m.Free();
        return false;
    }
    m.codec->width = s.width;
    m.codec->height = s.height;
    m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // A tick of one frame lets the frame index serve as the timestamp: index 45 at 30 fps is shown
    // at 1.5 s.
    m.codec->time_base = AVRational{1, s.frameRate};
    m.codec->framerate = AVRational{s.frameRate, 1};
    m.codec->bit_rate = s.bitRate > 0 ? s.bitRate : VideoEncoderSettings::DefaultBitRate(s.width, s.height, s.frameRate);
    m.codec->gop_size = s.keyFrameInterval > 0 ? s.keyFrameInterval : s.frameRate;
    m.codec->max_b_frames = 0;   // frames leave in the order they came; the file closes without a long tail
    // Half the hardware threads, held between 1 and 4: 6 gives 3, 16 gives 4, and 0 (count
    // unknown) gives 1.
    m.codec->thread_count = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    // Must be set before the codec is opened: MP4 keeps the stream's parameter sets in the file
    // header.
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (m.codecName == "libx264") {
        av_opt_set(m.codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(m.codec->priv_data, "tune", "animation", 0);
    }
    rc = avcodec_open2(m.codec, h264, nullptr);
    if (rc < 0) {
        error = "cannot start the " + m.codecName + " encoder: " + AvError(rc);
        m.Free();
        return false;
    }
    avcodec_parameters_from_context(m.stream->codecpar, m.codec);
    m.stream->time_base = m.codec->time_base;
    m.stream->avg_frame_rate = m.codec->framerate;

    m.frame->format = m.codec->pix_fmt;
    m.frame->width = s.width;
    m.frame->height = s.height;
    rc = av_frame_get_buffer(m.frame, 0);
    if (rc < 0) {
        error = "out of memory for a video frame: " + AvError(rc);
        m.Free();
        return false;
    }
    m.scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, s.width, s.height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m.scaler == nullptr) {
        error = "cannot convert RGBA to YUV at this size";
        m.Free();
        return false;
    }
    // The file is created after the codec, frame and converter are ready, so a failure in those
    // steps leaves nothing on disk.
    rc = avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + path.string() + ": " + AvError(rc);
        m.Free();
        return false;
    }
    rc = avformat_write_header(m.format, nullptr);
    if (rc < 0) {
        error = "cannot write the header of " + path.string() + ": " + AvError(rc);
        m.Free();
        return false;
    }
    m.headerWritten = true;
    return true;
}

bool VideoEncoder::AddFrame(const uint8_t* rgbaBottomUp, int64_t frameIndex, std::string& error) {
    Impl& m = *mImpl;
    if (!IsOpen()) {
        error = "the encoder is not open";
        return false;
    }
    if (frameIndex <= m.lastIndex) {
        error = "frame " + std::to_string(frameIndex) + " comes after frame " + std::to_string(m.lastIndex);
        return false;
    }
    // The codec may still hold the previous picture's buffer; the frame then gets a fresh one
    // instead of overwriting it.
    int rc = av_frame_make_writable(m.frame);
    if (rc < 0) {
        error = "cannot reuse the video frame: " + AvError(rc);
        return false;
    }
    // GL's rows run bottom-up, the video's top-down: start at the last row, step back.
    const int stride = m.codec->width * 4;
    // For a picture 2 wide and 4 high the stride is 8, so reading starts at byte 24 and goes on at
    // 16, 8 and 0.
    const uint8_t* src[1] = {rgbaBottomUp + size_t(m.codec->height - 1) * size_t(stride)};
    const int srcStride[1] = {-stride};
    sws_scale(m.scaler, src, srcStride, 0, m.codec->height, m.frame->data, m.frame->linesize);
    m.frame->pts = frameIndex;
    m.lastIndex = frameIndex;
    return m.Encode(m.frame, error);
}

bool VideoEncoder::Close(std::string& error) {
    Impl& m = *mImpl;
    if (!IsOpen()) {
        error = "the encoder is not open";
        return false;
    }
    // A failed flush does not end the method: the file is still closed and the memory freed, and
    // `ok` keeps the later steps from replacing the first error text.
    bool ok = m.Encode(nullptr, error);
    if (m.headerWritten) {
        const int rc = av_write_trailer(m.format);
        if (rc < 0 && ok) {
            error = "cannot finish " + m.path.string() + ": " + AvError(rc);
            ok = false;
        }
    }
    if (m.format->pb != nullptr) {
        // Closing writes out the buffered bytes, so a full disk may show up only here; Free would
        // discard that result.
        const int rc = avio_closep(&m.format->pb);
        if (rc < 0 && ok) {
            error = "cannot finish " + m.path.string() + ": " + AvError(rc);
            ok = false;
        }
    }
    m.Free();
    return ok;
}

}  // namespace kubrin
