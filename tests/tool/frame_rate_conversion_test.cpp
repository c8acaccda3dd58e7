// Frame-rate conversion through pixmill-run: 24, 25 and 30 fps clips of a
// moving texture become 60 fps, at widths the component uses in place (1280,
// 1920) and one it copies (720, rows padded); the conversion lags four
// outputs at 30 fps and six at 24 and 25, which the job adds at the end, and
// the outputs between the input frames are made pictures, close to the true
// in-between pictures of a pan.
#include <cmath>
#include <set>

#include "end_to_end_fixture.h"
#include "support/psnr.h"

namespace end_to_end {
namespace {

constexpr int kRows = 64, kInputs = 12;

// The luma of a texture moved right by shift pixels.
std::string MovedTexture(int width, int shift) {
    std::string luma;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = x - shift;
            luma.push_back(static_cast<char>(60 + ((u / 16 + y / 16) % 2) * 100 + (u * 7 + y * 3) % 23));
        }
    return luma;
}

// The texture moving 6 pixels right per frame.
std::string MovingClip(int width, int rate) {
    std::string clip = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(kRows) + " F" +
                       std::to_string(rate) + ":1 Ip C420jpeg\n";
    for (int i = 0; i < kInputs; ++i)
        clip += "FRAME\n" + MovedTexture(width, 6 * i) +
                std::string(static_cast<std::size_t>(width) * kRows / 2, static_cast<char>(128));
    return clip;
}

struct Conversion {
    int rate;
    std::size_t outputs;  // for kInputs inputs
};

class FrameRateConversion : public EndToEnd, public testing::WithParamInterface<int> {};

TEST_P(FrameRateConversion, MakesSixtyFramesASecondWithMadePicturesBetweenTheInputs) {
    const int width = GetParam();
    const Conversion conversions[] = {{24, kInputs * 5 / 2 + 6}, {25, 29 + 6}, {30, kInputs * 2 + 4}};
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.rate);
        const std::string clip = MovingClip(width, c.rate);
        const fs::path input = Write("in.y4m", clip);
        const ToolRun run = Tool({"--set", "FrameRateConversion=true", input.string(), (dir / "out.y4m").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = ReadFile(dir / "out.y4m");
        EXPECT_NE(bytes.substr(0, bytes.find('\n')).find(" F60:1 "), std::string::npos);
        const Y4mStream in = ParseY4m(clip), out = ParseY4m(bytes);
        ASSERT_EQ(out.frames.size(), c.outputs);
        const std::set<std::string> inputs(in.frames.begin(), in.frames.end());
        // The first outputs repeat the first input while the references fill.
        EXPECT_EQ(out.frames[0], in.frames[0]);
        std::size_t made = 0;
        // The last outputs show the last input again.
        for (std::size_t k = 1; k < out.frames.size(); ++k) {
            if (k >= 8 && k + 6 < out.frames.size()) {
                EXPECT_NE(out.frames[k], out.frames[k - 1]) << k;
            }
            made += inputs.count(out.frames[k]) == 0;
        }
        EXPECT_GE(made, c.outputs - kInputs - 4);
        if (c.rate == 30) {
            // Output k shows input (k - 4) / 2 on even k; odd k are made.
            for (std::size_t k = 6; k < out.frames.size(); k += 2)
                EXPECT_EQ(out.frames[k], in.frames[(k - 4) / 2]) << k;
            for (std::size_t k = 5; k < out.frames.size(); k += 2) EXPECT_EQ(inputs.count(out.frames[k]), 0u) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FrameRateConversion, testing::Values(1280, 1920, 720));

// The pan at 30 fps, 128 pixels wide: made output k (odd, from 5) lies halfway
// between inputs (k - 5) / 2 and (k - 3) / 2, where the true picture is the
// texture moved by 3 more pixels. Away from the 16 columns at each side,
// where new content enters, it stays above 35 dB of it; the 50/50 blend of the
// two inputs gives about 18.
TEST_F(EndToEnd, MadePicturesOfAPanComeCloseToTheTrueInBetweenPicture) {
    constexpr int kWidth = 128, kMargin = 16;
    const ToolRun run = Tool({"--set", "FrameRateConversion=true", Write("pan.y4m", MovingClip(kWidth, 30)).string(),
                              (dir / "out.y4m").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
    ASSERT_EQ(out.frames.size(), static_cast<std::size_t>(kInputs * 2 + 4));
    const auto inner = [&](const std::string& luma) {
        std::string columns;
        for (int y = 0; y < kRows; ++y)
            columns += luma.substr(static_cast<std::size_t>(y) * kWidth + kMargin, kWidth - 2 * kMargin);
        return columns;
    };
    for (std::size_t k = 5; k + 4 < out.frames.size(); k += 2) {
        const int i = static_cast<int>(k - 5) / 2;
        const std::string truth = inner(MovedTexture(kWidth, 6 * i + 3));
        std::string blend = truth;
        const std::string a = inner(MovedTexture(kWidth, 6 * i)), b = inner(MovedTexture(kWidth, 6 * i + 6));
        for (std::size_t n = 0; n < blend.size(); ++n)
            blend[n] = static_cast<char>((static_cast<unsigned char>(a[n]) + static_cast<unsigned char>(b[n]) + 1) / 2);
        const std::string made = inner(out.frames[k].substr(0, static_cast<std::size_t>(kWidth) * kRows));
        EXPECT_GT(testing_support::Psnr(made, truth, truth.size()), 35.0) << "output " << k;
        EXPECT_LT(testing_support::Psnr(blend, truth, truth.size()), 20.0) << "output " << k;
    }
}

constexpr int kCutWidth = 64, kCutRows = 48;

// Frame i of scene 0 (dark waves moving right) or scene 1 (bright waves
// moving left, other colours).
std::string SceneFrame(int scene, int i) {
    std::string f;
    for (int y = 0; y < kCutRows; ++y)
        for (int x = 0; x < kCutWidth; ++x)
            f.push_back(static_cast<char>(
                scene == 0 ? 70 + 40 * std::sin(2 * M_PI * (x + 2 * i) / 32) * std::cos(2 * M_PI * y / 24)
                           : 180 + 50 * std::cos(2 * M_PI * (x - 2 * i) / 20 + y / 7.0)));
    const std::size_t chroma = static_cast<std::size_t>(kCutWidth) * kCutRows / 4;
    return f + std::string(chroma, static_cast<char>(scene ? 170 : 90)) +
           std::string(chroma, static_cast<char>(scene ? 60 : 160));
}

// Two scenes joined: every output shows one scene, much closer to an input
// frame than to the blend of the two frames at the cut.
TEST_F(EndToEnd, AtASceneCutEveryPictureShowsOneScene) {
    for (const int rate : {24, 25, 30}) {
        SCOPED_TRACE(rate);
        std::string clip = "YUV4MPEG2 W" + std::to_string(kCutWidth) + " H" + std::to_string(kCutRows) + " F" +
                           std::to_string(rate) + ":1 Ip C420jpeg\n";
        std::vector<std::string> frames;
        for (int scene = 0; scene < 2; ++scene)
            for (int i = 0; i < 8; ++i) {
                frames.push_back(SceneFrame(scene, i));
                clip += "FRAME\n" + frames.back();
            }
        std::string blend = frames[7];
        for (std::size_t i = 0; i < blend.size(); ++i)
            blend[i] = static_cast<char>((static_cast<unsigned char>(frames[7][i]) +
                                          static_cast<unsigned char>(frames[8][i])) / 2);
        const ToolRun run = Tool({"--set", "FrameRateConversion=true", Write("cut.y4m", clip).string(),
                                  (dir / "out.y4m").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Y4mStream out = ParseY4m(ReadFile(dir / "out.y4m"));
        const std::size_t luma = static_cast<std::size_t>(kCutWidth) * kCutRows;
        for (std::size_t k = 0; k < out.frames.size(); ++k) {
            double nearest = 0;
            for (const std::string& f : frames) nearest = std::max(nearest, testing_support::Psnr(out.frames[k], f, luma));
            EXPECT_GT(nearest, 25.0) << k;
            EXPECT_GT(nearest, testing_support::Psnr(out.frames[k], blend, luma) + 10) << k;
        }
    }
}

}  // namespace
}  // namespace end_to_end
