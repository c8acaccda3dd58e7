// Every device call of a first frame failed in turn, on both unit sets, in
// place and apart: the failure is reported and the next frame is that of a run
// that never failed.
#include <gtest/gtest.h>

#include "features/mosquitonoise/mosquito_noise_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

TEST(MnrFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    if (!SharedDevice()) GTEST_SKIP() << "no OpenCL device";
    WalkFilterFaultsOver<MosquitoNoiseFilter>(
        "MosquitoNoiseReduction", VariedPicture(64, 32, 7),
        {L"MNPixelClassify", L"MNBlockClassify", L"MNSectorClassify", L"MNMaximum", L"MNRemove"},
        {{0, false}, {0, true}, {1, false}}, [](MosquitoNoiseFilter& f) {
            ASSERT_EQ(f.SetProperty(L"MosquitoNoiseReductionStrength", oxa_int32{75}), OxaResult::Ok);
        });
}

}  // namespace
