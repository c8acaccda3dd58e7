/*
 * Parses a stream header line into a Y4mFormat and writes such a line back for output.
 * ParseY4mHeader splits the line at whitespace and picks a helper by each token's first letter;
 * the helpers fill in the format or throw a ToolError that shows the refused text through
 * PrintableText. Checks that need the whole header run after the last token, so the fields may
 * come in any order.
 */
#include "y4m_format.h"

#include <cstdio>
#include <sstream>

#include "tool_error.h"

namespace pixmill_run {

namespace {

constexpr std::size_t kMaxShownBytes = 40;
constexpr std::int64_t kMaxRateTerm = 1000000000;

// A decimal number of at most kMaxRateTerm, no sign; false for anything else.
bool ParseCount(const std::string& text, std::int64_t* out) {
    // Ten digits are enough for the limit of 1000000000 and keep the sum below far from
    // overflowing 64 bits. Leading zeros count as digits too.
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
    if (!ParseCount(text, &value) || value < 1)
        throw ToolError(std::string("y4m header has an invalid ") + what + " '" + PrintableText(text) + "'");
    // The cast loses nothing, as ParseCount stops at 10^9, which fits a 32-bit int;
    // CheckPictureSize applies the real limits later.
    return static_cast<int>(value);
}

// "N:D" into its terms; false when it is not two counts.
bool ParseRatio(const std::string& text, std::int64_t* num, std::int64_t* den) {
    const auto colon = text.find(':');
    // A second colon lands in the second term, where ParseCount refuses it, so "30:1:1" is not a
    // ratio.
    return colon != std::string::npos && ParseCount(text.substr(0, colon), num) &&
           ParseCount(text.substr(colon + 1), den);
}

void ParseRate(const std::string& text, Y4mFormat* format) {
    // Frame times are divided by rateNum, so it must not be 0; a rateDen of 0 would give every
    // frame the time 0.
    if (!ParseRatio(text, &format->rateNum, &format->rateDen) || format->rateNum == 0 || format->rateDen == 0)
        throw ToolError("y4m header has an invalid frame rate '" + PrintableText(text) + "'");
}

void ParseAspect(const std::string& text, Y4mFormat* format) {
    // Either both terms are 0 or neither is: 0:0 passes as unknown, while 0:1 and 1:0 are refused.
    if (!ParseRatio(text, &format->aspectNum, &format->aspectDen) || (format->aspectNum == 0) != (format->aspectDen == 0))
        throw ToolError("y4m header has an invalid pixel aspect '" + PrintableText(text) + "'");
}

// Extensions that the tool keeps: the colour range; others are skipped.
void ParseExtension(const std::string& text, Y4mFormat* format) {
    const std::string range = "COLORRANGE=";
    // compare looks at no more than the prefix's length, so a shorter or different extension
    // simply fails to match and is skipped.
    if (text.compare(0, range.size(), range) != 0) return;
    const std::string value = text.substr(range.size());
    if (value != "FULL" && value != "LIMITED")
        throw ToolError("y4m colour range 'X" + PrintableText(text) + "' is not supported (FULL or LIMITED)");
    format->colorRange = value;
}

Y4mInterlace ParseInterlace(const std::string& text) {
    if (text == "p" || text == "?") return Y4mInterlace::Progressive;
    if (text == "t") return Y4mInterlace::TopFirst;
    if (text == "b") return Y4mInterlace::BottomFirst;
    throw ToolError("y4m interlacing 'I" + PrintableText(text) + "' is not supported (Ip, It or Ib)");
}

void ParseChroma(const std::string& text, Y4mFormat* format) {
    if (text != "420" && text != "420jpeg" && text != "420paldv" && text != "420mpeg2")
        throw ToolError("y4m chroma format 'C" + PrintableText(text) + "' is not supported (8-bit 4:2:0 only)");
    // Kept as written, so that FormatY4mHeader can repeat the same variant.
    format->chroma = text;
}

}  // namespace

void CheckPictureSize(int width, int height) {
    if (width < kMinPictureSize || height < kMinPictureSize || width > kMaxPictureSize || height > kMaxPictureSize)
        throw ToolError("a " + std::to_string(width) + "x" + std::to_string(height) +
                        " picture is not supported (width and height " + std::to_string(kMinPictureSize) + " to " +
                        std::to_string(kMaxPictureSize) + ")");
}

std::string PrintableText(const std::string& text) {
    std::string shown;
    // The limit counts bytes of the input, not characters shown: 40 unprintable bytes become 160
    // characters.
    for (std::size_t i = 0; i < text.size() && i < kMaxShownBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped as well, so an escape in the result cannot be mistaken for the
        // same characters typed in the input.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown.push_back(static_cast<char>(c));
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
        shown += escaped;
    }
    if (text.size() > kMaxShownBytes) shown += "...";
    return shown;
}

// A 5x3 picture gets 15 luma bytes and 3 x 2 = 6 bytes in each chroma plane. v takes its size from
// u, which relies on u being declared before it.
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
        // Extraction never yields an empty token, so token[0] and substr(1) are valid; a lone
        // letter gives an empty value, which the helper then judges.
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
            case 'C': ParseChroma(value, &format); break;
            case 'A': ParseAspect(value, &format); break;
            case 'X': ParseExtension(value, &format); break;
            default: throw ToolError("y4m header has an unknown field '" + PrintableText(token) + "'");
        }
    }
    if (!hasWidth || !hasHeight) throw ToolError("y4m header has no width or height");
    if (!hasRate) throw ToolError("y4m header has no frame rate");
    CheckPictureSize(format.width, format.height);
    // Heights of 2 and 3 pass CheckPictureSize, but would leave one field with a single row.
    if (format.interlace != Y4mInterlace::Progressive && format.height < 4)
        throw ToolError("an interlaced picture of " + std::to_string(format.height) +
                        " rows is too short to split into fields (at least 4)");
    return format;
}

std::string FormatY4mHeader(const Y4mFormat& format) {
    std::ostringstream header;
    header << "YUV4MPEG2 W" << format.width << " H" << format.height << " F" << format.rateNum << ':'
           << format.rateDen << " Ip";
    // Testing one term is enough, because ParseAspect lets the two be 0 only together.
    if (format.aspectDen != 0) header << " A" << format.aspectNum << ':' << format.aspectDen;
    header << " C" << format.chroma;
    if (!format.colorRange.empty()) header << " XCOLORRANGE=" << format.colorRange;
    header << '\n';
    return header.str();
}

}  // namespace pixmill_run
