// The deinterlacers called directly with a field history of their own: the
// history checks of the base, Bob into its storage images, and the CPU units
// through the filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "features/deinterlace/bob_filter.h"
#include "features/deinterlace/history_queue_filter.h"
#include "features/deinterlace/weave_filter.h"
#include "oxa/circular_buffer.h"
#include "oxa/frame_impl.h"
#include "oxa/frame_storage.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/nv12_frame.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Three rows is an odd field height on purpose: an output of 6 rows has 3 chroma rows, while a
// field has only 1, so two fields leave the last output row without a source.
constexpr int kWidth = 20;
constexpr int kFieldRows = 3;

// Each test gets a fresh context and an empty ring of ten entries. The filters find the fields
// through the context's FrameHistory property, which stays unset until PublishHistory runs, so a
// test can also call a filter with no history at all.
class DeinterlacerFilters : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        ASSERT_EQ(OxaCircularBuffer::Create(10, &history), OxaResult::Ok);
        // The phase is 0 for every test here; a test that needs the other phase has to set it
        // before Process.
        ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{0}), OxaResult::Ok);
    }

    // An NV12 frame of kWidth x rows over a new OpenCL surface.
    static std::unique_ptr<OxaFrameImpl> NewFrame(int rows) { return NewNv12Frame(kWidth, rows); }

    // Pushes a field with the pattern of seed; its Y bytes.
    Bytes PushField(int seed) {
        std::unique_ptr<OxaFrameImpl> field = NewFrame(kFieldRows);
        const Bytes y = PatternFor(field->GetPlane(OxaPlaneId::PlaneY), seed);
        WritePlane(field->GetPlane(OxaPlaneId::PlaneY), y);
        WritePlane(field->GetPlane(OxaPlaneId::PlaneUV), PatternFor(field->GetPlane(OxaPlaneId::PlaneUV), seed + 1));
        OxaInterfacePtr<OxaFrameStorage> storage;
        // The frame object is destroyed when this helper returns, so the storage pushed into the
        // ring is what keeps the field available to later Process calls.
        EXPECT_EQ(OxaFrameStorage::Create(field.get(), &storage), OxaResult::Ok);
        history->Push(storage.Get());
        return y;
    }

    // The property refers to the ring itself, not to a snapshot, so fields pushed after this call
    // are seen by the next Process without publishing again.
    void PublishHistory() {
        ASSERT_EQ(context.SetProperty(L"FrameHistory", static_cast<OxaInterface*>(history.Get())), OxaResult::Ok);
    }

    // Gives each filter a property storage of its own, so settings made on one do not reach
    // another. The failed Init is only an EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    template <class Filter>
    std::unique_ptr<Filter> NewFilter(const char* name) {
        storages.push_back(std::make_unique<OxaPropertyStorageExImpl>());
        const OxaFilterParams params{device, storages.back().get(), name};
        auto filter = std::make_unique<Filter>(&params);
        EXPECT_EQ(filter->Init(), OxaResult::Ok);
        return filter;
    }

    OxaDeviceImpl* device = nullptr;
    OxaInterfacePtr<OxaCircularBuffer> history;
    OxaPropertyStorageImpl context;
    // Owns the storages the filters point to. They outlive the filters, which are locals of the
    // test body, and the unique_ptr keeps each address fixed while the vector grows.
    std::vector<std::unique_ptr<OxaPropertyStorageExImpl>> storages;
};

