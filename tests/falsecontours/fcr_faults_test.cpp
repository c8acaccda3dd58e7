// Every device call of a first frame failed in turn, on both unit sets, in
// place and apart: the failure is reported and the next frame is that of a run
// that never failed.
#include <gtest/gtest.h>

#include "features/falsecontours/false_contours_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(FcrFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    // Slow ramps of whole levels: contours to remove in both planes.
    FaultWalkPicture picture{64, 32, std::vector<std::uint8_t>(64 * 32), std::vector<std::uint8_t>(64 * 16)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            picture.y[y * 64 + x] = static_cast<std::uint8_t>(70 + (10 * (x + y)) / 96);
            if (y < 16) picture.uv[y * 64 + x] = static_cast<std::uint8_t>(120 + (5 * x) / 64 + (x & 1) * 10);
        }
    WalkFilterFaultsOver<FalseContoursRemovalFilter>(
        "FalseContoursRemoval", picture,
        {L"FCRDetectUnit", L"FCRRemoveUVUnit", L"FCRRemoveYUnit", L"FCRAnalyzeHistogramYUnit"},
        {{0, false}, {0, true}, {1, false}});
}

}  // namespace
