// The deinterlace pipeline over the OpenCL device: which method runs for the
// mode and the history, the field each entry shows, and Reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "features/deinterlace/deinterlace_pipeline.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 36;
constexpr int kHeight = 12;

struct Picture {
    Bytes y, uv;
};

// One plane of rowBytes per row.
struct PackedPlane {
    int rowBytes;
    const Bytes& bytes;
    int Rows() const { return static_cast<int>(bytes.size()) / rowBytes; }
    int At(int x, int row) const { return bytes[static_cast<size_t>(row) * rowBytes + x]; }
};

// The field of that parity line-doubled onto the rows of parity isOdd.
Bytes Doubled(const PackedPlane& frame, int parity, int isOdd) {
    const int fieldRows = frame.Rows() / 2;
    Bytes out(frame.bytes.size());
    for (int y = 0; y < fieldRows; ++y) {
        const int neighbour = isOdd ? std::max(y - 1, 0) : std::min(y + 1, fieldRows - 1);
        for (int x = 0; x < frame.rowBytes; ++x) {
            const int value = frame.At(x, 2 * y + parity);
            out[static_cast<size_t>(2 * y + isOdd) * frame.rowBytes + x] = static_cast<std::uint8_t>(value);
            out[static_cast<size_t>(2 * y + 1 - isOdd) * frame.rowBytes + x] =
                static_cast<std::uint8_t>((value + frame.At(x, 2 * neighbour + parity) + 1) >> 1);
        }
    }
    return out;
}

Picture Doubled(const Picture& frame, int parity, int isOdd) {
    return {Doubled({kWidth, frame.y}, parity, isOdd), Doubled({kWidth, frame.uv}, parity, isOdd)};
}

class DeinterlacePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        processor = std::make_unique<OxaProcessorImpl>(device);
        ASSERT_EQ(processor->CreateFeature("DeinterlacePipeline", &pipeline), OxaResult::Ok);
        for (int seed = 0; seed < 2; ++seed) {
            Picture p{Bytes(kWidth * kHeight), Bytes(kWidth * kHeight / 2)};
            for (size_t i = 0; i < p.y.size(); ++i) p.y[i] = static_cast<std::uint8_t>(i * 37 + seed * 101 + i / 9);
            for (size_t i = 0; i < p.uv.size(); ++i) p.uv[i] = static_cast<std::uint8_t>(i * 53 + seed * 7);
            frames.push_back(p);
        }
    }

    void InitFrame(OxaFrameImpl* frame, qor::QOR_FRAME_TYPE type) {
        qor::QORPtr<qor::QORSurface> surface;
        ASSERT_EQ(SharedContext()->AllocSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12, kWidth, height,
                                                &surface),
                  qor::QOR_OK);
        surface->SetFrameType(type);
        ASSERT_EQ(device->InitFrame(frame, surface.Get()), OxaResult::Ok);
    }

    // One field entry of frame with its phase; the progressive output.
    Picture Run(int frame, int phase, qor::QOR_FRAME_TYPE type = qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST) {
        OxaFrameImpl input, output;
        InitFrame(&input, type);
        InitFrame(&output, qor::QOR_FRAME_PROGRESSIVE);
        WritePlane(input.GetPlane(OxaPlaneId::PlaneY), frames[frame].y);
        WritePlane(input.GetPlane(OxaPlaneId::PlaneUV), frames[frame].uv);
        OxaPropertyStorageImpl context;
        EXPECT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{phase}), OxaResult::Ok);
        EXPECT_EQ(processor->BeginFrame(&input, &context), OxaResult::Ok);
        EXPECT_EQ(processor->EnqueueFeature(pipeline), OxaResult::Ok);
        EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return {ReadPlane(output.GetPlane(OxaPlaneId::PlaneY)), ReadPlane(output.GetPlane(OxaPlaneId::PlaneUV))};
    }

    static void ExpectPicture(const Picture& expected, const Picture& actual, const char* what) {
        EXPECT_TRUE(expected.y == actual.y) << what << ": luma differs";
        EXPECT_TRUE(expected.uv == actual.uv) << what << ": chroma differs";
    }

    int height = kHeight;
    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<OxaProcessorImpl> processor;
    OxaInterfacePtr<OxaFeature> pipeline;
    std::vector<Picture> frames;
};

