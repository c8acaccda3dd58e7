// PyramidScaleKernelGPU: both kernels give the host rule's bytes on every
// byte of the level (widths that are no multiple of 4, single rows and
// columns, several groups each way), and refuse images that are not a level
// apart.
#include <gtest/gtest.h>

#include <random>

#include "features/pyramidscaler/pyramid_scaler_units.h"
#include "pyramidscaler/pyramid_reference.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Uploads a plane, runs the scaling unit on the shared OpenCL device and compares the bytes read
// back with a level computed on the host, then hands the unit image pairs that do not fit
// together. Scale carries the data through: source and destination are allocated and filled, the
// kernel for the pixel size runs, the queue is finished, and only then is the destination read.
// SetUp has to find a device first; without one the tests are skipped, so their bodies can use the
// pointer unchecked.
class PyramidUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> NewImage(OxaChannelOrder order, int width, int height) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::None,
                                     width, height, &image),
                  OxaResult::Ok);
        return image;
    }
    // The level the unit writes over a guard-filled image.
    Bytes Scale(int pixelSize, const Bytes& in, int width, int height) {
        const OxaChannelOrder order = pixelSize == 1 ? OxaChannelOrder::R : OxaChannelOrder::RG;
        OxaInterfacePtr<OxaImage> src = NewImage(order, width, height);
        WritePlane(src.Get(), in);
        OxaInterfacePtr<OxaImage> dst =
            NewImage(order, PyramidLevelWidth(width, pixelSize), PyramidLevelHeight(height));
        // The first ReadPlane serves only to learn the plane's byte count. A byte the kernel
        // leaves unwritten keeps 0xA5 and shows up as a mismatch wherever the expected byte
        // differs.
        WritePlane(dst.Get(), Bytes(ReadPlane(dst.Get()).size(), 0xA5));
        PyramidScaleKernelGPU unit(device, 0);
        EXPECT_EQ(pixelSize == 1 ? unit.PyramidScaleY(src.Get(), dst.Get()) : unit.PyramidScaleUV(src.Get(), dst.Get()),
                  OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return ReadPlane(dst.Get());
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(PyramidUnits, KernelsWriteTheHostRulesBytes) {
    // The seed is fixed and mt19937's sequence is set by the standard, so a failing byte can be
    // reproduced.
    std::mt19937 random(22);
    const struct {
        int pixelSize, width, height;
    } cases[] = {{1, 64, 64}, {1, 1, 1},  {1, 3, 2},   {1, 5, 35}, {1, 13, 33},  {1, 1366, 9}, {1, 4, 4},
                 {1, 300, 70}, {1, 258, 97}, {2, 1, 1}, {2, 3, 5},  {2, 683, 9}, {2, 150, 40}};
    for (const auto& c : cases) {
        Bytes in(static_cast<size_t>(c.width) * c.height * c.pixelSize);
        // Noise, with runs of black and white that overshoot the byte range.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<std::uint8_t>((i / 7) % 5 == 0 ? ((i / 3) % 2 ? 255 : 0) : random());
        const Bytes expected = PyramidLevelReference(in, c.width, c.height, c.pixelSize);
        const Bytes got = Scale(c.pixelSize, in, c.width, c.height);
        // The sizes must match before the loop, which indexes expected by got's length.
        ASSERT_EQ(got.size(), expected.size());
        const int rowBytes = PyramidLevelWidth(c.width, c.pixelSize) * c.pixelSize;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(int{got[i]}, int{expected[i]}) << c.pixelSize << " bytes per pixel, " << c.width << "x"
                                                     << c.height << ": byte " << i % rowBytes << " of row "
                                                     << i / rowBytes;
    }
}

TEST_F(PyramidUnits, RefusesImagesThatAreNoLevelApart) {
    OxaInterfacePtr<OxaImage> in = NewImage(OxaChannelOrder::R, 64, 64);
    OxaInterfacePtr<OxaImage> level = NewImage(OxaChannelOrder::R, 32, 32);
    OxaInterfacePtr<OxaImage> wide = NewImage(OxaChannelOrder::R, 36, 32);
    OxaInterfacePtr<OxaImage> tall = NewImage(OxaChannelOrder::R, 32, 33);
    // 16 RG pixels take 32 bytes a row, as many as the right level has, so the byte width alone
    // cannot give this pair away.
    OxaInterfacePtr<OxaImage> chroma = NewImage(OxaChannelOrder::RG, 16, 32);
    PyramidScaleKernelGPU unit(device, 0);
    TraceCapture traces;
    EXPECT_EQ(unit.PyramidScaleY(nullptr, level.Get()), OxaResult::InvalidArgument);
    EXPECT_EQ(unit.PyramidScaleY(in.Get(), nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"((pInImage != 0) && (pOutImage != 0)) failed\n"));
    const struct {
        OxaImage* in;
        OxaImage* out;
        bool uv;
    } refused[] = {{in.Get(), wide.Get(), false},  {in.Get(), tall.Get(), false}, {level.Get(), level.Get(), false},
                   {in.Get(), chroma.Get(), false}, {in.Get(), level.Get(), true}};
    for (const auto& r : refused) {
        // Cleared for every pair, so the single record counted below belongs to this refusal.
        traces.Clear();
        EXPECT_EQ(r.uv ? unit.PyramidScaleUV(r.in, r.out) : unit.PyramidScaleY(r.in, r.out),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(traces.Records().size(), 1u);
    }
    // The same unit, after all its refusals, still accepts a matching pair.
    EXPECT_EQ(unit.PyramidScaleY(in.Get(), level.Get()), OxaResult::Ok);
}

}  // namespace
