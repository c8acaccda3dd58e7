// The output stage's kernels build on the device with their work-group sizes (0: any size).
#include <gtest/gtest.h>

#include "features/blt/blt_kernels.h"
#include "support/device_fixture.h"

using namespace oxa;

namespace {

// Zero sizes stand for a kernel that declares no required work-group size, for which OpenCL
// reports 0 in all three dimensions.
struct KernelCase {
    OxaKernelDesc* desc;
    qor_size local0, local1;
};

TEST(BltKernels, EveryKernelBuildsWithItsCompileWorkgroupSize) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    // Without a device this test fails, while those built on BltTest are skipped.
    ASSERT_NE(device, nullptr);
    const KernelCase cases[] = {{&kernels::CopyBlt, 8, 8},          {&kernels::CopyBltEx, 8, 8},
                                {&kernels::NV12AdjustColorsFast, 16, 16}, {&kernels::NV12AdjustColors, 16, 16},
                                {&kernels::NV12Bicubic, 0, 0},       {&kernels::NV12CSC, 8, 8},
                                {&kernels::NV12CSCBicubic, 0, 0},    {&kernels::BltScaleWeights, 0, 0},
                                {&kernels::NV12BicubicWithChroma, 0, 0},
                                {&kernels::NV12CSCBicubicNoGamma, 0, 0},
                                {&kernels::NV12CSCBicubicRotated, 0, 0}, {&kernels::CopyBltTable, 0, 0},
                                {&kernels::CopyBltExTable, 0, 0}, {&kernels::CopyBltExTableRun, 0, 0},
                                {&kernels::NV12CSCTable, 0, 0},
                                {&kernels::NV12CSCTableNoGamma, 0, 0}, {&kernels::NV12CSCTableLumaRun, 0, 0}};
    for (const KernelCase& c : cases) {
        OxaKernel* kernel = device->GetKernel(OxaKernelIdOf(*c.desc));
        // The first kernel that cannot be had ends the test, so the ones after it go unchecked; a
        // wrong size below is only recorded and the loop goes on.
        ASSERT_NE(kernel, nullptr) << c.desc->entryName;
        qor_size local[3] = {};
        ASSERT_EQ(kernel->GetCompileWorkgroupSize(local), OxaResult::Ok);
        EXPECT_EQ(local[0], c.local0);
        EXPECT_EQ(local[1], c.local1);
        // A two-dimensional required size has 1 as its third value: CopyBlt must report 8, 8, 1
        // and NV12Bicubic 0, 0, 0.
        EXPECT_EQ(local[2], c.local0 ? 1u : 0u);
    }
}

}  // namespace
