// The command line, the output file and the surfaces that carry frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "options.h"
#include "output_file.h"
#include "frame_output.h"
#include "input_surfaces.h"
#include "support/scratch_folder.h"
#include "surface_frames.h"
#include "tool_error.h"

using namespace pixmill_run;

namespace {

// Checks three parts of the tool: reading the command line, an output file that shows up only once
// committed, and the passage of frames between surfaces and plane bytes. Parse puts a program name
// before the arguments, as a real argv has. The surface tests get a new context each; they follow
// an input from Lend through Take until it is free again, and an output from its planes to the
// written y4m bytes.
ToolOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "pixmill-run");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, OperandsSetsAndFlags) {
    // Both spellings of --set add to one list in command-line order, and a lone - counts as an
    // operand, not as an option.
    const ToolOptions o = Parse({"--set", "OutputWidth=1280", "in.y4m", "--set=ScaleType=Lanczos", "-", "--timing"});
    EXPECT_EQ(o.input, "in.y4m");
    EXPECT_EQ(o.output, "-");
    EXPECT_EQ(o.assignments, (std::vector<std::string>{"OutputWidth=1280", "ScaleType=Lanczos"}));
    EXPECT_TRUE(o.timing);
    EXPECT_TRUE(Parse({"--list-properties"}).listProperties);
    EXPECT_TRUE(Parse({"--optimize"}).optimize);
    EXPECT_EQ(Parse({"--optimize", "a.y4m", "b.y4m"}).output, "b.y4m");
    EXPECT_EQ(Parse({"--format", "BGRA", "a.y4m", "b"}).format, "bgra");
    EXPECT_EQ(Parse({"--format=y4m", "a.y4m", "b"}).format, "y4m");
    // The first element spells out its type because bare brace lists alone would give the range
    // nothing to deduce from.
    for (std::vector<const char*> bad : {std::vector<const char*>{}, {"a.y4m"}, {"a", "b", "c"}, {"--set"},
                                         {"--frobnicate", "a", "b"}, {"--optimize", "a.y4m"},
                                         {"--format", "mp4", "a", "b"}, {"a", "b", "--format"}})
        EXPECT_THROW(Parse(bad), ToolError) << bad.size();
}

class OutputFileTest : public testing::Test {
protected:
    // Counts what is in the folder, so a leftover under another name than the output's is noticed
    // too.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    testing_support::ScratchFolder scratch{"pixmill-run-test"};
    // Declared after scratch, since members are initialised in that order and this one reads its
    // path.
    std::filesystem::path dir = scratch.Path();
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
    // A folder that does not exist is reported on construction, before there is anything to write.
    EXPECT_THROW(OutputFile((dir / "missing" / "out.y4m").string()), ToolError);
}

class SurfaceFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(qor::QORCreateContext(qor::QORContextConfig{}, &context), qor::QOR_OK);
        ASSERT_EQ(context->InitOpenCL(nullptr), qor::QOR_OK);  // the memory the component computes in
    }
    static Y4mFormat Format(int w, int h, Y4mInterlace interlace = Y4mInterlace::Progressive) {
        Y4mFormat format;
        format.width = w;
        format.height = h;
        format.rateNum = 25;
        format.rateDen = 1;
        format.interlace = interlace;
        return format;
    }
    qor::QORPtr<qor::QORContext> context;
};

TEST_F(SurfaceFrames, InputsCarryTheirTimingAndTheStreamsFieldOrder) {
    const std::pair<Y4mInterlace, qor::QOR_FRAME_TYPE> cases[] = {
        {Y4mInterlace::Progressive, qor::QOR_FRAME_PROGRESSIVE},
        {Y4mInterlace::TopFirst, qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST},
        {Y4mInterlace::BottomFirst, qor::QOR_FRAME_INTERLEAVED_ODD_FIRST}};
    for (const auto& [interlace, type] : cases) {
        const Y4mFormat format = Format(6, 4, interlace);
        qor::QORPtr<qor::QORSurface> surface = AllocInputSurface(context.Get(), format);
        SetInputTiming(surface.Get(), format, 1000, 400000);
        EXPECT_EQ(surface->GetPts(), 1000);
        EXPECT_EQ(surface->GetDuration(), 400000);
        EXPECT_EQ(surface->GetFrameType(), type);
    }
}