// The first entries of a stream run Bob: entry 1 doubles its own field (the
// first in time: top, or bottom for bottom-field-first input), entry 2 the
// field of age 1, and from entry 3 Weave joins the two fields of frame 0
// whatever the field order. Pull-down detection knows no cadence over these
// entries and deinterlaces them as without it.
TEST_F(DeinterlacePipelineTest, WeaveRunsFromTheThirdEntryAndBobBefore) {
    ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", oxa_int32{DeinterlaceMethodWeave}), OxaResult::Ok);
    for (qor::QOR_FRAME_TYPE type : {qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, qor::QOR_FRAME_INTERLEAVED_ODD_FIRST})
        for (bool pulldown : {false, true}) {
            SCOPED_TRACE(type * 10 + pulldown);
            const int first = type == qor::QOR_FRAME_INTERLEAVED_ODD_FIRST ? 1 : 0;
            pipeline->Reset();
            ASSERT_EQ(pipeline->SetProperty(L"PulldownDetectionEnable", pulldown), OxaResult::Ok);
            ExpectPicture(Doubled(frames[0], first, first), Run(0, 0, type), "entry 1");
            ExpectPicture(Doubled(frames[0], first, first), Run(0, 1, type), "entry 2");
            ExpectPicture(frames[0], Run(1, 0, type), "entry 3");
        }
}

// A still ramp (luma 10 x row, chroma 7 x row, 26 rows) comes back through
// each method as it is, for both field orders alike; Bob's edge missing row
// repeats the field's edge row.
TEST_F(DeinterlacePipelineTest, AStillRampComesBackForBothFieldOrders) {
    height = 26;
    Picture ramp{Bytes(kWidth * height), Bytes(kWidth * height / 2)};
    for (size_t i = 0; i < ramp.y.size(); ++i) ramp.y[i] = static_cast<std::uint8_t>(10 * (i / kWidth));
    for (size_t i = 0; i < ramp.uv.size(); ++i) ramp.uv[i] = static_cast<std::uint8_t>(7 * (i / kWidth));
    frames.assign(1, ramp);
    // No field reaches the odd chroma plane's last row: it repeats the row above.
    const auto lastChromaRepeated = [](Picture p) {
        std::copy(p.uv.end() - 2 * kWidth, p.uv.end() - kWidth, p.uv.end() - kWidth);
        return p;
    };
    struct Method {
        oxa_int32 mode;
        int firstEntry;  // the first entry that runs the method itself
    };
    const Method methods[] = {{DeinterlaceMethodBOB, 0},
                              {DeinterlaceMethodWeave, 2},
                              {DeinterlaceMethodMA2, 3},
                              {DeinterlaceMethodCAF7, 3}};
    for (qor::QOR_FRAME_TYPE type : {qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, qor::QOR_FRAME_INTERLEAVED_ODD_FIRST})
        for (const Method& method : methods) {
            SCOPED_TRACE(type * 10 + method.mode);
            pipeline->Reset();
            ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", method.mode), OxaResult::Ok);
            for (int entry = 0; entry < 6; ++entry) {
                const Picture out = Run(0, entry % 2, type);
                if (entry < method.firstEntry) continue;
                if (method.mode != DeinterlaceMethodBOB) {
                    ExpectPicture(lastChromaRepeated(ramp), out, "woven");
                    continue;
                }
                // The field shown: the entry's own at first, then the one of age 1.
                const int newest = (entry % 2) ^ (type == qor::QOR_FRAME_INTERLEAVED_ODD_FIRST ? 1 : 0);
                const int parity = entry == 0 ? newest : newest ^ 1;
                ExpectPicture(lastChromaRepeated(Doubled(ramp, parity, parity)), out, "bobbed");
                EXPECT_EQ(out.y[0], parity ? 10 : 0);
                EXPECT_EQ(out.y[kWidth * (height - 1)], parity ? 250 : 240);
            }
        }
}

