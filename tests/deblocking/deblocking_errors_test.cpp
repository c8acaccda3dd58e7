// Bad arguments of the deblocking filter and units, and a failing zero fill of
// the maps: each gives its code and its trace, and nothing runs on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "deblocking/deblocking_support.h"
#include "features/deblocking/deblocking_filter.h"
#include "features/deblocking/deblocking_units.h"
#include "oxa/frame_output_meta.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace deblocking_test;
using testing_support::SharedDevice;
using testing_support::TraceCapture;

namespace {

// Feeds the deblocking filter and its four units null pointers, maps one entry too short and
// planes of the wrong kind or width, then makes a device's buffer fills fail. The tests compare
// the returned code and the exact trace text, and download the frame or read back the map to see
// that a refused call wrote nothing. The first test also negotiates an output for a valid NV12
// input and reads the defaults from the property storage. FillFailingDevice supplies the failure
// through a flag, which a test can raise and lower between two frames of one filter.
class DeblockingErrors : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so the bodies use device without a
    // null check.
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaDeviceImpl* device = nullptr;
};

TEST_F(DeblockingErrors, FilterChecksItsPointersAndRunsInPlace) {
    OxaPropertyStorageExImpl storage;
    const OxaFilterParams params{device, &storage, "Deblocking"};
    DeblockingFilter filter(&params);
    ASSERT_EQ(filter.Init(), OxaResult::Ok);
    TraceCapture traces;
    EXPECT_EQ(filter.NegotiateInput(nullptr), OxaResult::InvalidPointer);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0) failed\n"));
    EXPECT_EQ(filter.NegotiateOutput(nullptr, nullptr), OxaResult::InvalidPointer);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0 && pOutMeta != 0) failed\n"));
    auto frame = NewFrame(device, 16, 16);
    // Both frames are valid here, so the refusal comes from the null context alone, although the
    // trace names all three pointers.
    EXPECT_EQ(filter.Process(nullptr, frame.get(), frame.get()), OxaResult::InvalidPointer);
    EXPECT_TRUE(traces.Has(L"(pContext != 0 && pSrcFrame != 0 && pDstFrame != 0) failed\n"));

    const OxaFrameMeta in{OxaFrameFormat::NV12, OxaFrameType::Progressive, 720, 576, OxaPlanesSet::None};
    OxaFrameOutputMeta out{};
    ASSERT_EQ(filter.NegotiateOutput(&in, &out), OxaResult::Ok);
    // NV12 has a luma plane and one interleaved chroma plane. The same mask is expected for the
    // output planes and for those that may be processed in place.
    const OxaPlanesSet nv12 = OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV);
    EXPECT_EQ(out.width, 720);
    EXPECT_EQ(out.height, 576);
    EXPECT_EQ(out.planes, nv12);
    EXPECT_EQ(out.inPlace, nv12);
    EXPECT_EQ(out.attachable, OxaPlanesSet::None);
    EXPECT_EQ(storage.HasProperty(L"DrawBlockMap"), true);
    // Starts at 0 so that the 50 checked below must have come from the storage.
    oxa_int32 strength = 0;
    EXPECT_EQ(storage.GetProperty(L"DeblockingStrength", &strength), OxaResult::Ok);
    EXPECT_EQ(strength, 50);
    filter.Terminate();
}