// Weave needs three fields at phase 0: no property gives Fail with a trace, two fields give Fail
// silently, and the third makes the same call succeed.
TEST_F(DeinterlacerFilters, AShortHistoryFailsWithoutATraceAndAMissingOneIsTraced) {
    auto weave = NewFilter<WeaveFilter>("DeinterlaceWeave");
    std::unique_ptr<OxaFrameImpl> src = NewFrame(kFieldRows), dst = NewFrame(2 * kFieldRows);
    {
        TraceCapture traces;
        EXPECT_EQ(weave->Process(&context, src.get(), dst.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Contains(L"(pHistory != NULL) failed\n"));
    }
    PushField(1);
    PushField(2);
    PublishHistory();
    // This capture starts after the first one has gone out of scope, so an empty record list
    // speaks only of the short history.
    TraceCapture traces;
    EXPECT_EQ(weave->Process(&context, src.get(), dst.get()), OxaResult::Fail);
    EXPECT_TRUE(traces.Records().empty());
    PushField(3);
    EXPECT_EQ(weave->Process(&context, src.get(), dst.get()), OxaResult::Ok);
    weave->Terminate();
}

TEST_F(DeinterlacerFilters, BobToFrameStorageLeavesTheOutputAndFillsTheStoredImages) {
    auto bob = NewFilter<BobFilter>("DeinterlaceBob");
    ASSERT_EQ(bob->SetProperty(L"ProcessToFrameStorage", true), OxaResult::Ok);
    const OxaFrameMeta field{OxaFrameFormat::NV12, OxaFrameType::Field, kWidth, kFieldRows,
                             OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV)};
    OxaFrameOutputMeta out{};
    ASSERT_EQ(bob->NegotiateOutput(&field, &out), OxaResult::Ok);
    // In this mode the negotiated output matches the field's own meta and asks for no planes,
    // since the result goes to the stored images and not to the output frame.
    EXPECT_TRUE(OxaSameFrameMeta(out, field));
    EXPECT_EQ(out.planes, OxaPlanesSet::None);

    const Bytes y = PushField(5);
    PublishHistory();
    std::unique_ptr<OxaFrameImpl> src = NewFrame(kFieldRows), dst = NewFrame(2 * kFieldRows);
    const Bytes untouched = PatternFor(dst->GetPlane(OxaPlaneId::PlaneY), 9);
    // A known pattern in the output makes any write to its Y plane visible in the comparison
    // below.
    WritePlane(dst->GetPlane(OxaPlaneId::PlaneY), untouched);
    ASSERT_EQ(bob->Process(&context, src.get(), dst.get()), OxaResult::Ok);
    // Waits for the queued work; reading the planes before it ends could show stale bytes.
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(dst->GetPlane(OxaPlaneId::PlaneY)), untouched);

    OxaInterface* stored = nullptr;
    ASSERT_EQ(context.GetProperty(L"StoredImageY", &stored), OxaResult::Ok);
    OxaImage* storedY = OxaQueryInterface<OxaImage>(stored);
    ASSERT_NE(storedY, nullptr);
    EXPECT_EQ(storedY->GetHeight(), 2 * kFieldRows);
    const Bytes result = ReadPlane(storedY);
    // Only the even rows are compared, as they must be exact copies of the field: stored row 4 is
    // field row 2, so result[83] equals y[43] at x = 3. The expected bytes come from the pushed
    // field; src is never written.
    for (int r = 0; r < 2 * kFieldRows; r += 2)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(result[r * kWidth + x], y[r / 2 * kWidth + x]) << r << "," << x;
    ASSERT_EQ(context.GetProperty(L"StoredImageUV", &stored), OxaResult::Ok);
    OxaImage* storedUV = OxaQueryInterface<OxaImage>(stored);
    ASSERT_NE(storedUV, nullptr);
    EXPECT_EQ(storedUV->GetChannelOrder(), OxaChannelOrder::RG);
    // The stored chroma is twice the field's single chroma row, so 2 rows, not the 3 of a 6-row
    // NV12 frame.
    EXPECT_EQ(storedUV->GetHeight(), 2 * src->GetPlane(OxaPlaneId::PlaneUV)->GetHeight());
    bob->Terminate();
}

