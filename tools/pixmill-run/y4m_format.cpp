#include "y4m_format.h"

#include <sstream>

#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr int kMaxDimension = 16384;
constexpr std::int64_t kMaxRateTerm = 1000000000;

// A decimal number of at most kMaxRateTerm, no sign; false for anything else.
bool ParseCount(const std::string& text, std::int64_t* out) {
    if (text.empty() || text.size() > 10) return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxRateTerm) return false;
    *out = value;
    return true;
}

int ParseDimension(const std::string& text, const char* what) {
    std::int64_t value = 0;
    if (!ParseCount(text, &value) || value < 1 || value > kMaxDimension)
        throw ToolError(std::string("y4m header has an invalid ") + what + " '" + text + "'");
    return static_cast<int>(value);
}

void ParseRate(const std::string& text, Y4mFormat* format) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || !ParseCount(text.substr(0, colon), &format->rateNum) ||
        !ParseCount(text.substr(colon + 1), &format->rateDen) || format->rateNum == 0 || format->rateDen == 0)
        throw ToolError("y4m header has an invalid frame rate '" + text + "'");
}

Y4mInterlace ParseInterlace(const std::string& text) {
    if (text == "p" || text == "?") return Y4mInterlace::Progressive;
    if (text == "t") return Y4mInterlace::TopFirst;
    if (text == "b") return Y4mInterlace::BottomFirst;
    throw ToolError("y4m interlacing 'I" + text + "' is not supported (Ip, It or Ib)");
}

void CheckChroma(const std::string& text) {
    if (text != "420" && text != "420jpeg" && text != "420paldv" && text != "420mpeg2")
        throw ToolError("y4m chroma format 'C" + text + "' is not supported (8-bit 4:2:0 only)");
}

}  // namespace

Yuv420Frame::Yuv420Frame(const Y4mFormat& format)
    : y(static_cast<std::size_t>(format.width) * format.height),
      u(static_cast<std::size_t>(format.ChromaWidth()) * format.ChromaHeight()),
      v(u.size()) {}

Y4mFormat ParseY4mHeader(const std::string& line) {
    std::istringstream tokens(line);
    std::string token;
    if (!(tokens >> token) || token != "YUV4MPEG2") throw ToolError("input is not a y4m stream (no YUV4MPEG2 header)");
    Y4mFormat format;
    bool hasWidth = false, hasHeight = false, hasRate = false;
    while (tokens >> token) {
        const std::string value = token.substr(1);
        switch (token[0]) {
            case 'W':
                format.width = ParseDimension(value, "width");
                hasWidth = true;
                break;
            case 'H':
                format.height = ParseDimension(value, "height");
                hasHeight = true;
                break;
            case 'F':
                ParseRate(value, &format);
                hasRate = true;
                break;
            case 'I': format.interlace = ParseInterlace(value); break;
            case 'C': CheckChroma(value); break;
            case 'A':
            case 'X': break;
            default: throw ToolError("y4m header has an unknown field '" + token + "'");
        }
    }
    if (!hasWidth || !hasHeight) throw ToolError("y4m header has no width or height");
    if (!hasRate) throw ToolError("y4m header has no frame rate");
    return format;
}

std::string FormatY4mHeader(const Y4mFormat& format) {
    std::ostringstream header;
    header << "YUV4MPEG2 W" << format.width << " H" << format.height << " F" << format.rateNum << ':'
           << format.rateDen << " Ip C420jpeg\n";
    return header.str();
}

}  // namespace pixmill_run
