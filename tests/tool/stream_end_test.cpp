// The end of a stream through pixmill-run: whatever the component lags, the
// last input picture reaches the output, and a job writes the outputs of its
// inputs plus that lag (README): frame-rate conversion at 24, 25 and 30 fps,
// every deinterlacer, and 3:2 pull-down film; locked film shows a film
// picture once in five outputs, in film order, with made pictures between.
#include <algorithm>
#include <cmath>

#include "end_to_end_fixture.h"
#include "support/psnr.h"

namespace end_to_end {
namespace {

constexpr int kW = 64, kH = 48;

// Picture i of a smooth pattern that moves and brightens from picture to
// picture, as y4m planar 4:2:0.
std::string Picture(int i) {
    std::string p;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p.push_back(static_cast<char>(110 + 60 * std::sin(2 * M_PI * (x + 3 * i) / 32) * std::cos(2 * M_PI * y / 40) +
                                          (i % 9) * 9));
    for (int plane = 0; plane < 2; ++plane)
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x) p.push_back(static_cast<char>(100 + plane * 40 + i + x / 4));
    return p;
}

// Film picture i: a bright bar moving over a ramp that brightens.
std::string FilmPicture(int i) {
    const int left = 4 + 3 * (i % 6);
    const auto value = [&](int x, int y, int bar, int ground) {
        return static_cast<char>(x >= left && x < left + 8 && y >= 2 ? bar : ground + y + i);
    };
    std::string p;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p.push_back(value(x, y, 220, 16));
    for (int plane = 0; plane < 2; ++plane)
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x) p.push_back(value(2 * x, 2 * y, 60 + 20 * plane, 100));
    return p;
}

// Rows of even parity from a, the others from b, in each plane.
std::string Woven(const std::string& a, const std::string& b) {
    std::string out = b;
    const auto weave = [&](std::size_t start, int width, int rows) {
        for (int y = 0; y < rows; y += 2) out.replace(start + y * width, width, a, start + y * width, width);
    };
    weave(0, kW, kH);
    weave(kW * kH, kW / 2, kH / 2);
    weave(kW * kH * 5 / 4, kW / 2, kH / 2);
    return out;
}

std::string Header(const std::string& rate, const std::string& interlacing) {
    return "YUV4MPEG2 W" + std::to_string(kW) + " H" + std::to_string(kH) + " F" + rate + " " + interlacing +
           " C420jpeg\n";
}

// The pictures in 3:2 pull-down, top field first: 2, 3, 2, 3, ... fields each.
std::string TelecineClip(const std::vector<std::string>& pictures, const std::string& rate) {
    std::vector<std::size_t> fields;
    for (std::size_t i = 0; i < pictures.size(); ++i) fields.insert(fields.end(), i % 2 ? 3 : 2, i);
    std::string clip = Header(rate, "It");
    for (std::size_t f = 0; f + 1 < fields.size(); f += 2)
        clip += "FRAME\n" + Woven(pictures[fields[f]], pictures[fields[f + 1]]);
    return clip;
}

struct StreamEndCase {
    const char* name;
    std::vector<std::string> sets;
    const char* rate;
    bool film;          // 3:2 pull-down of film pictures, top field first
    int pictures;       // input frames, or film pictures
    std::size_t outputs;  // by the README's rule
    bool copy;          // the last picture comes out byte for byte
};

class StreamEnd : public EndToEnd, public testing::WithParamInterface<StreamEndCase> {};

