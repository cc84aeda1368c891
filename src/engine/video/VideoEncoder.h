#pragma once
// VideoEncoder: H.264 frames into an MP4 file, on FFmpeg's libraries (the
// only file that includes them is VideoEncoder.cpp).
//
//   VideoEncoder enc;
//   if (!enc.Open(path, {720, 1280, 30, 0, 0}, error)) ...
//   enc.AddFrame(rgbaBottomUp, 0, error);    // frame index = presentation time in 1/fps
//   enc.Close(error);                        // flushes the encoder, writes the index
//
// Frames are RGBA, 4 bytes a pixel, bottom row first (as GL reads them).
// Not thread-safe: one thread at a time (the recorder's worker).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kubrin {

struct VideoEncoderSettings {
    int width = 0;              // pixels, even
    int height = 0;             // pixels, even
    int frameRate = 30;         // frames per second
    int64_t bitRate = 0;        // bits per second; 0: DefaultBitRate
    int keyFrameInterval = 0;   // frames; 0: one a second

    static int64_t DefaultBitRate(int width, int height, int frameRate);
};

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();   // an open file is closed (and kept) as Close would
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool Open(const std::filesystem::path& path, const VideoEncoderSettings& settings, std::string& error);
    bool IsOpen() const;
    // Frame indices must grow; a frame shown for several slots is added once
    // per slot (the encoder makes the repeats nearly free).
    bool AddFrame(const uint8_t* rgbaBottomUp, int64_t frameIndex, std::string& error);
    bool Close(std::string& error);
    const std::string& CodecName() const;   // "libx264", or the H.264 encoder found

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace kubrin
