// Every device call of a first frame failed in turn, for each set of switches:
// the failure is reported and the next frame is that of a run that never
// failed.
#include <gtest/gtest.h>

#include "features/colormanagement/color_management_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

struct Switches {
    bool skin, vibrance, whites;
};

TEST(ColorManagementFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    const FaultWalkPicture picture = VariedPicture(64, 16, 3);
    const Switches table[] = {{false, false, false}, {false, true, true}, {true, false, false}};
    for (const Switches& on : table) {
        SCOPED_TRACE(testing::Message() << "skin " << on.skin << " vibrance " << on.vibrance << " whites "
                                        << on.whites);
        EXPECT_GT(WalkFilterFaults<ColorManagementFilter>(
                      device, "ColorManagement", picture, false, {}, 0,
                      [&](ColorManagementFilter& f) {
                          ASSERT_EQ(f.SetProperty(L"SkinToneCorrectionEnable", on.skin), OxaResult::Ok);
                          ASSERT_EQ(f.SetProperty(L"ColorVibranceEnable", on.vibrance), OxaResult::Ok);
                          ASSERT_EQ(f.SetProperty(L"BrighterWhitesEnable", on.whites), OxaResult::Ok);
                      }),
                  0);
    }
}

}  // namespace