// Auto and BOB run Bob on the field of age 1 (the bottom field of frame 1)
// with a full history.
TEST_F(DeinterlacePipelineTest, AutoRunsBob) {
    const oxa_int32 modes[] = {DeinterlaceMethodAuto, DeinterlaceMethodBOB};
    for (oxa_int32 mode : modes) {
        SCOPED_TRACE(mode);
        pipeline->Reset();
        ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", mode), OxaResult::Ok);
        Run(0, 0);
        Run(0, 1);
        Run(1, 0);
        Run(1, 1);
        ExpectPicture(Doubled(frames[1], 1, 1), Run(0, 0), "entry 5");
    }
}

// MA2 and CAF7 run once four fields are known: on a still picture every
// missing row is the next field's (the temporal average of two equal
// fields), so the frame comes back whole; before, Bob runs.
TEST_F(DeinterlacePipelineTest, MotionAdaptiveMethodsRebuildAStillFrameFromTheFourthEntry) {
    for (oxa_int32 mode : {DeinterlaceMethodMA2, DeinterlaceMethodCAF7}) {
        SCOPED_TRACE(mode);
        pipeline->Reset();
        ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", mode), OxaResult::Ok);
        ExpectPicture(Doubled(frames[0], 0, 0), Run(0, 0), "entry 1");
        Run(0, 1);
        ExpectPicture(Doubled(frames[0], 1, 1), Run(0, 0), "entry 3");
        ExpectPicture(frames[0], Run(0, 1), "entry 4");
        ExpectPicture(frames[0], Run(0, 0), "entry 5");
    }
}

// A method that did not run for the previous entry starts afresh: MA2 after a
// Bob entry keeps no motion from the entries before it, so it gives what MA2
// gives after Bob alone.
TEST_F(DeinterlacePipelineTest, AMethodThatDidNotRunForThePreviousEntryStartsAfresh) {
    const auto runEntries = [&](oxa_int32 firstMode) {
        pipeline->Reset();
        EXPECT_EQ(pipeline->SetProperty(L"DeinterlacingMode", firstMode), OxaResult::Ok);
        for (int entry = 0; entry < 6; ++entry) Run(entry / 2 % 2, entry % 2);
        EXPECT_EQ(pipeline->SetProperty(L"DeinterlacingMode", oxa_int32{DeinterlaceMethodBOB}), OxaResult::Ok);
        Run(1, 0);
        EXPECT_EQ(pipeline->SetProperty(L"DeinterlacingMode", oxa_int32{DeinterlaceMethodMA2}), OxaResult::Ok);
        return Run(1, 1);
    };
    const Picture afterMotion = runEntries(DeinterlaceMethodMA2);
    ExpectPicture(runEntries(DeinterlaceMethodBOB), afterMotion, "MA2 after Bob");
}

// Each method runs Bob until the history holds the fields it reads: entry 1
// doubles its own field, later entries the field of age 1.
TEST_F(DeinterlacePipelineTest, EachMethodFallsBackToBobOnAShortHistory) {
    struct Method {
        oxa_int32 mode;
        int bobEntries;
    };
    const Method methods[] = {{DeinterlaceMethodWeave, 2},
                              {DeinterlaceMethodMA2, 3},
                              {DeinterlaceMethodCAF7, 3},
                              {DeinterlaceMethodDirectional, 4}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.mode);
        pipeline->Reset();
        ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", method.mode), OxaResult::Ok);
        for (int entry = 0; entry < method.bobEntries; ++entry) {
            const Picture out = Run(entry / 2 % 2, entry % 2);
            const int shown = entry == 0 ? 0 : entry - 1;
            ExpectPicture(Doubled(frames[shown / 2 % 2], shown % 2, shown % 2), out, "bob entry");
        }
    }
}

