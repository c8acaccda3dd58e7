// Every device call of a first frame failed in turn: the failure is reported
// and the next frame publishes the record of a run that never failed.
#include <gtest/gtest.h>

#include "features/scenechange/scene_change_detector.h"
#include "features/scenechange/scene_change_record.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"
#include "support/nv12_frame.h"

using namespace oxa;
using namespace testing_support;

namespace {

// The detector over one textured picture, each frame in a fresh frame context.
class SceneChangeRun : public FaultWalkRun {
public:
    explicit SceneChangeRun(OxaDeviceImpl* device)
        : m_harness(device, "SceneChangeDetector"), m_frame(NewNv12Frame(64, 32)) {
        WritePlane(m_frame->GetPlane(OxaPlaneId::PlaneY), VariedPicture(64, 32, 17).y);
    }
    OxaResult Frame() override {
        m_context = std::make_unique<OxaPropertyStorageImpl>();
        return m_harness.filter.Process(m_context.get(), m_frame.get(), m_frame.get());
    }
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> record(sizeof(SceneChangeRecord));
        OxaInterface* published = nullptr;
        EXPECT_EQ(m_context->GetProperty(kSceneChangeRecordKey, &published), OxaResult::Ok);
        OxaBuffer* buffer = OxaQueryInterface<OxaBuffer>(published);
        EXPECT_NE(buffer, nullptr);
        if (buffer) {
            EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, record.size(), record.data()), OxaResult::Ok);
        }
        return record;
    }

private:
    FilterHarness<SceneChangeDetector> m_harness;
    std::unique_ptr<OxaFrameImpl> m_frame;
    std::unique_ptr<OxaPropertyStorageImpl> m_context;
};

TEST(SceneChangeFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    EXPECT_GT(WalkFaults([device] { return std::make_unique<SceneChangeRun>(device); }), 0);
}

}  // namespace
