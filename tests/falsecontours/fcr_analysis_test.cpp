// The histogram gather and the frame analysis: bins the analysis reads, the
// history over frames and the luma strength it lowers, kernel and host.
#include <gtest/gtest.h>

#include <vector>

#include "features/falsecontours/fcr_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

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
    FCRAnalyzeHistogramYUnitCL cl(device, 0);
    FCRAnalyzeHistogramYUnitCPU cpu(device, 0);
    for (bool onCl : {true, false}) {
        FCRAnalyzeHistogramYUnit& unit = onCl ? static_cast<FCRAnalyzeHistogramYUnit&>(cl) : cpu;
        const oxa_uint32 zero = 0;
        OxaInterfacePtr<OxaBuffer> history = NewBuffer(&zero, 4);
        OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&zero, 4);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            OxaInterfacePtr<OxaBuffer> bins = NewBuffer(frames[f].bins.data(), 1024);
            ASSERT_EQ(unit.FCRAnalyzeHistogramY(bins.Get(), 50, slider.Get(), history.Get()), OxaResult::Ok);
            EXPECT_EQ(ReadOne<oxa_int32>(slider.Get()), onCl ? frames[f].cl : frames[f].cpu) << onCl << " frame " << f;
            Bins after(256, 1);
            ASSERT_EQ(bins->CopyToHost(OxaSync::Blocking, 1024, after.data()), OxaResult::Ok);
            EXPECT_EQ(after, Bins(256, 0));
        }
        // The last frames: wide peaks qualify (history bits), the close single ones do not.
        EXPECT_EQ(ReadOne<oxa_uint32>(history.Get()), 0xE0000000u) << onCl;
    }
}

TEST_F(FcrAnalysis, GatherCountsTheBinsTheAnalysisReads) {
    const int width = 70, height = 37;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i * 7) % 251);
    OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, width, height, picture);
    ASSERT_FALSE(plane.IsNull());
    Bins expected(256, 0);
    for (std::uint8_t v : picture) ++expected[v];
    FCGatherHistogramUnitCL cl(device, 0);
    FCGatherHistogramUnitCPU cpu(device, 0);
    for (FCGatherHistogramUnit* unit : {static_cast<FCGatherHistogramUnit*>(&cl), static_cast<FCGatherHistogramUnit*>(&cpu)}) {
        const Bins zero(256, 0);
        OxaInterfacePtr<OxaBuffer> bins = NewBuffer(zero.data(), 1024);
        ASSERT_EQ(unit->FCRGatherHistogramY(bins.Get(), plane.Get(), 0, 0), OxaResult::Ok);
        Bins got(256);
        ASSERT_EQ(bins->CopyToHost(OxaSync::Blocking, 1024, got.data()), OxaResult::Ok);
        EXPECT_EQ(Bins(got.begin() + 16, got.end()), Bins(expected.begin() + 16, expected.end()));
    }
}

}  // namespace
