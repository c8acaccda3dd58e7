// Every device call of the first frame a deinterlacer or the cadence steps make
// over a full field history, failed in turn: the failure is reported and the
// next frame gives the frame (or the cadence record) of a run that never failed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "features/deinterlace/bob_filter.h"
#include "features/deinterlace/cadence_detect_filter.h"
#include "features/deinterlace/cadence_reconstruct_filter.h"
#include "features/deinterlace/caf7_filter.h"
#include "features/deinterlace/directional_filter.h"
#include "features/deinterlace/ma2_filter.h"
#include "features/deinterlace/weave_filter.h"
#include "features/shared/frame_statistic_info.h"
#include "oxa/circular_buffer.h"
#include "oxa/frame_storage.h"
#include "oxa/host_buffer.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

constexpr int kWidth = 64;
constexpr int kFieldRows = 16;

// The filter F over a history of fields (the newest last), each frame in a
// fresh frame context with the same history; a record, when given, is the
// "CadenceResult" the frame reads. The units named in cpu run on the CPU.
// warmUp frames run first, over the history short of its newest warmUp,
// warmUp - 1, ... 1 fields.
template <class F>
class DeinterlaceRun : public FaultWalkRun {
public:
    DeinterlaceRun(OxaDeviceImpl* device, const char* name, int fields, int warmUp, const FrameStatisticInfo* record,
                   const std::vector<const wchar_t*>& cpu)
        : m_harness(device, name),
          m_destination(NewNv12Frame(device, OxaFrameType::Progressive, kWidth, 2 * kFieldRows)),
          m_record(record) {
        for (const wchar_t* unit : cpu) EXPECT_EQ(m_harness.filter.SetProperty(unit, oxa_int32{1}), OxaResult::Ok);
        for (int k = 0; k < fields; ++k) {
            m_fields.push_back(NewNv12Frame(device, OxaFrameType::Field, kWidth, kFieldRows));
            const FaultWalkPicture picture = VariedPicture(kWidth, kFieldRows, 31 + k);
            WritePlane(m_fields.back()->GetPlane(OxaPlaneId::PlaneY), picture.y);
            WritePlane(m_fields.back()->GetPlane(OxaPlaneId::PlaneUV), picture.uv);
        }
        for (int k = fields - warmUp; k < fields; ++k) {
            Publish(k);
            EXPECT_EQ(m_harness.filter.Process(m_context.get(), m_fields[k - 1].get(), m_destination.get()),
                      OxaResult::Ok)
                << "warm-up over " << k << " fields";
        }
    }
    void Prepare() override {
        for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
            OxaImage* plane = m_destination->GetPlane(id);
            WritePlane(plane, std::vector<std::uint8_t>(ReadPlane(plane).size(), 0x5A));
        }
        Publish(static_cast<int>(m_fields.size()));
    }
    OxaResult Frame() override {
        return m_harness.filter.Process(m_context.get(), m_fields.back().get(), m_destination.get());
    }
    // The frame's planes, then the cadence record the frame context holds.
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes = ReadPlane(m_destination->GetPlane(OxaPlaneId::PlaneY));
        const std::vector<std::uint8_t> uv = ReadPlane(m_destination->GetPlane(OxaPlaneId::PlaneUV));
        bytes.insert(bytes.end(), uv.begin(), uv.end());
        if (OxaHostBuffer* record = GetHostBufferProperty(m_context.get(), kCadenceResultKey)) {
            const auto* data = static_cast<const std::uint8_t*>(record->GetData());
            bytes.insert(bytes.end(), data, data + record->GetSize());
        }
        return bytes;
    }

