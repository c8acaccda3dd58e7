// The command line, the output file and the surfaces that carry frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "options.h"
#include "output_file.h"
#include "surface_frames.h"
#include "tool_error.h"

using namespace pixmill_run;

namespace {

ToolOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "pixmill-run");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, OperandsSetsAndFlags) {
    const ToolOptions o = Parse({"--set", "OutputWidth=1280", "in.y4m", "--set=ScaleType=Lanczos", "-", "--timing"});
    EXPECT_EQ(o.input, "in.y4m");
    EXPECT_EQ(o.output, "-");
    EXPECT_EQ(o.assignments, (std::vector<std::string>{"OutputWidth=1280", "ScaleType=Lanczos"}));
    EXPECT_TRUE(o.timing);
    EXPECT_TRUE(Parse({"--list-properties"}).listProperties);
    EXPECT_TRUE(Parse({"--optimize"}).optimize);
    EXPECT_EQ(Parse({"--optimize", "a.y4m", "b.y4m"}).output, "b.y4m");
    for (std::vector<const char*> bad : {std::vector<const char*>{}, {"a.y4m"}, {"a", "b", "c"}, {"--set"},
                                         {"--frobnicate", "a", "b"}, {"--optimize", "a.y4m"}})
        EXPECT_THROW(Parse(bad), ToolError) << bad.size();
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("pixmill-run-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(OutputFileTest, AppearsOnlyWhenCommitted) {
    const std::string path = (dir / "out.y4m").string();
    {
        OutputFile out(path);
        out.Stream() << "partial";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(Entries(), 0u);
    {
        OutputFile out(path);
        out.Stream() << "whole";
        out.Commit();
    }
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "whole");
    EXPECT_EQ(Entries(), 1u);
    EXPECT_THROW(OutputFile((dir / "missing" / "out.y4m").string()), ToolError);
}

TEST(SurfaceFrames, FramesSurviveTheTripThroughNV12IncludingOddSizes) {
    qor::QORPtr<qor::QORContext> context;
    ASSERT_EQ(qor::QORCreateContext(qor::QORContextConfig{}, &context), qor::QOR_OK);
    for (const auto& [w, h] : {std::pair<int, int>{6, 4}, {7, 5}}) {
        Y4mFormat format;
        format.width = w;
        format.height = h;
        format.rateNum = 25;
        format.rateDen = 1;
        format.interlace = Y4mInterlace::BottomFirst;
        Yuv420Frame frame(format);
        for (std::size_t i = 0; i < frame.y.size(); ++i) frame.y[i] = static_cast<std::uint8_t>(i * 3);
        for (std::size_t i = 0; i < frame.u.size(); ++i) {
            frame.u[i] = static_cast<std::uint8_t>(100 + i);
            frame.v[i] = static_cast<std::uint8_t>(200 + i);
        }
        qor::QORPtr<qor::QORSurface> surface = MakeInputSurface(context.Get(), format, frame, 1000, 400000);
        EXPECT_EQ(surface->GetPts(), 1000);
        EXPECT_EQ(surface->GetDuration(), 400000);
        EXPECT_EQ(surface->GetFrameType(), qor::QOR_FRAME_INTERLEAVED_ODD_FIRST);
        Yuv420Frame back;
        ReadNV12Surface(surface.Get(), &back);
        EXPECT_EQ(back.y, frame.y);
        // An odd size's last chroma column and row repeat the ones before them.
        const int cw = format.ChromaWidth();
        for (int y = 0; y < format.ChromaHeight(); ++y)
            for (int x = 0; x < cw; ++x) {
                const int sx = std::min(x, w / 2 - 1), sy = std::min(y, h / 2 - 1);
                EXPECT_EQ(back.u[y * cw + x], frame.u[sy * cw + sx]) << w << " " << x << "," << y;
                EXPECT_EQ(back.v[y * cw + x], frame.v[sy * cw + sx]) << w << " " << x << "," << y;
            }
        std::vector<std::uint8_t> bgra;
        EXPECT_THROW(ReadBGRASurface(surface.Get(), &bgra), ToolError);
    }
}

TEST(SurfaceFrames, BgraRowsArePacked) {
    qor::QORPtr<qor::QORContext> context;
    ASSERT_EQ(qor::QORCreateContext(qor::QORContextConfig{}, &context), qor::QOR_OK);
    qor::QORPtr<qor::QORSurface> surface;
    ASSERT_EQ(context->AllocSurface(qor::QOR_MEMORY_SYSTEM, qor::QOR_SURFACE_BGRA, 3, 2, &surface), qor::QOR_OK);
    qor::QORPlane* plane = surface->GetPlaneByIndex(0);
    auto* bytes = static_cast<std::uint8_t*>(plane->GetNative());
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i) bytes[y * plane->GetRowPitch() + i] = static_cast<std::uint8_t>(y * 12 + i);
    std::vector<std::uint8_t> out;
    ReadBGRASurface(surface.Get(), &out);
    ASSERT_EQ(out.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(out[i], i);
}

}  // namespace
