// Every device call of a first frame failed in turn, on both unit sets, in
// place and apart: the failure is reported and the next frame is that of a run
// that never failed.
#include <gtest/gtest.h>

#include "features/deblocking/deblocking_filter.h"
#include "features/deblocking/deblocking_units.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(DeblockingFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    // 8 x 8 blocks of nearby levels: block edges to smooth.
    FaultWalkPicture picture{64, 32, std::vector<std::uint8_t>(64 * 32), std::vector<std::uint8_t>(64 * 16)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) picture.y[y * 64 + x] = static_cast<std::uint8_t>(100 + ((x / 8 + y / 8) % 3) * 4);
    for (std::size_t k = 0; k < picture.uv.size(); ++k)
        picture.uv[k] = static_cast<std::uint8_t>(124 + (k / 8) % 3 * 4);
    WalkFilterFaultsOver<DeblockingFilter>(
        "Deblocking", picture,
        {DeblockingDetectBlocks::UnitName(), DeblockingProcessWeightMap::UnitName(),
         DeblockingVerticalEdgesRemoval::UnitName(), DeblockingHorizontalEdgesRemoval::UnitName()},
        {{0, false}, {0, true}, {1, true}});
}

}  // namespace
