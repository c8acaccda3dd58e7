// The deinterlacers' launch: the work-group size when the kernel's compile
// size is unknown.
#include <gtest/gtest.h>

#include "features/deinterlace/deinterlace_support.h"

using namespace oxa;

namespace {

// A kernel whose compile-size query gives result and size; records the launch.
class LaunchRecorder : public OxaKernel {
public:
    LaunchRecorder(OxaResult result, qor_size size) : m_result(result), m_size(size) {}

    OxaResult SetArgImage(oxa_uint32, OxaImage*, const OxaInOut&) override { return OxaResult::Ok; }
    OxaResult SetArgImageAs(oxa_uint32, OxaImage*, const OxaChannelOrder&, const OxaChannelType&,
                            const OxaInOut&) override {
        return OxaResult::Ok;
    }
    OxaResult SetArgImageAsBuffer(oxa_uint32, OxaImage*, const OxaInOut&) override { return OxaResult::Ok; }
    OxaResult SetArgBuffer(oxa_uint32, OxaBuffer*, const OxaInOut&) override { return OxaResult::Ok; }
    OxaResult SetArgInt(oxa_uint32, oxa_int32) override { return OxaResult::Ok; }
    OxaResult SetArgInt(oxa_uint32, oxa_uint32) override { return OxaResult::Ok; }
    OxaResult SetArgFloat(oxa_uint32, oxa_float) override { return OxaResult::Ok; }
    OxaResult SetArg(oxa_uint32, qor_size, const void*) override { return OxaResult::Ok; }
    // The size is written even when the result is a failure, so a caller that looks only at the
    // size would take 32 from the failing case.
    OxaResult GetCompileWorkgroupSize(qor_size local[3]) override {
        local[0] = local[1] = m_size;
        local[2] = 1;
        return m_result;
    }
    // Copies the values, since the arrays belong to the caller. Two entries of each are read, so
    // the launch needs at least two dimensions and a non-null local size.
    OxaResult Execute(oxa_uint32, const qor_size*, const qor_size* global, const qor_size* local) override {
        for (int i = 0; i < 2; ++i) {
            this->global[i] = global[i];
            this->local[i] = local[i];
        }
        return OxaResult::Ok;
    }

    // Zero until Execute runs; no expected size is zero, so a launch that never reached the kernel
    // fails the checks.
    qor_size global[2] = {0, 0};
    qor_size local[2] = {0, 0};

private:
    OxaResult m_result;
    qor_size m_size;
};

TEST(DeintLaunch, AnUnknownOrZeroCompileSizeFallsBackToTheDefault) {
    struct Case {
        OxaResult result;
        qor_size reported;
        qor_size expectedX, expectedY;
    };
    // The last row reports 8, unlike either default dimension, so it passes only if the reported
    // size is used.
    const Case cases[] = {{OxaResult::Ok, 0, 16, 4}, {OxaResult::Fail, 32, 16, 4}, {OxaResult::Ok, 8, 8, 8}};
    for (const Case& c : cases) {
        LaunchRecorder kernel(c.result, c.reported);
        ASSERT_EQ(DeintExecute(&kernel, 100, 30, L"file", L"facility", DeintLocalSize{16, 4}), OxaResult::Ok);
        EXPECT_EQ(kernel.local[0], c.expectedX);
        EXPECT_EQ(kernel.local[1], c.expectedY);
        // The global size is the picture size rounded up to whole work-groups: 100 gives 112 for
        // groups of 16 and 104 for groups of 8, while 30 gives 32 for groups of 4 or 8.
        EXPECT_EQ(kernel.global[0], (100 + c.expectedX - 1) / c.expectedX * c.expectedX);
        EXPECT_EQ(kernel.global[1], (30 + c.expectedY - 1) / c.expectedY * c.expectedY);
    }
}

}  // namespace