// The ring keeps the last ten fields, newest first, with their planes; Reset empties it.
TEST_F(DeinterlacerFilters, TheHistoryKeepsTheLastTenFields) {
    auto queue = NewFilter<HistoryQueueFilter>("HistoryQueue");
    OxaPropertyStorageImpl fieldContext;
    std::vector<std::unique_ptr<OxaFrameImpl>> fields;
    // Eleven fields overflow the ring by one, so fields[0] must be the one dropped.
    for (int i = 0; i < 11; ++i) {
        fields.push_back(NewFrame(kFieldRows));
        ASSERT_EQ(queue->Process(&fieldContext, fields.back().get(), nullptr), OxaResult::Ok);
    }
    OxaInterface* held = nullptr;
    ASSERT_EQ(fieldContext.GetProperty(L"FrameHistory", &held), OxaResult::Ok);
    OxaCircularBuffer* ring = QueryCircularBufferInterface(held);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetCurrentSize(), 10u);
    for (oxa_uint32 age = 0; age < 10; ++age) {
        OxaFrame* field = OxaQueryInterface<OxaFrameStorage>(ring->Get(age));
        ASSERT_NE(field, nullptr);
        // Age 0 is fields[10] and age 9 is fields[1]. Comparing plane pointers shows that the ring
        // holds the planes themselves, not copies; the vector keeps all the frames alive, so no
        // address is reused.
        EXPECT_EQ(field->GetPlane(OxaPlaneId::PlaneY), fields[10 - age]->GetPlane(OxaPlaneId::PlaneY)) << age;
    }
    EXPECT_EQ(queue->Reset(), OxaResult::Ok);
    // The pointer taken before Reset is still used here: the published ring is emptied, not
    // replaced.
    EXPECT_EQ(ring->GetCurrentSize(), 0u);
    queue->Terminate();
}

// A field that cannot be stored is reported: a silent gap would shift every age.
TEST_F(DeinterlacerFilters, AFieldTheHistoryCannotStoreIsReported) {
    auto queue = NewFilter<HistoryQueueFilter>("HistoryQueue");
    OxaPropertyStorageImpl fieldContext;
    TraceCapture traces;
    EXPECT_EQ(queue->Process(&fieldContext, nullptr, nullptr), OxaResult::InvalidPointer);
    EXPECT_TRUE(traces.Contains(L"OxaFrameStorage::Create(pSrcFrame, &pField)"));
    OxaInterface* held = nullptr;
    // The ring is published even though the store failed, and it stays empty.
    ASSERT_EQ(fieldContext.GetProperty(L"FrameHistory", &held), OxaResult::Ok);
    EXPECT_EQ(QueryCircularBufferInterface(held)->GetCurrentSize(), 0u);
    queue->Terminate();
}

// The filters with their CPU units selected give the CL units' frames, and
// a chroma row that no field row reaches repeats the one above it.
TEST_F(DeinterlacerFilters, TheCpuUnitsGiveTheClFrames) {
    PushField(1);
    PushField(2);
    PushField(3);
    PublishHistory();
    auto bob = NewFilter<BobFilter>("DeinterlaceBob");
    auto weave = NewFilter<WeaveFilter>("DeinterlaceWeave");
    OxaFilterImpl* const filters[] = {bob.get(), weave.get()};
    const wchar_t* const units[] = {L"BobUnit", L"WeaveUnit"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::vector<Bytes> results;
        // Value 0 takes the CL unit and 1 the CPU unit, switched on the same filter between
        // Process calls without another Init.
        for (oxa_int32 implementation : {0, 1}) {
            ASSERT_EQ(filters[i]->SetProperty(units[i], implementation), OxaResult::Ok);
            std::unique_ptr<OxaFrameImpl> src = NewFrame(kFieldRows), dst = NewFrame(2 * kFieldRows);
            OxaImage* dstUV = dst->GetPlane(OxaPlaneId::PlaneUV);
            // With this fill, a last chroma row that the unit left unwritten would stay 0xA5 and
            // differ from the row above it.
            WritePlane(dstUV, Bytes(static_cast<size_t>(kWidth) * dstUV->GetHeight(), 0xA5));
            ASSERT_EQ(filters[i]->Process(&context, src.get(), dst.get()), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            Bytes frame = ReadPlane(dst->GetPlane(OxaPlaneId::PlaneY));
            const Bytes uv = ReadPlane(dstUV);
            // Three chroma rows from fields of one: the last repeats the one above.
            ASSERT_EQ(dstUV->GetHeight(), 3);
            // Compares bytes 20 to 39 (row 1) with bytes 40 to 59 (row 2).
            EXPECT_TRUE(std::equal(uv.begin() + kWidth, uv.begin() + 2 * kWidth, uv.begin() + 2 * kWidth));
            // Joins both planes, 120 luma and 60 chroma bytes, so one comparison covers the whole
            // frame.
            frame.insert(frame.end(), uv.begin(), uv.end());
            results.push_back(frame);
        }
        EXPECT_EQ(results[0], results[1]);
        filters[i]->Terminate();
    }
}

}  // namespace
