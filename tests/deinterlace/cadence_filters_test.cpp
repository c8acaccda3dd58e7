// The cadence filters called directly with a field history of their own: the
// detector's first fields, its one-field delay and parity, its thresholds and
// Reset; the reconstructor's choice of fields for both field orders, byte for
// byte in CL and CPU, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "features/deinterlace/cadence_detect_filter.h"
#include "features/deinterlace/cadence_reconstruct_filter.h"
#include "features/deinterlace/cadence_units.h"
#include "oxa/circular_buffer.h"
#include "oxa/frame_storage.h"
#include "oxa/host_buffer.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Shows the detector's state.
class CadenceDetectProbe : public CadenceDetectFilter {
public:
    using CadenceDetectFilter::CadenceDetectFilter;
    using CadenceDetectFilter::m_cadence;
    using CadenceDetectFilter::m_detectionResult;
    using CadenceDetectFilter::m_hostPrevDetectionResult;
    using CadenceDetectFilter::WaitForStatistics;
};

// The tests share one property context that stands in for the pipeline: it carries the history,
// the phase, the parity and the cadence record, and a filter under test gets its input from there.
// What one step sets stays in force for the next, so a test that needs a property gone must remove
// it or pass a context of its own.
class CadenceFilters : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp keeps the test body from running, so the bodies use device without
        // checking it.
        if (!device) GTEST_SKIP() << "no OpenCL device";
        ASSERT_EQ(OxaCircularBuffer::Create(10, &history), OxaResult::Ok);
        ASSERT_EQ(context.SetProperty(L"FrameHistory", static_cast<OxaInterface*>(history.Get())), OxaResult::Ok);
        SetPhase(0, 0);
    }

    // Phase and parity are set separately because the tests also pair them unequally, to tell
    // which of the two a filter follows.
    void SetPhase(oxa_int32 phase, oxa_int32 parity) {
        ASSERT_EQ(context.SetProperty(L"DeintFramePhase", phase), OxaResult::Ok);
        ASSERT_EQ(context.SetProperty(L"DeintFieldParity", parity), OxaResult::Ok);
    }

    // Pushes a field of random bytes; its frame is kept in fields.
    OxaFrame* PushField(int width, int rows) {
        // The vector holds pointers to frames, so a frame returned earlier stays where it is when
        // the vector grows; it lives until fields is cleared.
        fields.push_back(NewNv12Frame(device, OxaFrameType::Field, width, rows));
        OxaFrameImpl* field = fields.back().get();
        for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
            // The plane is read just for its size in bytes; the contents are thrown away and
            // replaced by random ones.
            Bytes bytes(ReadPlane(field->GetPlane(id)).size());
            // The generator has a fixed seed, so a given sequence of pushes yields the same bytes
            // on each run.
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            WritePlane(field->GetPlane(id), bytes);
        }
        OxaInterfacePtr<OxaFrameStorage> storage;
        EXPECT_EQ(OxaFrameStorage::Create(field, &storage), OxaResult::Ok);
        history->Push(storage.Get());
        return field;
    }

    // The field of age in the history (0 the newest).
    OxaFrame* Aged(std::size_t age) { return fields[fields.size() - 1 - age].get(); }

    // The record is copied as raw bytes into a host buffer of exactly its size, the same form that
    // GetRecord expects from the detector.
    void SetRecord(const FrameStatisticInfo& record) {
        OxaInterfacePtr<OxaHostBuffer> buffer;
        ASSERT_EQ(OxaHostBuffer::Create(sizeof(record), &buffer), OxaResult::Ok);
        std::memcpy(buffer->GetData(), &record, sizeof(record));
        ASSERT_EQ(context.SetProperty(L"CadenceResult", static_cast<OxaInterface*>(buffer.Get())), OxaResult::Ok);
    }

    // Returns false and leaves record untouched when the property is missing or its size differs.
    // Callers can therefore preset values and tell a published record from none.
    bool GetRecord(FrameStatisticInfo* record) {
        OxaHostBuffer* buffer = GetHostBufferProperty(&context, L"CadenceResult");
        if (!buffer || buffer->GetSize() != sizeof(*record)) return false;
        std::memcpy(record, buffer->GetData(), sizeof(*record));
        return true;
    }

    OxaDeviceImpl* device = nullptr;
    OxaInterfacePtr<OxaCircularBuffer> history;
    OxaPropertyStorageImpl context;
    // Aged counts back from the end of this vector, so it matches the history's ages only while
    // both receive the same fields and are cleared together.
    std::vector<std::unique_ptr<OxaFrameImpl>> fields;
    std::mt19937 random{5};
};

