// pixmill-testclip: writes a synthetic y4m clip (moving colour gradients, bars
// and a bright square) for demonstrations, benchmarks and tests.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output_file.h"
#include "signal_cleanup.h"
#include "tool_error.h"
#include "y4m_writer.h"

namespace {

using namespace pixmill_run;

// Adding 0.5 before the truncating cast rounds to nearest: 99.6 becomes 100.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

void Paint(const Y4mFormat& f, long index, Yuv420Frame* frame) {
    // The modulus keeps the square within the picture and wraps its path. At 320x240 the square is
    // 48, so sx runs 0 to 271 and frame 40 gives 280 % 272 = 8. The max avoids a modulus of zero
    // or less.
    const int square = f.height / 5, sx = static_cast<int>((index * 7) % std::max(1, f.width - square)),
              sy = static_cast<int>((index * 3) % std::max(1, f.height - square));
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const bool inSquare = x >= sx && x < sx + square && y >= sy && y < sy + square;
            // Eight vertical bands, the odd ones 40 brighter; at width 320, x from 40 to 79 is
            // band 1.
            const double bar = ((x * 8 / f.width) % 2) ? 40 : 0;
            const double wave = 30 * std::sin((x + index * 4) * 0.05) * std::cos(y * 0.03);
            // Near the top the wave can take the sum down to about -14, which Clamp raises to 0.
            frame->y[static_cast<std::size_t>(y) * f.width + x] =
                inSquare ? 235 : Clamp(16 + 150.0 * y / f.height + bar + wave);
        }
    for (int y = 0; y < f.ChromaHeight(); ++y)
        for (int x = 0; x < f.ChromaWidth(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * f.ChromaWidth() + x;
            frame->u[i] = Clamp(128 + 90.0 * std::sin((x + index) * 0.02));
            frame->v[i] = Clamp(128 + 90.0 * std::cos((y - index) * 0.025));
        }
}

// A decimal number from least to most.
int Number(const char* text, const char* what, long least, long most) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The end checks refuse text without digits and trailing characters, as in "12x". The range
    // must fit an int for the cast below.
    if (end == text || *end != '\0' || errno || v < least || v > most)
        throw ToolError(std::string("invalid ") + what + " '" + text + "'");
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 5) throw ToolError("usage: pixmill-testclip WIDTH HEIGHT FRAMES OUTPUT.y4m  (25 frames per second)");
        Y4mFormat format;
        format.width = Number(argv[1], "width", 0, 1L << 30);
        format.height = Number(argv[2], "height", 0, 1L << 30);
        format.rateNum = 25;
        format.rateDen = 1;
        CheckPictureSize(format.width, format.height);
        const int frames = Number(argv[3], "frame count", 1, 100000);
        // Signal handling is set up before the output is opened, and after the arguments are
        // parsed.
        RemoveOutputOnSignals();
        OutputFile out(argv[4]);
        Y4mWriter writer(out.Stream(), format);
        // One frame serves the whole clip, since Paint overwrites every sample.
        Yuv420Frame frame(format);
        for (long i = 0; i < frames; ++i) {
            Paint(format, i, &frame);
            writer.Write(frame);
        }
        // Reached only when all frames were written without an exception.
        out.Commit();
        return 0;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "pixmill-testclip: %s\n", e.what());
    }
    return 1;
}
