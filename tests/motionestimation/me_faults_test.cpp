// Every device call of the first frame that searches (the second) failed in
// turn, with the kernel search and the CPU one: the failure is reported and
// the next frame publishes the vectors of a run that never failed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "features/motionestimation/motion_estimation_filter.h"
#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "motionestimation/me_test_support.h"
#include "oxa/interface_helpers.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

constexpr int kW = 64, kH = 32;

// The scaler and the filter; the reference frame has gone through both before
// the walk, the moved frame through the scaler in each Prepare.
class MERun : public FaultWalkRun {
public:
    MERun(OxaDevice* device, oxa_int32 searchUnit, oxa_int32 direction)
        : m_scaler(device, "PyramidScaler"), m_me(device, "MotionEstimationVI") {
        EXPECT_EQ(m_me.filter.SetProperty(L"MEVectorsSearchAdvKernel", searchUnit), OxaResult::Ok);
        EXPECT_EQ(m_me.filter.SetProperty(L"MotionEstimationDirection", direction), OxaResult::Ok);
        m_keys = {L"ME2_VectorsPyramid_FWD"};
        if (direction != 0) m_keys.push_back(L"ME2_VectorsPyramid_BWD");
        // Three levels, all searched, keep the walk short.
        EXPECT_EQ(m_me.filter.SetProperty(L"MEProfileType", oxa_int32{3}), OxaResult::Ok);
        EXPECT_EQ(m_me.filter.SetProperty(L"PyramidScaleLevels", oxa_int32{3}), OxaResult::Ok);
        EXPECT_EQ(m_me.filter.SetProperty(L"SearchLevels", oxa_int32{3}), OxaResult::Ok);
        std::mt19937 rng(29);
        const me_test::Luma big = me_test::TexturedLuma(kW + 16, kH + 16, rng);
        for (int k = 0; k < 2; ++k) {
            m_frames[k] = NewNv12Frame(device, OxaFrameType::Progressive, kW, kH);
            WritePlane(m_frames[k]->GetPlane(OxaPlaneId::PlaneY), me_test::Window(big, 8 - 3 * k, 8 + 2 * k, kW, kH).pixels);
        }
        Scale(m_frames[0].get());
        EXPECT_EQ(m_me.filter.Process(m_context.get(), m_frames[0].get(), m_frames[0].get()), OxaResult::Ok);
    }
    void Prepare() override { Scale(m_frames[1].get()); }
    OxaResult Frame() override { return m_me.filter.Process(m_context.get(), m_frames[1].get(), m_frames[1].get()); }
    // Every level's vectors and companions, forward then backward (when estimated).
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes;
        for (const wchar_t* key : m_keys) {
            OxaPyramidStorage* pyramid = GetPyramidStorageProperty(m_context.get(), key);
            EXPECT_NE(pyramid, nullptr) << key;
            for (oxa_uint32 k = 0; pyramid && k < pyramid->GetLevelsCount(); ++k) {
                VectorsME2* field = OxaQueryInterface<VectorsME2>(pyramid->Get(k));
                EXPECT_NE(field, nullptr);
                if (!field) continue;
                for (OxaImage* image : {field->GetVectorsImage(), field->GetAddInfoImage()}) {
                    const std::vector<std::uint8_t> plane = ReadPlane(image);
                    bytes.insert(bytes.end(), plane.begin(), plane.end());
                }
            }
        }
        return bytes;
    }

private:
    void Scale(OxaFrame* frame) {
        m_context = std::make_unique<OxaPropertyStorageImpl>();
        EXPECT_EQ(m_scaler.filter.Process(m_context.get(), frame, frame), OxaResult::Ok);
    }
    FilterHarness<PyramidScalerVIFilter> m_scaler;
    FilterHarness<MotionEstimationVIFilter> m_me;
    std::unique_ptr<OxaFrameImpl> m_frames[2];
    std::unique_ptr<OxaPropertyStorageImpl> m_context;
    std::vector<const wchar_t*> m_keys;
};

TEST(MEFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    // Both directions (2), and the forward one alone (0), which is the device's side work.
    const struct {
        oxa_int32 searchUnit, direction;
    } cases[] = {{0, 2}, {1, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "search unit " << c.searchUnit << ", direction " << c.direction);
        EXPECT_GT(WalkFaults([&] { return std::make_unique<MERun>(device, c.searchUnit, c.direction); }), 0);
    }
}

}  // namespace
