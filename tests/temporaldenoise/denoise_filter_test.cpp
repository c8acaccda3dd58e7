// TemporalDenoiseFilter through Process: the ramp at three strengths, in place
// and apart, with the CL and the CPU units; its previous output survives the
// reuse of the frame it was written into; the first frame after the start, a
// Reset or a size change comes out as it is; bad calls are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/temporaldenoise/temporal_denoise_filter.h"
#include "oxa/property_storage_impl.h"
#include "qor/standin.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 64, kHeight = 16;

int Ramp(int y) { return 40 + 4 * y; }

// Y rows 40 + 4y, plus d on rows 2 .. H-3; UV rows the same ramp on half the rows.
Bytes RampY(int d, int width = kWidth, int height = kHeight) {
    Bytes y(static_cast<std::size_t>(width) * height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            y[r * width + x] = static_cast<std::uint8_t>(Ramp(r) + (r >= 2 && r < height - 2 ? d : 0));
    return y;
}
Bytes RampUV(int width = kWidth, int height = kHeight) {
    Bytes uv(static_cast<std::size_t>(width) * height / 2);
    for (int r = 0; r < height / 2; ++r)
        for (int x = 0; x < width; ++x) uv[r * width + x] = static_cast<std::uint8_t>(Ramp(r));
    return uv;
}

struct RampCase {
    int strength;
    int d;
    int expectedD;  // what the second frame keeps of d
};

class DenoiseFilter : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // Runs frame 1 (the ramp) and frame 2 (the ramp plus d) through a new
    // filter with that unit; inPlace reuses one frame for input and output.
    std::vector<Bytes> TwoFrames(const RampCase& c, int unit, bool inPlace) {
        FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
        EXPECT_EQ(h.filter.SetProperty(L"TemporalDenoiseStrength", oxa_int32{c.strength}), OxaResult::Ok);
        EXPECT_EQ(h.filter.SetProperty(L"FrameTemporalDenoise", oxa_int32{unit}), OxaResult::Ok);
        auto src = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
        auto dst = inPlace ? nullptr : NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
        OxaFrameImpl* out = inPlace ? src.get() : dst.get();
        std::vector<Bytes> results;
        for (const int d : {0, c.d}) {
            WritePlane(src->GetPlane(OxaPlaneId::PlaneY), RampY(d));
            WritePlane(src->GetPlane(OxaPlaneId::PlaneUV), RampUV());
            EXPECT_EQ(h.filter.Process(&context, src.get(), out), OxaResult::Ok);
            results.push_back(ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)));
            EXPECT_EQ(ReadPlane(out->GetPlane(OxaPlaneId::PlaneUV)), RampUV());
        }
        return results;
    }

    OxaDeviceImpl* device = nullptr;
    OxaPropertyStorageImpl context;
};

TEST_F(DenoiseFilter, RampFramesPassFirstThenKeepWhatTheStrengthLets) {
    const RampCase cases[] = {{1, 4, 4}, {64, 4, 1}, {64, 10, 10}, {100, 4, 1}, {100, 10, 4}};
    for (const RampCase& c : cases) {
        for (const int unit : {0, 1}) {
            for (const bool inPlace : {false, true}) {
                SCOPED_TRACE("strength " + std::to_string(c.strength) + " d " + std::to_string(c.d) +
                             (unit ? " CPU" : " CL") + (inPlace ? " in place" : " apart"));
                const std::vector<Bytes> out = TwoFrames(c, unit, inPlace);
                ASSERT_EQ(out.size(), 2u);
                EXPECT_EQ(out[0], RampY(0));
                EXPECT_EQ(out[1], RampY(c.expectedD));
            }
        }
    }
}

// Noise that the neighbour limit does not hold: a first frame blended against
// anything but itself would change (dark noise: small values blend slowly).
Bytes Noise(std::size_t size, unsigned seed) {
    Bytes b(size);
    for (auto& v : b) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(16 + (seed >> 16) % 40);
    }
    return b;
}

TEST_F(DenoiseFilter, TheFirstFrameAfterTheStartAResetOrASizeChangeComesOutAsItIs) {
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "CPU" : "CL");
        FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
        ASSERT_EQ(h.filter.SetProperty(L"TemporalDenoiseStrength", oxa_int32{100}), OxaResult::Ok);
        ASSERT_EQ(h.filter.SetProperty(L"FrameTemporalDenoise", oxa_int32{unit}), OxaResult::Ok);
        const struct {
            const char* when;
            int width, height;
            bool reset;
        } starts[] = {{"start", kWidth, kHeight, false}, {"reset", kWidth, kHeight, true}, {"size", 32, 12, false}};
        unsigned seed = 1;
        for (const auto& start : starts) {
            SCOPED_TRACE(start.when);
            if (start.reset) {
                ASSERT_EQ(h.filter.Reset(), OxaResult::Ok);
            }
            auto frame = NewNv12Frame(device, OxaFrameType::Progressive, start.width, start.height);
            const std::size_t luma = static_cast<std::size_t>(start.width) * start.height;
            const Bytes y = Noise(luma, seed++), uv = Noise(luma / 2, seed++);
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), y);
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), uv);
            ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
            EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), y);
            EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneUV)), uv);
            // The next frame, the same noise darker by 2, is smoothed against it.
            Bytes darker = y;
            for (auto& v : darker) v = static_cast<std::uint8_t>(v - 2);
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), darker);
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), uv);
            ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
            EXPECT_NE(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), darker);
        }
    }
}

