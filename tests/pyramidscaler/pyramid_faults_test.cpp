// Every device call of a first frame failed in turn: the failure is reported
// and the next frame publishes the pyramid of a run that never failed.
#include <gtest/gtest.h>

#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "oxa/pyramid_storage.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

// The scaler over one picture, each frame in a fresh frame context.
class PyramidRun : public FaultWalkRun {
public:
    explicit PyramidRun(OxaDeviceImpl* device)
        : m_harness(device, "PyramidScaler"), m_frame(NewNv12Frame(device, OxaFrameType::Progressive, 128, 64)) {
        WritePlane(m_frame->GetPlane(OxaPlaneId::PlaneY), VariedPicture(128, 64, 19).y);
    }
    OxaResult Frame() override {
        m_context = std::make_unique<OxaPropertyStorageImpl>();
        return m_harness.filter.Process(m_context.get(), m_frame.get(), m_frame.get());
    }
    // Every level's bytes, one after the other.
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes;
        OxaPyramidStorage* pyramid = GetPyramidStorageProperty(m_context.get(), L"PyramidScalerData");
        EXPECT_NE(pyramid, nullptr);
        for (oxa_uint32 k = 0; pyramid && k < pyramid->GetLevelsCount(); ++k) {
            const std::vector<std::uint8_t> level = ReadPlane(QueryImageInterface(pyramid->Get(k)));
            bytes.insert(bytes.end(), level.begin(), level.end());
        }
        return bytes;
    }

private:
    FilterHarness<PyramidScalerVIFilter> m_harness;
    std::unique_ptr<OxaFrameImpl> m_frame;
    std::unique_ptr<OxaPropertyStorageImpl> m_context;
};

TEST(PyramidFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    EXPECT_GT(WalkFaults([device] { return std::make_unique<PyramidRun>(device); }), 0);
}

}  // namespace