TEST_P(StreamEnd, TheLastInputPictureIsInTheOutputAndTheCountFollowsTheRule) {
    const StreamEndCase& c = GetParam();
    std::string clip;
    std::vector<std::string> pictures;
    if (c.film) {
        for (int i = 0; i < c.pictures; ++i) pictures.push_back(FilmPicture(i));
        clip = TelecineClip(pictures, c.rate);
    } else {
        const bool interlaced = c.sets.empty() || c.sets[0].rfind("DeinterlacingMode", 0) == 0;
        clip = Header(c.rate, interlaced ? "It" : "Ip");
        for (int i = 0; i < c.pictures; ++i) {
            pictures.push_back(Picture(i));
            clip += "FRAME\n" + pictures.back();
        }
    }
    const fs::path input = Write("in.y4m", clip);
    std::vector<std::string> args;
    for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});
    args.insert(args.end(), {input.string(), (dir / "out.y4m").string()});
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
    ASSERT_EQ(out.frames.size(), c.outputs);

    // The last picture is among the last outputs, and the output ends there:
    // a made picture is close to it and far from the one before.
    const std::string& last = pictures.back();
    const std::size_t luma = static_cast<std::size_t>(kW) * kH;
    double best = 0;
    bool copied = false;
    for (std::size_t k = out.frames.size() - 3; k < out.frames.size(); ++k) {
        copied = copied || out.frames[k] == last;
        best = std::max(best, testing_support::Psnr(out.frames[k], last, luma));
    }
    if (c.copy) {
        EXPECT_TRUE(copied);
    }
    EXPECT_GT(best, 32.0);
    EXPECT_LT(testing_support::Psnr(out.frames.back(), pictures[pictures.size() - 2], luma), best - 10);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, StreamEnd,
    testing::Values(
        // Frame-rate conversion: the pattern's outputs plus a lag of 4 (30 fps) or 6.
        StreamEndCase{"Frc30", {"FrameRateConversion=true"}, "30:1", false, 12, 24 + 4, true},
        StreamEndCase{"Frc24", {"FrameRateConversion=true"}, "24:1", false, 12, 30 + 6, false},
        StreamEndCase{"Frc24Odd", {"FrameRateConversion=true"}, "24:1", false, 13, 33 + 6, true},
        StreamEndCase{"Frc25", {"FrameRateConversion=true"}, "25:1", false, 12, 29 + 6, false},
        StreamEndCase{"Frc25Later", {"FrameRateConversion=true"}, "25:1", false, 13, 32 + 6, true},
        // One output per field plus one (Directional two).
        StreamEndCase{"Auto", {"DeinterlacingMode=Auto"}, "25:1", false, 8, 17, false},
        StreamEndCase{"Weave", {"DeinterlacingMode=Weave"}, "25:1", false, 8, 17, true},
        StreamEndCase{"Bob", {"DeinterlacingMode=Bob"}, "25:1", false, 8, 17, false},
        StreamEndCase{"MA2", {"DeinterlacingMode=3"}, "25:1", false, 8, 17, false},
        StreamEndCase{"CAF7", {"DeinterlacingMode=4"}, "25:1", false, 8, 17, false},
        StreamEndCase{"Directional", {"DeinterlacingMode=Directional"}, "25:1", false, 8, 18, false},
        // 30 film pictures in 75 fields, 37 frames; plus one field and the
        // two that the lock holds.
        StreamEndCase{"FilmWoven", {"DeinterlacingMode=Weave", "PulldownDetectionEnable=true"}, "30000:1001", true, 30,
                      74 + 3, true},
        StreamEndCase{"FilmBob", {"DeinterlacingMode=Bob", "PulldownDetectionEnable=true"}, "30000:1001", true, 33,
                      82 + 3, false}),
    [](const testing::TestParamInfo<StreamEndCase>& i) { return std::string(i.param.name); });

// Film in 3:2 pull-down with PulldownDetectionEnable: once the cadence is
// locked, the 60000/1001 output shows film picture p + 2m byte for byte at
// output k0 + 5m (24 pictures a second become 60: 2.5 outputs a picture), and
// the four outputs between are made by frame-rate conversion, none a copy.
TEST_F(EndToEnd, LockedFilmShowsEveryOtherFilmPictureOnceInFiveOutputs) {
    std::vector<std::string> pictures;
    for (int i = 0; i < 30; ++i) pictures.push_back(FilmPicture(i));
    const ToolRun run = Tool({"--set", "PulldownDetectionEnable=true",
                              Write("film.y4m", TelecineClip(pictures, "30000:1001")).string(),
                              (dir / "out.y4m").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = ReadFile(dir / "out.y4m");
    EXPECT_NE(bytes.substr(0, bytes.find('\n')).find(" F60000:1001 "), std::string::npos);
    const Y4mStream out = ParseY4m(bytes);
    const auto filmPicture = [&](const std::string& frame) {
        return static_cast<int>(std::find(pictures.begin(), pictures.end(), frame) - pictures.begin());
    };
    // The lock: the first output after which the pattern holds for two steps.
    const std::size_t end = out.frames.size() - 3;  // the stream's end repeats the last picture
    std::size_t k0 = 0;
    while (k0 + 10 < end && !(filmPicture(out.frames[k0]) < 28 &&
                              filmPicture(out.frames[k0 + 5]) == filmPicture(out.frames[k0]) + 2 &&
                              filmPicture(out.frames[k0 + 10]) == filmPicture(out.frames[k0]) + 4))
        ++k0;
    ASSERT_LT(k0, out.frames.size() / 2) << "no lock in the first half";
    const int p0 = filmPicture(out.frames[k0]);
    int shown = 0;
    for (std::size_t k = k0; k < end && p0 + 2 * static_cast<int>((k - k0) / 5) < 30; ++k) {
        if ((k - k0) % 5 == 0) {
            EXPECT_EQ(filmPicture(out.frames[k]), p0 + 2 * static_cast<int>((k - k0) / 5)) << "output " << k;
            ++shown;
        } else {
            EXPECT_EQ(filmPicture(out.frames[k]), 30) << "output " << k << " copies a film picture";
        }
    }
    EXPECT_GE(shown, 8);
}

}  // namespace
}  // namespace end_to_end