private:
    // A fresh frame context over the history of the first count fields.
    void Publish(int count) {
        OxaInterfacePtr<OxaCircularBuffer> history;
        ASSERT_EQ(OxaCircularBuffer::Create(10, &history), OxaResult::Ok);
        for (int k = 0; k < count; ++k) {
            OxaInterfacePtr<OxaFrameStorage> storage;
            ASSERT_EQ(OxaFrameStorage::Create(m_fields[k].get(), &storage), OxaResult::Ok);
            history->Push(storage.Get());
        }
        m_context = std::make_unique<OxaPropertyStorageImpl>();
        ASSERT_EQ(m_context->SetProperty(L"FrameHistory", static_cast<OxaInterface*>(history.Get())), OxaResult::Ok);
        ASSERT_EQ(m_context->SetProperty(L"DeintFramePhase", oxa_int32{0}), OxaResult::Ok);
        if (!m_record) return;
        OxaInterfacePtr<OxaHostBuffer> buffer;
        ASSERT_EQ(OxaHostBuffer::Create(sizeof(*m_record), &buffer), OxaResult::Ok);
        std::memcpy(buffer->GetData(), m_record, sizeof(*m_record));
        ASSERT_EQ(m_context->SetProperty(kCadenceResultKey, static_cast<OxaInterface*>(buffer.Get())), OxaResult::Ok);
    }

    FilterHarness<F> m_harness;
    std::vector<std::unique_ptr<OxaFrameImpl>> m_fields;
    std::unique_ptr<OxaFrameImpl> m_destination;
    const FrameStatisticInfo* m_record;
    std::unique_ptr<OxaPropertyStorageImpl> m_context;
};

struct DeinterlaceFaultCase {
    const char* name;
    bool onCpu;
    std::function<std::unique_ptr<FaultWalkRun>(OxaDeviceImpl*)> make;
};

template <class F>
DeinterlaceFaultCase Row(const char* name, int fields, int warmUp = 0, const FrameStatisticInfo* record = nullptr,
                         std::vector<const wchar_t*> cpu = {}) {
    return {name, !cpu.empty(), [=](OxaDeviceImpl* device) {
                return std::make_unique<DeinterlaceRun<F>>(device, name, fields, warmUp, record, cpu);
            }};
}

TEST(DeinterlaceFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    static const FrameStatisticInfo kWeaveWithNext{2, 1, 1};
    const std::vector<DeinterlaceFaultCase> table = {
        Row<BobFilter>("DeinterlaceBob", 2),
        Row<WeaveFilter>("DeinterlaceWeave", 3),
        Row<MA2Filter>("DeinterlaceMA2", 4),
        Row<CAF7Filter>("DeinterlaceCAF7", 4),
        Row<DirectionalFilter>("DeinterlaceDirectional", 5),
        // The walked frame decides on the statistics its warm-up frame measured.
        Row<CadenceDetectFilter>("CadenceDetect", 4, 1),
        Row<CadenceReconstructFilter>("CadenceReconstruct", 4, 0, &kWeaveWithNext),
        Row<BobFilter>("DeinterlaceBob", 2, 0, nullptr, {L"BobUnit"}),
        Row<WeaveFilter>("DeinterlaceWeave", 3, 0, nullptr, {L"WeaveUnit"}),
        Row<MA2Filter>("DeinterlaceMA2", 4, 0, nullptr, {L"MA2LumaProcessingUnit", L"MA2ChromaProcessingUnit"}),
        Row<CAF7Filter>("DeinterlaceCAF7", 4, 0, nullptr, {L"CAF7LumaProcessingUnit", L"MA2ChromaProcessingUnit"}),
        Row<DirectionalFilter>("DeinterlaceDirectional", 5, 0, nullptr,
                               {L"PullDownDetectUnit", L"SpatialProcessingUnit", L"TemporalProcessingUnit",
                                L"TemporalChromaProcessingUnit"}),
        Row<CadenceDetectFilter>("CadenceDetect", 4, 1, nullptr, {L"CadenceDetect"}),
        Row<CadenceReconstructFilter>("CadenceReconstruct", 4, 0, &kWeaveWithNext, {L"CadenceReconstruct"}),
    };
    for (const DeinterlaceFaultCase& row : table) {
        SCOPED_TRACE(::testing::Message() << row.name << (row.onCpu ? " CPU" : " CL"));
        EXPECT_GT(WalkFaults([&] { return row.make(device); }), 0);
    }
}

}  // namespace
