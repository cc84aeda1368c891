#pragma once
// Reads a recorded video back for tests: its container and stream facts, and
// the brightness (luma) of the first decoded frame's top and bottom rows, so
// a test can see that the picture is the right way up.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kubrin::test {

struct Mp4Facts {
    std::string error;          // empty when the file was read
    std::string container;      // "mov,mp4,m4a,3gp,3g2,mj2"
    std::string codec;          // "h264"
    int width = 0, height = 0;
    int64_t packets = 0;        // frames stored (one packet a frame)
    int64_t decodedFrames = 0;
    double durationSeconds = 0;   // of the video stream
    double frameRate = 0;         // average
    int topLuma = -1, bottomLuma = -1;   // first frame: mean Y of the top and bottom eighth
};

Mp4Facts ProbeMp4(const std::filesystem::path& path);

}  // namespace kubrin::test