// A first frame whose copy into the previous output fails leaves none: the
// next frame, another picture, starts the recursion and passes unchanged
// (not blended against what the new image held).
TEST_F(DenoiseFilter, AFailedFirstCopyLeavesNoPreviousOutput) {
    qor::QORInterface* compute = SharedContext()->GetDeviceCompute(qor::QOR_MEMORY_OPENCL);
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "CPU" : "CL");
        FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
        ASSERT_EQ(h.filter.SetProperty(L"TemporalDenoiseStrength", oxa_int32{100}), OxaResult::Ok);
        ASSERT_EQ(h.filter.SetProperty(L"FrameTemporalDenoise", oxa_int32{unit}), OxaResult::Ok);
        auto frame = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
        const std::size_t luma = static_cast<std::size_t>(kWidth) * kHeight;
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), Noise(luma, 3));
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), Noise(luma / 2, 4));
        ASSERT_EQ(qor::QORStandinFailCall(compute, qor::QORStandinCall::Copy, 1, qor::QOR_FAIL), qor::QOR_OK);
        OxaResult failed;
        {
            TraceCapture traces;
            failed = h.filter.Process(&context, frame.get(), frame.get());
        }
        qor::QORStandinFailCall(compute, qor::QORStandinCall::Copy, 0, qor::QOR_OK);
        EXPECT_NE(failed, OxaResult::Ok);
        const Bytes y = Noise(luma, 5), uv = Noise(luma / 2, 6);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), y);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), uv);
        ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
        EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), y);
        EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneUV)), uv);
    }
}

// Fields and frames of no known type run no unit; the destination then is the
// previous output: a second frame equal to it passes unchanged.
TEST_F(DenoiseFilter, AFrameOfNoKnownTypeRunsNoUnitButBecomesThePreviousOutput) {
    for (const OxaFrameType type : {OxaFrameType::Field, OxaFrameType::Unknown}) {
        FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
        auto odd = NewNv12Frame(device, type, kWidth, kHeight);
        auto out = NewNv12Frame(device, type, kWidth, kHeight);
        const Bytes prepared = RampY(10);
        WritePlane(out->GetPlane(OxaPlaneId::PlaneY), prepared);
        WritePlane(out->GetPlane(OxaPlaneId::PlaneUV), RampUV());
        ASSERT_EQ(h.filter.Process(&context, odd.get(), out.get()), OxaResult::Ok);
        EXPECT_EQ(ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)), prepared);

        auto frame = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), RampY(14));
        WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), RampUV());
        ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
        // d = 4 against the kept frame at strength 64: one level of it remains.
        EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), RampY(11));
    }
}

// Each size change gives both previous planes the new size, holding the first
// frame at it: that frame passes, and the next one is denoised against it.
TEST_F(DenoiseFilter, ASizeChangeStartsBothPlanesAfresh) {
    FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
    const struct {
        int width, height;
    } sizes[] = {{kWidth, kHeight}, {32, 12}, {kWidth, kHeight}};
    for (const auto& size : sizes) {
        auto frame = NewNv12Frame(device, OxaFrameType::Progressive, size.width, size.height);
        for (const auto& [d, kept] : {std::pair{0, 0}, std::pair{4, 1}}) {
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), RampY(d, size.width, size.height));
            WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), RampUV(size.width, size.height));
            ASSERT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
            EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneY)), RampY(kept, size.width, size.height))
                << size.width << "x" << size.height << " d " << d;
            EXPECT_EQ(ReadPlane(frame->GetPlane(OxaPlaneId::PlaneUV)), RampUV(size.width, size.height));
        }
    }
}

TEST_F(DenoiseFilter, BadCallsAreRefusedWithTheirTexts) {
    FilterHarness<TemporalDenoiseFilter> h(device, "TemporalDenoise");
    auto frame = NewNv12Frame(device, OxaFrameType::Progressive, kWidth, kHeight);
    {
        TraceCapture traces;
        EXPECT_EQ(h.filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidPointer);
        EXPECT_EQ(h.filter.NegotiateInput(nullptr), OxaResult::InvalidPointer);
        EXPECT_EQ(h.filter.NegotiateOutput(nullptr, nullptr), OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"(pContext != 0 && pSrcFrame != 0 && pDstFrame != 0) failed"));
        EXPECT_TRUE(traces.Contains(L"(pInMeta != 0) failed"));
        EXPECT_TRUE(traces.Contains(L"(pInMeta != 0 && pOutMeta != 0) failed"));
    }
    {
        OxaFrameImpl empty(OxaFrameFormat::NV12, OxaFrameType::Progressive, kWidth, kHeight);
        TraceCapture traces;
        EXPECT_EQ(h.filter.Process(&context, frame.get(), &empty), OxaResult::InvalidPointer);
        EXPECT_EQ(traces.Records().size(), 1u);
    }
    {
        ASSERT_EQ(h.filter.SetProperty(L"FrameTemporalDenoise", oxa_int32{2}), OxaResult::Ok);
        TraceCapture traces;
        EXPECT_EQ(h.filter.Process(&context, frame.get(), frame.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Contains(L"(ExecutionUnit<FrameTemporalDenoise>() != NULL) failed"));
    }
}

}  // namespace