// A still textured picture through Directional, top field first and bottom
// field first: after the five fields of warm-up every output is the picture
// itself (the output lags two fields).
TEST_F(DeinterlacePipelineTest, DirectionalRebuildsAStillPictureAfterWarmUp) {
    for (qor::QOR_FRAME_TYPE type : {qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, qor::QOR_FRAME_INTERLEAVED_ODD_FIRST}) {
        SCOPED_TRACE(type);
        pipeline->Reset();
        ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", oxa_int32{DeinterlaceMethodDirectional}),
                  OxaResult::Ok);
        for (int entry = 0; entry < 12; ++entry) {
            const Picture out = Run(0, entry % 2, type);
            if (entry >= 4 + 5) ExpectPicture(frames[0], out, "after warm-up");
        }
    }
}

TEST_F(DeinterlacePipelineTest, AfterResetTheNextEntryRunsBobOnItsOwnField) {
    ASSERT_EQ(pipeline->SetProperty(L"DeinterlacingMode", oxa_int32{DeinterlaceMethodWeave}), OxaResult::Ok);
    Run(0, 0);
    Run(0, 1);
    ExpectPicture(frames[0], Run(1, 0), "weave");
    pipeline->Reset();
    ExpectPicture(Doubled(frames[1], 1, 1), Run(1, 1), "after reset");
}

// The first entry shows its own field, the splitter's choice by field order
// and phase, on the rows of that field's parity (bottom-field-first too).
TEST_F(DeinterlacePipelineTest, TheFieldFollowsTheFieldOrderAndThePhase) {
    struct Case {
        qor::QOR_FRAME_TYPE type;
        int phase;
        int parity;
    };
    const Case cases[] = {{qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, 0, 0}, {qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, 1, 1},
                          {qor::QOR_FRAME_INTERLEAVED_ODD_FIRST, 0, 1},  {qor::QOR_FRAME_INTERLEAVED_ODD_FIRST, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.phase);
        pipeline->Reset();
        ExpectPicture(Doubled(frames[0], c.parity, c.parity), Run(0, c.phase, c.type), "first entry");
    }
}

// Film frame index: a bright bar moving 3 pixels a frame over a dark ramp
// that brightens by one a frame; chroma alike.
Picture FilmFrame(int index, int height) {
    Picture p{Bytes(kWidth * height), Bytes(kWidth * height / 2)};
    const int left = 4 + 3 * (index % 6);
    const auto value = [&](int x, int y, int bar, int ground) {
        return static_cast<std::uint8_t>(x >= left && x < left + 8 && y >= 2 ? bar : ground + y + index);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x) p.y[y * kWidth + x] = value(x, y, 220, 16);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < kWidth; ++x) p.uv[y * kWidth + x] = value(x & ~1, 2 * y, 60 + 20 * (x & 1), 100);
    return p;
}

// Rows of parity from a, the others from b.
Picture Interleaved(const Picture& a, const Picture& b, int parity) {
    Picture out = b;
    for (Bytes Picture::*plane : {&Picture::y, &Picture::uv})
        for (std::size_t row = parity; row < (a.*plane).size() / kWidth; row += 2)
            std::copy_n((a.*plane).begin() + row * kWidth, kWidth, (out.*plane).begin() + row * kWidth);
    return out;
}

