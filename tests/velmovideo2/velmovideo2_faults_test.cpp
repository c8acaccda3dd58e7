// Each plane copy of a frame failed in turn: the failure is reported and the
// next frame is the copy of a run that never failed.
#include <gtest/gtest.h>

#include "features/velmovideo2/velmovideo2_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(VelmoVideo2Faults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    WalkFilterFaultsOver<VelmoVideo2Filter>("VelmoVideo2", VariedPicture(64, 32, 47), {}, {{0, false}});
}

}  // namespace