// The first two fields run nothing, trace nothing and publish the initial record; from the
// third the kernel runs on ages 2, 1, 0 with the newest field's parity, its
// statistics reach the host and decide the next field, one field later.
TEST_F(CadenceFilters, TheDetectorDecidesOneFieldLate) {
    FilterHarness<CadenceDetectProbe> detector(device, "CadenceDetect");
    auto& filter = detector.filter;
    for (int i = 0; i < 2; ++i) {
        TraceCapture traces;
        ASSERT_EQ(filter.Process(&context, PushField(64, 16), nullptr), OxaResult::Ok);
        EXPECT_TRUE(traces.Records().empty());
        // Starting from nines makes the zeros below proof that the filter published them.
        FrameStatisticInfo record{9, 9, 9};
        ASSERT_TRUE(GetRecord(&record));
        EXPECT_EQ(record.state, 0u);
        EXPECT_EQ(record.cadenceType, 0u);
        EXPECT_EQ(record.phase, 0u);
    }
    // A second unit, run directly on the same three fields, supplies the reference statistics for
    // the filter's own run.
    CadenceDetectCL unit(device, 0);
    // Phase and parity agree in the first two steps and differ in the last two, where a filter
    // that handed the phase to the kernel would be measured against statistics for the other
    // parity.
    struct Step {
        oxa_int32 phase;
        oxa_int32 parity;  // isOddField of the kernel
    } const steps[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    // No kernel has run before the third field, so the first step must see a previous comb count
    // of 0.
    oxa_uint32 previousComb = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.phase << "/" << step.parity);
        SetPhase(step.phase, step.parity);
        ASSERT_EQ(filter.Process(&context, PushField(64, 16), nullptr), OxaResult::Ok);
        // Process decides from the statistics of the run before: in the second step prevComb must
        // be stats[2] of the first, not the count this call is about to produce.
        EXPECT_EQ(filter.m_cadence.prevComb, static_cast<oxa_int32>(previousComb));
        // The host copy is compared below, so the statistics of this run have to arrive first.
        ASSERT_EQ(filter.WaitForStatistics(), OxaResult::Ok);
        OxaInterfacePtr<OxaBuffer> expected;
        ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::None, 16, &expected), OxaResult::Ok);
        // The unit adds its counts to what the buffer already holds and keeps the larger maximum,
        // so leftover bytes would spoil the reference.
        ASSERT_EQ(expected->Zero(), OxaResult::Ok);
        ASSERT_EQ(unit.CadenceFeatureExtracting(Aged(2)->GetPlane(OxaPlaneId::PlaneY),
                                                Aged(1)->GetPlane(OxaPlaneId::PlaneY),
                                                Aged(0)->GetPlane(OxaPlaneId::PlaneY), step.parity, expected.Get()),
                  OxaResult::Ok);
        oxa_uint32 stats[4] = {};
        ASSERT_EQ(expected->CopyToHost(OxaSync::Blocking, sizeof(stats), stats), OxaResult::Ok);
        EXPECT_EQ(std::memcmp(stats, filter.m_hostPrevDetectionResult, sizeof(stats)), 0);
        // Guards against an empty comparison: two sets of zero counts would also be equal.
        EXPECT_GT(stats[1], 0u);
        previousComb = stats[2];
    }
    // After six fields the detector must be back in its starting state, with no result buffer and
    // no statistics left over to influence the next decision.
    ASSERT_EQ(filter.Reset(), OxaResult::Ok);
    EXPECT_TRUE(filter.m_detectionResult.IsNull());
    EXPECT_EQ(filter.m_cadence.history, std::string(CadenceState::kHistoryLength, 'x'));
    EXPECT_EQ(filter.m_cadence.expected, 'x');
    EXPECT_EQ(filter.m_cadence.prevComb, 0);
    EXPECT_TRUE(filter.m_cadence.hd);
    for (oxa_uint32 v : filter.m_hostPrevDetectionResult) EXPECT_EQ(v, 0u);
}

