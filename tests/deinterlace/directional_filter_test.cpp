// The directional deinterlacer called directly with a field history of its
// own: its stores and their sizes, its CL and CPU units field after field and
// through a change of the field size, and a failing unit.
#include <gtest/gtest.h>

#include <vector>

#include "deinterlace/field_history_fixture.h"
#include "features/deinterlace/directional_filter.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Shows the stores.
class DirectionalProbe : public DirectionalFilter {
public:
    using DirectionalFilter::DirectionalFilter;
    using DirectionalFilter::m_diffMap;
    using DirectionalFilter::m_fieldCount;
    using DirectionalFilter::m_motionMap;
    using DirectionalFilter::m_pullDown;
    using DirectionalFilter::m_spatial;
};

class DirectionalFilterTest : public FieldHistoryTest {
protected:
    std::unique_ptr<DirectionalProbe> NewFilter(bool cpu) {
        return NewFilterWithCpu(cpu ? std::vector<const wchar_t*>{L"PullDownDetectUnit", L"SpatialProcessingUnit",
                                                                  L"TemporalProcessingUnit",
                                                                  L"TemporalChromaProcessingUnit"}
                                    : std::vector<const wchar_t*>{});
    }

    // The units named on CPU, the others on CL.
    std::unique_ptr<DirectionalProbe> NewFilterWithCpu(const std::vector<const wchar_t*>& cpuUnits) {
        const OxaFilterParams params = ParamsFor("DeinterlaceDirectional");
        auto filter = std::make_unique<DirectionalProbe>(&params);
        EXPECT_EQ(filter->Init(), OxaResult::Ok);
        for (const wchar_t* unit : cpuUnits) EXPECT_EQ(filter->SetProperty(unit, oxa_int32{1}), OxaResult::Ok);
        return filter;
    }
};

TEST_F(DirectionalFilterTest, NeedsFiveFields) { EXPECT_EQ(NewFilter(false)->GetRequiredHistorySize(), 5u); }

// Two filters, one on its CL units and one on its CPU units, field after
// field with the parity alternating (warm-up and after), then through a
// change of the field size: the same frames. The stores follow the output
// pitch and the field rows. The first field of a new size drops the older
// fields from the history (that entry and the next three give no frame) and
// starts the field count again.
TEST_F(DirectionalFilterTest, TheCpuUnitsGiveTheClFramesAndTheStoresFollowTheSize) {
    auto cl = NewFilter(false);
    auto cpu = NewFilter(true);
    struct Size {
        int width;
        int rows;
    };
    for (const Size size : {Size{50, 6}, Size{38, 5}}) {
        for (int entry = 0; entry < 9; ++entry) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows << " entry " << entry);
            PushField(size.width, size.rows);
            ASSERT_EQ(context.SetProperty(L"DeintFieldParity", oxa_int32{entry % 2}), OxaResult::Ok);
            ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{entry % 2}), OxaResult::Ok);
            std::unique_ptr<OxaFrameImpl> src = NewFrame(size.width, size.rows);
            std::vector<OxaResult> results;
            std::vector<Bytes> frames;
            for (DirectionalProbe* filter : {cl.get(), cpu.get()}) {
                std::unique_ptr<OxaFrameImpl> dst = NewFrame(size.width, 2 * size.rows);
                results.push_back(filter->Process(&context, src.get(), dst.get()));
                frames.push_back(Read(dst.get()));
                if (results.back() != OxaResult::Ok) continue;
                const int pitch = dst->GetPlane(OxaPlaneId::PlaneY)->GetPitch();
                ASSERT_FALSE(filter->m_spatial.IsNull());
                EXPECT_EQ(filter->m_spatial->GetWidth(), pitch);
                EXPECT_EQ(filter->m_spatial->GetHeight(), 2 * size.rows);
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(filter->m_motionMap[i]->GetSize(), static_cast<qor_size>(size.rows * ((pitch + 3) / 4)));
                    EXPECT_EQ(filter->m_diffMap[i][1]->GetWidth(), pitch);
                    EXPECT_EQ(filter->m_diffMap[i][0]->GetHeight(), size.rows);
                }
            }
            EXPECT_EQ(results[0], results[1]);
            if (entry == 0 && size.width == 38) {
                EXPECT_EQ(results[0], OxaResult::Fail);
                EXPECT_EQ(history->GetCurrentSize(), 1u);
            }
            if (entry >= 4) {
                ASSERT_EQ(results[0], OxaResult::Ok);
                EXPECT_EQ(cl->m_fieldCount, static_cast<oxa_uint32>(entry - 3));
            }
            if (results[0] == OxaResult::Ok) {
                EXPECT_EQ(frames[0], frames[1]);
            }
        }
    }
    EXPECT_EQ(cl->Reset(), OxaResult::Ok);
    EXPECT_EQ(cl->m_fieldCount, 0u);
    EXPECT_TRUE(cl->m_spatial.IsNull() && cl->m_pullDown.IsNull() && cl->m_motionMap[1].IsNull() &&
                cl->m_diffMap[1][1].IsNull());
    cl->Terminate();
    cpu->Terminate();
}

