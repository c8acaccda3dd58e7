// Every device call of a first frame failed in turn, on both unit sets, with
// and without AnalyzePrev and a start: the failure is reported and the next
// frame is that of a run that never failed.
#include <gtest/gtest.h>

#include "features/dynamiccontrast/dynamic_contrast_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

struct Case {
    int unit;  // 0 CL, 1 CPU
    bool analyzePrev;
    oxa_int32 start;
};

TEST(DcFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    const FaultWalkPicture picture = VariedPicture(64, 16, 5);
    const Case table[] = {{0, false, 0}, {0, true, 6}, {1, false, 6}, {1, true, 0}};
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " AnalyzePrev " << c.analyzePrev << " start "
                                        << c.start);
        EXPECT_GT(WalkFilterFaults<DynamicContrastFilter>(
                      device, "DynamicContrast", picture, false,
                      {L"GatherHistogramUnit", L"AdjustHistogramUnit", L"FloatLUTUnit", L"GainUVUnit"}, c.unit,
                      [&](DynamicContrastFilter& f) {
                          ASSERT_EQ(f.SetProperty(L"AnalyzePrev", c.analyzePrev), OxaResult::Ok);
                          ASSERT_EQ(f.SetProperty(L"StartX", c.start), OxaResult::Ok);
                          ASSERT_EQ(f.SetProperty(L"StartY", c.start), OxaResult::Ok);
                      }),
                  0);
    }
}

}  // namespace