// SD thresholds for a 720 x 288 field, HD for 1920 x 540; CL and CPU alike.
TEST_F(CadenceFilters, TheFieldSizeChoosesTheThresholds) {
    // The last two cases show that width decides, not rows or area: 1024 x 1024 has far more
    // pixels than 1025 x 16, yet it takes the SD thresholds and the narrow strip takes HD.
    struct Case {
        int width, rows;
        bool hd;
    } const cases[] = {{720, 288, false}, {1920, 540, true}, {1024, 1024, false}, {1025, 16, true}};
    for (oxa_int32 implementation : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.rows << " unit " << implementation);
            FilterHarness<CadenceDetectProbe> detector(device, "CadenceDetect");
            ASSERT_EQ(detector.filter.SetProperty(L"CadenceDetect", implementation), OxaResult::Ok);
            // History and fields are emptied together, otherwise Aged would name frames that the
            // history no longer holds, and fields of another size would remain.
            history->Clear();
            fields.clear();
            // All three fields are in place before the single Process call: the detector goes by
            // the depth of the history, not by how often it was called.
            for (int i = 0; i < 3; ++i) PushField(c.width, c.rows);
            // Starting from the opposite value proves that Process itself sets the flag.
            detector.filter.m_cadence.hd = !c.hd;
            ASSERT_EQ(detector.filter.Process(&context, Aged(0), nullptr), OxaResult::Ok);
            EXPECT_EQ(detector.filter.m_cadence.hd, c.hd);
            // The third field: initial statistics, a repeat that continues nothing.
            EXPECT_EQ(detector.filter.m_cadence.history.back(), 'o');
            FrameStatisticInfo record{9, 9, 9};
            ASSERT_TRUE(GetRecord(&record));
            EXPECT_EQ(record.state, 0u);
        }
}

TEST_F(CadenceFilters, TheDetectorWithoutHistoryFailsAndPublishesNothing) {
    FilterHarness<CadenceDetectProbe> detector(device, "CadenceDetect");
    OxaPropertyStorageImpl empty;
    // With the phase present, the history is what the detector misses, and the traces show the
    // failed check as well as the call that passed the failure on.
    ASSERT_EQ(empty.SetProperty(L"DeintFramePhase", oxa_int32{0}), OxaResult::Ok);
    TraceCapture traces;
    OxaFrame* field = PushField(64, 16);
    EXPECT_EQ(detector.filter.Process(&empty, field, nullptr), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"(pFieldHistory != NULL) failed\n"));
    EXPECT_TRUE(traces.Contains(L"Detect( pSource, phase, pContext )"));
    EXPECT_EQ(GetHostBufferProperty(&empty, L"CadenceResult"), nullptr);
}