// The temporal and chroma units on CL and CPU in each mix (CL on both makes
// both planes in one launch, a mix runs them in turn): the frames of the
// filter on CPU units, field after field with the parity alternating.
TEST_F(DirectionalFilterTest, EveryMixOfTemporalAndChromaUnitsGivesTheSameFrames) {
    std::vector<std::unique_ptr<DirectionalProbe>> filters;
    filters.push_back(NewFilter(true));
    filters.push_back(NewFilter(false));
    filters.push_back(NewFilterWithCpu({L"TemporalChromaProcessingUnit"}));
    filters.push_back(NewFilterWithCpu({L"TemporalProcessingUnit"}));
    for (int entry = 0; entry < 9; ++entry) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        PushField(70, 9);
        ASSERT_EQ(context.SetProperty(L"DeintFieldParity", oxa_int32{entry % 2}), OxaResult::Ok);
        ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{entry % 2}), OxaResult::Ok);
        std::unique_ptr<OxaFrameImpl> src = NewFrame(70, 9);
        std::vector<Bytes> frames;
        for (auto& filter : filters) {
            std::unique_ptr<OxaFrameImpl> dst = NewFrame(70, 18);
            const OxaResult result = filter->Process(&context, src.get(), dst.get());
            if (entry >= 4) {
                ASSERT_EQ(result, OxaResult::Ok);
            }
            frames.push_back(Read(dst.get()));
        }
        if (entry < 4) continue;
        for (size_t k = 1; k < frames.size(); ++k) EXPECT_EQ(frames[k], frames[0]) << "filter " << k;
    }
    for (auto& filter : filters) filter->Terminate();
}

// An output frame narrower than the fields fails the spatial step with its
// trace; the later units do not run and the field count stays.
TEST_F(DirectionalFilterTest, AFailingUnitIsTracedAndTheCountStays) {
    auto filter = NewFilter(false);
    for (int i = 0; i < 5; ++i) PushField(40, 4);
    ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{0}), OxaResult::Ok);
    std::unique_ptr<OxaFrameImpl> src = NewFrame(40, 4), dst = NewFrame(24, 8);
    const Bytes untouched = PatternFor(dst->GetPlane(OxaPlaneId::PlaneUV), 3);
    WritePlane(dst->GetPlane(OxaPlaneId::PlaneUV), untouched);
    TraceCapture traces;
    EXPECT_EQ(filter->Process(&context, src.get(), dst.get()), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"2 : ExecutionUnit<SpatialProcessingUnit>()->SpatialProcessing( pDstFrame->GetPlane( "
                           L"OxaPlaneId::PlaneY ), m_spatial.Get(), currY, top0bot1)\n"));
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(dst->GetPlane(OxaPlaneId::PlaneUV)), untouched);
    EXPECT_EQ(filter->m_fieldCount, 0u);
    filter->Terminate();
}

}  // namespace