TEST_F(SurfaceFrames, InputSurfacesAreLentAgainOnlyWhenNothingElseHoldsThem) {
    // An odd size: the chroma plane drops the last column and row.
    InputSurfaces inputs(context.Get(), Format(7, 5));
    const InputSlot first = inputs.Lend();
    EXPECT_EQ(first.y.rowBytes, 7);
    EXPECT_EQ(first.y.rows, 5);
    EXPECT_EQ(first.uv.rowBytes, 6);
    EXPECT_EQ(first.uv.rows, 2);
    EXPECT_NE(inputs.Lend().index, first.index);  // the first is still lent
    qor::QORPtr<qor::QORSurface> held(inputs.Take(first));
    // What the component does with an input it keeps.
    ASSERT_EQ(qor::QORQuery<qor::QORSurfaceEx>(held.Get())->Convert(qor::QOR_MEMORY_OPENCL), qor::QOR_OK);
    // The loan of first has ended, but held still refers to its surface, so a different one must
    // be lent.
    const InputSlot third = inputs.Lend();
    EXPECT_NE(third.index, first.index);
    // Ends the loan of third; with no pointer kept, its surface can be lent again.
    inputs.Take(third);
    held.Reset();
    const InputSlot again = inputs.Lend();
    ASSERT_EQ(again.index, first.index);
    // Back in host memory, its planes writable where the surface shows them.
    held = qor::QORPtr<qor::QORSurface>(inputs.Take(again));
    EXPECT_EQ(held->GetMemoryType(), qor::QOR_MEMORY_SYSTEM);
    // Written through the slot and read back below through the surface: byte 5 is the V of the
    // last pair, and the second row starts one pitch in, which may be more than 6 bytes.
    again.uv.Row(1)[5] = 77;
    qor::QORPlane* uv = held->GetPlaneByIndex(1);
    EXPECT_EQ(static_cast<std::uint8_t*>(uv->GetNative())[uv->GetRowPitch() + 5], 77);
    // first is held again and the slot lent for the comparison above was never taken, so third is
    // the one left.
    EXPECT_EQ(inputs.Lend().index, third.index);
}

TEST_F(SurfaceFrames, OutputPlanesOfTheOtherFormatAreRefused) {
    qor::QORPtr<qor::QORSurface> bgra, nv12;
    ASSERT_EQ(context->AllocSurface(qor::QOR_MEMORY_SYSTEM, qor::QOR_SURFACE_BGRA, 3, 2, &bgra), qor::QOR_OK);
    ASSERT_EQ(context->AllocSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12, 6, 4, &nv12), qor::QOR_OK);
    const PlaneBytes plane = GetBGRAPlane(bgra.Get());
    // 3 pixels of 4 bytes each.
    EXPECT_EQ(plane.rowBytes, 12);
    EXPECT_EQ(plane.rows, 2);
    PlaneBytes y, uv;
    EXPECT_THROW(GetNV12Planes(bgra.Get(), "an output", &y, &uv), ToolError);
    EXPECT_THROW(GetBGRAPlane(nv12.Get()), ToolError);
    GetNV12Planes(nv12.Get(), "an output", &y, &uv);
    // The surface was allocated in OpenCL memory; its planes are plain pointers, so it has to be
    // in host memory by now.
    EXPECT_EQ(nv12->GetMemoryType(), qor::QOR_MEMORY_SYSTEM);
    EXPECT_EQ(uv.rowBytes, 6);
    EXPECT_EQ(uv.rows, 2);
}

TEST_F(SurfaceFrames, OutputFramesAreWrittenInOrderAndLetGoOnceWritten) {
    for (const WritingThread writing : {WritingThread::Own, WritingThread::Caller}) {
        SCOPED_TRACE(writing == WritingThread::Own ? "own thread" : "calling thread");
        const Y4mFormat format = Format(6, 4);
        std::vector<qor::QORPtr<qor::QORSurface>> surfaces;
        // want comes from the plain planar writer and got from FrameOutput, so the two must agree
        // byte for byte in either mode.
        std::stringstream want, got;
        {
            Y4mWriter expected(want, format);
            FrameOutput output(got, OutputKind::Y4m, format, format.rateNum, format.rateDen, 6, 4, writing);
            for (int i = 0; i < 8; ++i) {
                surfaces.push_back(AllocInputSurface(context.Get(), format));
                surfaces.back()->SetDuration(400000);
                PlaneBytes y, uv;
                GetNV12Planes(surfaces.back().Get(), "an output", &y, &uv);
                Yuv420Frame frame(format);
                // Successive frames differ by 40, so a swapped pair shows; values past 255 wrap
                // alike on both sides, as 7 * 40 + 23 = 303 does to 47.
                for (int row = 0; row < 4; ++row)
                    for (int x = 0; x < 6; ++x)
                        y.Row(row)[x] = frame.y[row * 6 + x] = static_cast<std::uint8_t>(i * 40 + row * 6 + x);
                for (int row = 0; row < 2; ++row)
                    for (int x = 0; x < 3; ++x) {
                        // U takes the even bytes and V the odd ones, while the planar frame keeps
                        // them apart.
                        uv.Row(row)[2 * x] = frame.u[row * 3 + x] = static_cast<std::uint8_t>(i * 7 + x);
                        uv.Row(row)[2 * x + 1] = frame.v[row * 3 + x] = static_cast<std::uint8_t>(200 - i - row);
                    }
                expected.Write(frame);
                output.Write(surfaces.back().Get());
            }
            // A thread of its own may still be writing when the loop ends, so the count and the
            // text are read only after Finish.
            output.Finish();
            EXPECT_EQ(output.FramesWritten(), 8);
        }
        EXPECT_EQ(got.str(), want.str());
        for (const auto& surface : surfaces) {
            // Release returns the count that is left, so this pair of calls reads it: 1 is the
            // reference in surfaces, and more would mean that the frame is still held elsewhere.
            surface->Acquire();
            EXPECT_EQ(surface->Release(), 1u);
        }
    }
}

}  // namespace