// The newest field's parity puts the field of age 2 on the even rows (top)
// or the odd rows (bottom); state 1 weaves it with age 1, state 2 with age 3.
TEST_F(CadenceFilters, TheReconstructorWeavesTheFieldsOfTheState) {
    // Example: state 2 pairs ages 2 and 3; parity 1 puts age 2 on the odd rows, giving top 3 and
    // bottom 2. The bottom-first cases pair a phase with the other parity, so following the phase
    // would swap the two fields.
    struct Case {
        const char* what;
        oxa_uint32 state;
        oxa_int32 phase;
        oxa_int32 parity;
        std::size_t topAge, bottomAge;
    } const cases[] = {
        {"top first, state 1, phase 0", 1, 0, 0, 2, 1},
        {"top first, state 1, phase 1", 1, 1, 1, 1, 2},
        {"top first, state 2, phase 0", 2, 0, 0, 2, 3},
        {"top first, state 2, phase 1", 2, 1, 1, 3, 2},
        {"bottom first, state 1, phase 0", 1, 0, 1, 1, 2},
        {"bottom first, state 2, phase 1", 2, 1, 0, 2, 3},
    };
    // State 2 reaches back to age 3, hence four fields. Seven rows are chosen to get an odd field
    // height, which exercises the last chroma row.
    for (int i = 0; i < 4; ++i) PushField(38, 7);
    for (oxa_int32 implementation : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", unit " << implementation);
            FilterHarness<CadenceReconstructFilter> reconstructor(device, "CadenceReconstruct");
            ASSERT_EQ(reconstructor.filter.SetProperty(L"CadenceReconstruct", implementation), OxaResult::Ok);
            SetPhase(c.phase, c.parity);
            // The first two values are the same in all cases; the choice of fields has to come
            // from state and parity.
            SetRecord({2, 1, c.state});
            auto out = NewNv12Frame(device, OxaFrameType::Progressive, 38, 14);
            ASSERT_EQ(reconstructor.filter.Process(&context, Aged(0), out.get()), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
                const Bytes top = ReadPlane(Aged(c.topAge)->GetPlane(id));
                const Bytes bottom = ReadPlane(Aged(c.bottomAge)->GetPlane(id));
                const Bytes woven = ReadPlane(out->GetPlane(id));
                const int rows = out->GetPlane(id)->GetHeight();
                ASSERT_EQ(woven.size() % rows, 0u);
                // Bytes per row, taken from the output: 38 for luma, and 38 for chroma as 19
                // pixels of two bytes.
                const std::size_t row = woven.size() / rows;
                const int fieldRows = static_cast<int>(top.size() / row);
                for (int y = 0; y < rows; ++y) {
                    // An odd field's chroma leaves the frame's last chroma row: it repeats the row above.
                    const int from = std::min(y, 2 * fieldRows - 1);
                    const Bytes& field = from % 2 ? bottom : top;
                    // Traced for chroma with 3 field rows in a frame of 7: y = 6 is limited to
                    // from = 5, which is odd, so row 2 of bottom is expected again, as for y = 5.
                    ASSERT_TRUE(std::equal(woven.begin() + y * row, woven.begin() + (y + 1) * row,
                                           field.begin() + (from / 2) * row))
                        << (id == OxaPlaneId::PlaneY ? "Y" : "UV") << " row " << y;
                }
            }
        }
}

// A state without weaving writes nothing; a missing field, record or history
// is refused with its trace.
TEST_F(CadenceFilters, TheReconstructorsRefusals) {
    FilterHarness<CadenceReconstructFilter> reconstructor(device, "CadenceReconstruct");
    // Three fields satisfy state 1 but not state 2, which the missing-field check below relies on.
    for (int i = 0; i < 3; ++i) PushField(38, 7);
    auto out = NewNv12Frame(device, OxaFrameType::Progressive, 38, 14);
    // A known pattern in the output makes any write to luma visible; both states must return Ok
    // and still leave it as it was.
    const Bytes before = PatternFor(out->GetPlane(OxaPlaneId::PlaneY), 3);
    WritePlane(out->GetPlane(OxaPlaneId::PlaneY), before);
    for (oxa_uint32 state : {0u, 3u}) {
        SetRecord({2, 1, state});
        EXPECT_EQ(reconstructor.filter.Process(&context, Aged(0), out.get()), OxaResult::Ok) << state;
        ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
        EXPECT_EQ(ReadPlane(out->GetPlane(OxaPlaneId::PlaneY)), before) << state;
    }
    {
        TraceCapture traces;
        SetRecord({2, 1, 2});  // age 3 is missing
        EXPECT_EQ(reconstructor.filter.Process(&context, Aged(0), out.get()), OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Has(L"(pTop != NULL && pBottom != NULL) failed\n"));
    }
    {
        TraceCapture traces;
        // The record set in the block above is still in the context, so it is removed explicitly;
        // the history stays, which leaves the record as the missing input.
        ASSERT_EQ(context.RemoveProperty(L"CadenceResult"), OxaResult::Ok);
        EXPECT_EQ(reconstructor.filter.Process(&context, Aged(0), out.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Has(L"(pCadenceResult != NULL) failed\n"));
    }
    {
        TraceCapture traces;
        // This context lacks the record too, yet the trace has to name the history.
        OxaPropertyStorageImpl empty;
        EXPECT_EQ(reconstructor.filter.Process(&empty, Aged(0), out.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Has(L"(pHistory != NULL) failed\n"));
    }
}

}  // namespace
