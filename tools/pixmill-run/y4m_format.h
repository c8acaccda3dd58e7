// A YUV4MPEG2 stream's picture format and its 8-bit 4:2:0 frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixmill_run {

enum class Y4mInterlace { Progressive, TopFirst, BottomFirst };

struct Y4mFormat {
    int width = 0;
    int height = 0;
    std::int64_t rateNum = 0;
    std::int64_t rateDen = 0;
    Y4mInterlace interlace = Y4mInterlace::Progressive;

    // Chroma planes hold every second sample, the last one included.
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
};

// Planar 4:2:0: Y, then U, then V, rows packed.
struct Yuv420Frame {
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> u;
    std::vector<std::uint8_t> v;

    // Planes sized for format.
    explicit Yuv420Frame(const Y4mFormat& format);
};

// Parses the text of a stream header line (without its line break).
Y4mFormat ParseY4mHeader(const std::string& line);
// The header line, line break included, of a progressive stream of that size and rate.
std::string FormatY4mHeader(const Y4mFormat& format);

}  // namespace pixmill_run
