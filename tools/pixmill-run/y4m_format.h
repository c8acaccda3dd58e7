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
    std::string chroma = "420jpeg";  // the C field: 420, 420jpeg, 420mpeg2 or 420paldv
    std::int64_t aspectNum = 0;      // the A field; 0:0 is unknown
    std::int64_t aspectDen = 0;
    std::string colorRange;  // XCOLORRANGE: FULL, LIMITED or empty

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

// The picture sizes that the tool takes: NV12 surfaces need two columns and
// two rows at least.
constexpr int kMinPictureSize = 2;
constexpr int kMaxPictureSize = 16384;
// Throws ToolError for a size outside them.
void CheckPictureSize(int width, int height);

// Parses the text of a stream header line (without its line break). An
// interlaced picture needs two rows in each field.
Y4mFormat ParseY4mHeader(const std::string& line);
// The header line, line break included, of a progressive stream of that
// format (interlacing aside).
std::string FormatY4mHeader(const Y4mFormat& format);

// text as a message may show it: bytes outside printable ASCII as \xHH, and
// cut after a few dozen characters.
std::string PrintableText(const std::string& text);

}  // namespace pixmill_run
