// The frame analysis of the luma histogram, counted from the plane: the
// history over frames and the luma strength it lowers, kernel and host, and
// the histogram left cleared.
#include <gtest/gtest.h>

#include <vector>

#include "features/falsecontours/fcr_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bins = std::vector<oxa_uint32>;

class FcrAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaBuffer> NewBuffer(const void* bytes, qor_size size) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
        return buffer;
    }
    // Analyses one frame of the plane with a cleared histogram of 257 u32 and
    // returns the luma strength from 50; the histogram is cleared again.
    oxa_int32 Analyze(FCRAnalyzeHistogramYUnit& unit, OxaImage* plane, OxaBuffer* slider, OxaBuffer* history) {
        const Bins zero(257, 0);
        OxaInterfacePtr<OxaBuffer> bins = NewBuffer(zero.data(), 257 * 4);
        EXPECT_EQ(unit.FCRAnalyzeHistogramY(plane, bins.Get(), 50, slider, history), OxaResult::Ok);
        Bins after(257, 1);
        EXPECT_EQ(bins->CopyToHost(OxaSync::Blocking, 257 * 4, after.data()), OxaResult::Ok);
        EXPECT_EQ(after, zero);
        return ReadOne<oxa_int32>(slider);
    }
    template <class T>
    T ReadOne(OxaBuffer* buffer) {
        T value{};
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, sizeof value, &value), OxaResult::Ok);
        return value;
    }
    OxaDeviceImpl* device = nullptr;
};

// Four single bins step apart.
Bins SinglePeaks(int first, int step) {
    Bins h(256, 0);
    for (int k = 0; k < 4; ++k) h[first + step * k] = 10000;
    return h;
}

Bins WidePeaks() {
    Bins h(256, 0);
    for (int k = 0; k < 4; ++k) h[40 + 16 * k] = h[41 + 16 * k] = 10000;
    return h;
}

Bins Smooth() {
    Bins h(256, 0);
    for (int v = 30; v < 200; ++v) h[v] = 500 + static_cast<oxa_uint32>(v);
    return h;
}

// A picture of width x height whose luma values have these counts, the
// pixels left over 0 (a value the analysis does not read).
std::vector<std::uint8_t> PictureOf(const Bins& bins, int width, int height) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height, 0);
    std::size_t at = 0;
    for (int v = 0; v < 256; ++v)
        for (oxa_uint32 k = 0; k < bins[v]; ++k) picture.at(at++) = static_cast<std::uint8_t>(v);
    return picture;
}

TEST_F(FcrAnalysis, FourQualifyingFramesLowerTheLumaStrengthUntilOneDoesNot) {
    struct Frame {
        Bins bins;
        oxa_int32 cl, cpu;  // luma strength from 50
    };
    const std::vector<Frame> frames = {
        {SinglePeaks(24, 8), 50, 50}, {SinglePeaks(24, 8), 50, 50}, {SinglePeaks(24, 8), 50, 50},
        {SinglePeaks(24, 8), 0, 0},   {SinglePeaks(24, 8), 0, 0},   {Smooth(), 50, 50},
        {SinglePeaks(24, 8), 50, 50}, {WidePeaks(), 50, 50},        {WidePeaks(), 50, 50},
        {WidePeaks(), 50, 50},        {WidePeaks(), 50, 50},        {SinglePeaks(24, 2), 50, 50},
    };
    // An odd width (rows end inside a texel) and rows for several bands.
    const int width = 509, height = 210;
    FCRAnalyzeHistogramYUnitCL cl(device, 0);
    FCRAnalyzeHistogramYUnitCPU cpu(device, 0);
    for (bool onCl : {true, false}) {
        FCRAnalyzeHistogramYUnit& unit = onCl ? static_cast<FCRAnalyzeHistogramYUnit&>(cl) : cpu;
        const oxa_uint32 zero = 0;
        OxaInterfacePtr<OxaBuffer> history = NewBuffer(&zero, 4);
        OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&zero, 4);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            OxaInterfacePtr<OxaImage> plane =
                NewPlaneWith(device, width, height, PictureOf(frames[f].bins, width, height));
            EXPECT_EQ(Analyze(unit, plane.Get(), slider.Get(), history.Get()), onCl ? frames[f].cl : frames[f].cpu)
                << onCl << " frame " << f;
        }
        // The last frames: wide peaks qualify (history bits), the close single ones do not.
        EXPECT_EQ(ReadOne<oxa_uint32>(history.Get()), 0xE0000000u) << onCl;
    }
}

// Four single peaks spread over every row: each band's groups count a
// share, and the group that analyses runs after all of them (else bins
// counted after it would be left in the histogram).
TEST_F(FcrAnalysis, EveryBandIsCountedBeforeTheAnalysis) {
    struct Size {
        int width, height;
    };
    FCRAnalyzeHistogramYUnitCL cl(device, 0);
    FCRAnalyzeHistogramYUnitCPU cpu(device, 0);
    for (const Size s : {Size{1920, 1080}, Size{70, 37}, Size{3, 300}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(s.width) * s.height);
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>(24 + 8 * ((i % s.width + i / s.width) % 4));
        OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, s.width, s.height, picture);
        for (FCRAnalyzeHistogramYUnit* unit :
             {static_cast<FCRAnalyzeHistogramYUnit*>(&cl), static_cast<FCRAnalyzeHistogramYUnit*>(&cpu)}) {
            const oxa_uint32 zero = 0;
            OxaInterfacePtr<OxaBuffer> history = NewBuffer(&zero, 4);
            OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&zero, 4);
            for (int f = 0; f < 5; ++f)
                EXPECT_EQ(Analyze(*unit, plane.Get(), slider.Get(), history.Get()), f < 3 ? 50 : 0) << f;
        }
    }
}

TEST_F(FcrAnalysis, AHistogramWithoutTheCountIsRefused) {
    const std::vector<std::uint8_t> picture(64 * 8, 30);
    OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, 64, 8, picture);
    const Bins zero(257, 0);
    OxaInterfacePtr<OxaBuffer> shortBins = NewBuffer(zero.data(), 256 * 4);
    OxaInterfacePtr<OxaBuffer> bins = NewBuffer(zero.data(), 257 * 4);
    OxaInterfacePtr<OxaBuffer> slider = NewBuffer(zero.data(), 4);
    OxaInterfacePtr<OxaBuffer> history = NewBuffer(zero.data(), 4);
    FCRAnalyzeHistogramYUnitCL cl(device, 0);
    FCRAnalyzeHistogramYUnitCPU cpu(device, 0);
    for (FCRAnalyzeHistogramYUnit* unit :
         {static_cast<FCRAnalyzeHistogramYUnit*>(&cl), static_cast<FCRAnalyzeHistogramYUnit*>(&cpu)}) {
        TraceCapture traces;
        EXPECT_EQ(unit->FCRAnalyzeHistogramY(plane.Get(), shortBins.Get(), 50, slider.Get(), history.Get()),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(unit->FCRAnalyzeHistogramY(nullptr, bins.Get(), 50, slider.Get(), history.Get()),
                  OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"histogram of 256 bins and a count"));
    }
}

}  // namespace