// 3:2 pull-down of the film: film frames give 2 and 3 fields in turn, fields
// alternate in parity from firstParity, and each interlaced frame holds two
// successive fields; the frame at cut, if any, is left out (an edit).
std::vector<Picture> Telecined(const std::vector<Picture>& film, int firstParity, int cut) {
    std::vector<int> filmOf;
    for (std::size_t k = 0; k < film.size(); ++k)
        for (int r = 0; r < (k % 2 ? 3 : 2); ++r) filmOf.push_back(static_cast<int>(k));
    std::vector<Picture> frames;
    for (std::size_t f = 0; f + 1 < filmOf.size(); f += 2)
        if (static_cast<int>(f / 2) != cut)
            frames.push_back(Interleaved(film[filmOf[f]], film[filmOf[f + 1]], firstParity));
    return frames;
}

// Telecined film through the pipeline with pull-down detection: once locked,
// every output is a film frame, each in turn, none left out; an edit that
// breaks the cadence loses the lock (the fields are deinterlaced) until the
// detector locks again. For both field orders.
TEST_F(DeinterlacePipelineTest, PullDownIsRebuiltFromTheFilmFrames) {
    height = 24;
    std::vector<Picture> film;
    for (int k = 0; k < 30; ++k) film.push_back(FilmFrame(k, height));
    struct Case {
        qor::QOR_FRAME_TYPE type;
        int cut;  // the interlaced frame left out, -1 for none
    } const cases[] = {{qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, -1},
                       {qor::QOR_FRAME_INTERLEAVED_ODD_FIRST, -1},
                       {qor::QOR_FRAME_INTERLEAVED_EVEN_FIRST, 16},
                       {qor::QOR_FRAME_INTERLEAVED_ODD_FIRST, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " cut " << c.cut);
        frames = Telecined(film, c.type == qor::QOR_FRAME_INTERLEAVED_ODD_FIRST ? 1 : 0, c.cut);
        pipeline->Reset();
        ASSERT_EQ(pipeline->SetProperty(L"PulldownDetectionEnable", true), OxaResult::Ok);
        std::vector<int> shown;  // the film frame of each output, -1 for none
        for (std::size_t entry = 0; entry < 2 * frames.size(); ++entry) {
            const Picture out = Run(static_cast<int>(entry / 2), static_cast<int>(entry % 2), c.type);
            const auto same = std::find_if(film.begin(), film.end(),
                                           [&](const Picture& p) { return p.y == out.y && p.uv == out.uv; });
            shown.push_back(same == film.end() ? -1 : static_cast<int>(same - film.begin()));
        }
        // Runs of film frames: each a frame later than the one before, each shown 2 or 3 times.
        std::vector<std::pair<std::size_t, std::size_t>> locked;  // [first, last) entries
        for (std::size_t e = 0; e < shown.size(); ++e) {
            if (shown[e] < 0) continue;
            if (locked.empty() || shown[e - 1] < 0) locked.push_back({e, e});
            locked.back().second = e + 1;
        }
        ASSERT_EQ(locked.size(), c.cut < 0 ? 1u : 2u);
        EXPECT_LT(locked.front().first, 20u);
        for (const auto& run : locked) {
            for (std::size_t e = run.first + 1; e < run.second; ++e) {
                EXPECT_TRUE(shown[e] == shown[e - 1] || shown[e] == shown[e - 1] + 1) << "entry " << e;
                EXPECT_FALSE(e >= run.first + 3 && shown[e] == shown[e - 3]) << "entry " << e;
            }
        }
        EXPECT_EQ(locked.back().second, shown.size());
        EXPECT_GE(shown.back(), static_cast<int>(film.size()) - 2);
    }
}

TEST_F(DeinterlacePipelineTest, AContextWithoutHistoryFailsWithoutATrace) {
    OxaPropertyStorageExImpl storage;
    const OxaPipelineParams params{processor.get(), &storage, "DeinterlacePipeline"};
    DeinterlacePipeline direct(&params);
    ASSERT_EQ(direct.Init(), OxaResult::Ok);
    OxaPropertyStorageImpl context;
    TraceCapture traces;
    EXPECT_EQ(direct.ExecuteDeint(&context), OxaResult::Fail);
    EXPECT_TRUE(traces.Records().empty());
    direct.Terminate();
}

}  // namespace
