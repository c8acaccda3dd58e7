// Every device call of a first frame failed in turn, on both units, in place
// and apart: the failure is reported and the next frame is that of a run that
// never failed.
#include <gtest/gtest.h>

#include "features/edgeenhancement/edge_enhancement_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(EdgeEnhancementFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    WalkFilterFaultsOver<EdgeEnhancementFilter>("EdgeEnhancement", VariedPicture(64, 32, 11), {L"EdgeEnhancement"},
                                                {{0, false}, {0, true}, {1, false}});
}

}  // namespace
