// Every device call of a first frame failed in turn, on both units, in place
// and apart: the failure is reported and the next frame is that of a run that
// never failed.
#include <gtest/gtest.h>

#include "features/temporaldenoise/temporal_denoise_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(DenoiseFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    WalkFilterFaultsOver<TemporalDenoiseFilter>("TemporalDenoise", VariedPicture(64, 32, 13), {L"FrameTemporalDenoise"},
                                                {{0, false}, {0, true}, {1, false}}, [](TemporalDenoiseFilter& f) {
                                                    ASSERT_EQ(f.SetProperty(L"TemporalDenoiseStrength", oxa_int32{100}),
                                                              OxaResult::Ok);
                                                });
}

}  // namespace