// Every unit, CL and CPU, with one argument that does not fit: nothing is written.
TEST_F(DeblockingErrors, UnitsRefuseMapsAndPlanesThatDoNotFit) {
    auto frame = NewFrame(device, 64, 32);  // 8 x 4 blocks
    auto narrow = NewFrame(device, 32, 32);
    Upload(*frame, BlockyPicture(64, 32, 1));
    const Picture before = Download(device, *frame);
    // One 4-byte entry per block: 32 blocks need 128 bytes, which this map has exactly. The small
    // map has 124, one entry short, so it fails the size check by the least possible amount.
    OxaInterfacePtr<OxaBuffer> fits = NewBuffer(device, 4 * 32);
    OxaInterfacePtr<OxaBuffer> small = NewBuffer(device, 4 * 31);
    OxaImage* y = frame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* uv = frame->GetPlane(OxaPlaneId::PlaneUV);
    // A frame 32 wide has a chroma plane of 16 pixels a row, while the 64-wide luma needs 32.
    OxaImage* narrowUV = narrow->GetPlane(OxaPlaneId::PlaneUV);
    for (int implementation = 0; implementation < 2; ++implementation) {
        SCOPED_TRACE(implementation == 0 ? "CL" : "CPU");
        DeblockingDetectBlocksCL detectCl(device, 0);
        DeblockingDetectBlocksCPU detectCpu(device, 0);
        DeblockingProcessWeightMapCL averageCl(device, 0);
        DeblockingProcessWeightMapCPU averageCpu(device, 0);
        DeblockingVerticalEdgesRemovalCL verticalCl(device, 0);
        DeblockingVerticalEdgesRemovalCPU verticalCpu(device, 0);
        DeblockingHorizontalEdgesRemovalCL horizontalCl(device, 0);
        DeblockingHorizontalEdgesRemovalCPU horizontalCpu(device, 0);
        // The cast gives both branches the common base type. Without it the CL and CPU classes,
        // neither derived from the other, would not compile in one conditional. The result is a
        // reference to the local unit, not a copy.
        DeblockingDetectBlocks& detect = implementation == 0 ? static_cast<DeblockingDetectBlocks&>(detectCl) : detectCpu;
        DeblockingProcessWeightMap& average =
            implementation == 0 ? static_cast<DeblockingProcessWeightMap&>(averageCl) : averageCpu;
        DeblockingVerticalEdgesRemoval& vertical =
            implementation == 0 ? static_cast<DeblockingVerticalEdgesRemoval&>(verticalCl) : verticalCpu;
        DeblockingHorizontalEdgesRemoval& horizontal =
            implementation == 0 ? static_cast<DeblockingHorizontalEdgesRemoval&>(horizontalCl) : horizontalCpu;
        // The lambdas capture by reference and run within the same pass of the loop, while the
        // units, maps and planes they use are alive. Apart from the one bad argument, the maps
        // passed are large enough for the 8 x 4 blocks.
        const struct {
            const char* name;
            std::function<OxaResult()> call;
            OxaResult expected;
            const wchar_t* trace;
        } cases[] = {
            {"small flag map", [&] { return detect.DetectBlocks(y, small, fits, fits, fits, 50); },
             OxaResult::InvalidArgument, L"(pMap->GetSize() >= 4 * blocks) failed\n"},
            {"no weight map", [&] { return detect.DetectBlocks(y, fits, fits, fits, nullptr, 50); },
             OxaResult::InvalidPointer, L"(pMap != 0) failed\n"},
            {"chroma plane as luma", [&] { return detect.DetectBlocks(uv, fits, fits, fits, fits, 50); },
             OxaResult::InvalidArgument, L"(pY->GetPixelSize() == 1) failed\n"},
            {"small averaged map", [&] { return average.ProcessWeightMap(fits, fits, fits, small, 8, 4); },
             OxaResult::InvalidArgument, L"(pMap->GetSize() >= 4 * blocks) failed\n"},
            {"narrow chroma", [&] { return vertical.VerticalEdgesRemoval(y, narrowUV, fits, fits, false); },
             OxaResult::InvalidArgument, L"(pUV holds the chroma blocks) failed\n"},
            {"no chroma", [&] { return horizontal.HorizontalEdgesRemoval(y, nullptr, fits, fits, false); },
             OxaResult::InvalidPointer, L"(pUV != 0) failed\n"},
            {"small weights", [&] { return horizontal.HorizontalEdgesRemoval(y, uv, fits, small, false); },
             OxaResult::InvalidArgument, L"(pMap->GetSize() >= 4 * blocks) failed\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new capture for each case: three cases expect the same map size trace, so one left
            // by an earlier case could otherwise satisfy a later check.
            TraceCapture traces;
            EXPECT_EQ(c.call(), c.expected);
            EXPECT_TRUE(traces.Has(c.trace));
        }
        // Checked after all the cases of one implementation. The comparison with zeros relies on
        // the short map having held zeros from the start.
        EXPECT_EQ(ReadBuffer(device, small), Bytes(4 * 31, 0));
        EXPECT_EQ(Download(device, *frame).y, before.y);
    }
}

// A device whose buffer fills fail once told to.
class FillFailingDevice : public OxaDeviceImpl {
public:
    using OxaDeviceImpl::OxaDeviceImpl;
    // While the flag is set, the fill is refused before it reaches the base class, so the
    // destination keeps its old bytes. Other device calls are unaffected.
    OxaResult FillBuffer(OxaBufferHandle* dst, qor_size dstOffset, qor_size dstSize, const void* pattern,
                         qor_size patternSize) override {
        if (failFills) return OxaResult::Fail;
        return OxaDeviceImpl::FillBuffer(dst, dstOffset, dstSize, pattern, patternSize);
    }
    bool failFills = false;
};

// The maps come from the device's pool: unfilled, they would hold what the
// last user left, so a failing fill fails the frame.
TEST_F(DeblockingErrors, AFailingZeroFillOfTheMapsIsReturned) {
    // A device of its own on the shared context, so that the failing fills do not reach tests that
    // use the shared device.
    FillFailingDevice failing(testing_support::SharedContext());
    ASSERT_EQ(failing.Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr), OxaResult::Ok);
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{&failing, &storage, "Deblocking"};
    DeblockingFilter filter(&params);
    ASSERT_EQ(filter.Init(), OxaResult::Ok);
    {
        // The frame belongs to the failing device. The enclosing block releases it before that
        // device is terminated below.
        auto frame = NewFrame(&failing, 32, 32);
        const Picture input = BlockyPicture(32, 32, 4);
        Upload(*frame, input);
        // Raised after the upload, so that creating the frame and filling it with the picture work
        // normally.
        failing.failFills = true;
        TraceCapture traces;
        EXPECT_EQ(filter.Process(&context, frame.get(), frame.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Has(L"1 : m_pclFlagV->Zero()\n"));
        // The filter ran in place, so unchanged luma shows that no edge removal followed the
        // failed fill.
        EXPECT_EQ(Download(&failing, *frame).y, input.y);
        // The next frame fills the maps again.
        failing.failFills = false;
        // The same filter instance must recover without a new Init.
        EXPECT_EQ(filter.Process(&context, frame.get(), frame.get()), OxaResult::Ok);
    }
    // The filter is terminated first, while the device its maps came from is still up.
    filter.Terminate();
    failing.Terminate();
}

}  // namespace
