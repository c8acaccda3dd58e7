// The MA2 deinterlacer called directly with a field history of its own: its
// motion maps, its CL and CPU units field after field, and a failing luma step.
#include <gtest/gtest.h>

#include <vector>

#include "deinterlace/field_history_fixture.h"
#include "features/deinterlace/caf7_filter.h"
#include "features/deinterlace/ma2_filter.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Shows the maps.
class MA2Probe : public MA2Filter {
public:
    using MA2Filter::MA2Filter;
    using MA2Filter::m_chromaMotionMap;
    using MA2Filter::m_lumaMotionMap;
};

class MA2FilterTest : public FieldHistoryTest {
protected:
    std::unique_ptr<MA2Probe> NewFilter() {
        const OxaFilterParams params = ParamsFor("DeinterlaceMA2");
        auto filter = std::make_unique<MA2Probe>(&params);
        EXPECT_EQ(filter->Init(), OxaResult::Ok);
        return filter;
    }
};

TEST_F(MA2FilterTest, NeedsFourFields) { EXPECT_EQ(NewFilter()->GetRequiredHistorySize(), 4u); }

// Each map holds every byte of its output plane: ceil(row bytes / 4) texels
// (22 luma bytes need 6, not 22 / 4) by twice the field plane's rows, cleared,
// read and written by the host too. The same size keeps the maps; another size
// makes them anew, cleared; Reset drops them.
TEST_F(MA2FilterTest, TheMapsFollowTheFieldSize) {
    auto filter = NewFilter();
    struct Size {
        int width;
        int rows;
        int texelsY;
        int texelsUV;
    };
    const Size sizes[] = {{22, 6, 6, 6}, {30, 5, 8, 8}, {26, 4, 7, 7}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows);
        std::unique_ptr<OxaFrameImpl> field = NewFrame(size.width, size.rows);
        ASSERT_EQ(filter->InitAlgorithmResources(field.get(), device), OxaResult::Ok);
        const int uvRows = field->GetPlane(OxaPlaneId::PlaneUV)->GetHeight();
        OxaImage* maps[4] = {filter->m_lumaMotionMap[0], filter->m_lumaMotionMap[1], filter->m_chromaMotionMap[0],
                             filter->m_chromaMotionMap[1]};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(maps[i], nullptr) << i;
            EXPECT_EQ(maps[i]->GetWidth(), i < 2 ? size.texelsY : size.texelsUV) << i;
            EXPECT_EQ(maps[i]->GetHeight(), 2 * (i < 2 ? size.rows : uvRows)) << i;
            EXPECT_EQ(maps[i]->GetChannelOrder(), OxaChannelOrder::BGRA) << i;
            EXPECT_EQ(maps[i]->GetMemoryFlags(), OxaMemoryFlags::ReadWrite) << i;
            EXPECT_EQ(ReadPlane(maps[i]), Bytes(ReadPlane(maps[i]).size(), 0)) << i;
            WritePlane(maps[i], Bytes(ReadPlane(maps[i]).size(), 0x77));
        }
        ASSERT_EQ(filter->InitAlgorithmResources(field.get(), device), OxaResult::Ok);
        EXPECT_EQ(filter->m_lumaMotionMap[0].Get(), maps[0]);
        EXPECT_EQ(ReadPlane(maps[3]), Bytes(ReadPlane(maps[3]).size(), 0x77));
    }
    EXPECT_EQ(filter->Reset(), OxaResult::Ok);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(filter->m_lumaMotionMap[i].IsNull());
        EXPECT_TRUE(filter->m_chromaMotionMap[i].IsNull());
    }
    std::unique_ptr<OxaFrameImpl> field = NewFrame(26, 4);
    ASSERT_EQ(filter->InitAlgorithmResources(field.get(), device), OxaResult::Ok);
    ASSERT_FALSE(filter->m_chromaMotionMap[0].IsNull());
    EXPECT_EQ(ReadPlane(filter->m_chromaMotionMap[0]), Bytes(ReadPlane(filter->m_chromaMotionMap[0]).size(), 0));
    filter->Terminate();
}

// MA2 and CAF7, each with one or both of its units on the CPU, field after
// field: the frames of its CL units (which make both planes in one launch).
TEST_F(MA2FilterTest, EveryUnitSelectionGivesTheClFrames) {
    struct Selection {
        const char* name;
        bool caf7;
        oxa_int32 luma;    // 0 CL, 1 CPU
        oxa_int32 chroma;
    };
    const Selection selections[] = {
        {"MA2, luma on the CPU", false, 1, 0},
        {"MA2, chroma on the CPU", false, 0, 1},
        {"CAF7, both on the CPU", true, 1, 1},
        {"CAF7, chroma on the CPU", true, 0, 1},
    };
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.name);
        std::unique_ptr<MotionAdaptiveFilter> filters[2];
        for (auto& filter : filters) {
            // A storage of each filter's own, so that their selections differ.
            const OxaFilterParams params = ParamsFor(selection.caf7 ? "DeinterlaceCAF7" : "DeinterlaceMA2");
            if (selection.caf7)
                filter = std::make_unique<CAF7Filter>(&params);
            else
                filter = std::make_unique<MA2Filter>(&params);
            ASSERT_EQ(filter->Init(), OxaResult::Ok);
        }
        const wchar_t* lumaUnit = selection.caf7 ? L"CAF7LumaProcessingUnit" : L"MA2LumaProcessingUnit";
        ASSERT_EQ(filters[1]->SetProperty(lumaUnit, selection.luma), OxaResult::Ok);
        ASSERT_EQ(filters[1]->SetProperty(L"MA2ChromaProcessingUnit", selection.chroma), OxaResult::Ok);
        for (int entry = 0; entry < 6; ++entry) {
            SCOPED_TRACE(entry);
            PushField(37, 5);
            ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{entry % 2}), OxaResult::Ok);
            std::unique_ptr<OxaFrameImpl> src = NewFrame(37, 5);
            std::vector<OxaResult> results;
            std::vector<Bytes> frames;
            for (auto& filter : filters) {
                std::unique_ptr<OxaFrameImpl> dst = NewFrame(37, 10);
                results.push_back(filter->Process(&context, src.get(), dst.get()));
                frames.push_back(Read(dst.get()));
            }
            EXPECT_EQ(results[0], results[1]);
            if (entry >= 3) {
                ASSERT_EQ(results[0], OxaResult::Ok);
                EXPECT_EQ(frames[0], frames[1]);
            }
        }
        for (auto& filter : filters) filter->Terminate();
    }
}

// Two filters, one on its CL units and one on its CPU units, field after field
// with the phase alternating, and through a change of the field size: the
// same frames. Fields of 3 rows give 3 chroma rows of which the last repeats
// the one above it.
TEST_F(MA2FilterTest, TheCpuUnitsGiveTheClFrames) {
    auto cl = NewFilter();
    auto cpu = NewFilter();
    ASSERT_EQ(cpu->SetProperty(L"MA2LumaProcessingUnit", oxa_int32{1}), OxaResult::Ok);
    ASSERT_EQ(cpu->SetProperty(L"MA2ChromaProcessingUnit", oxa_int32{1}), OxaResult::Ok);
    struct Size {
        int width;
        int rows;
    };
    for (const Size size : {Size{22, 3}, Size{35, 4}}) {
        for (int entry = 0; entry < 6; ++entry) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows << " entry " << entry);
            PushField(size.width, size.rows);
            ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{entry % 2}), OxaResult::Ok);
            std::unique_ptr<OxaFrameImpl> src = NewFrame(size.width, size.rows);
            std::vector<OxaResult> results;
            std::vector<Bytes> frames;
            for (MA2Probe* filter : {cl.get(), cpu.get()}) {
                std::unique_ptr<OxaFrameImpl> dst = NewFrame(size.width, 2 * size.rows);
                results.push_back(filter->Process(&context, src.get(), dst.get()));
                frames.push_back(Read(dst.get()));
                if (results.back() != OxaResult::Ok || size.rows % 2 == 0) continue;
                const int uvRow = 2 * (size.width / 2);
                const Bytes uv = ReadPlane(dst->GetPlane(OxaPlaneId::PlaneUV));
                ASSERT_EQ(uv.size(), static_cast<std::size_t>(3 * uvRow));
                EXPECT_TRUE(std::equal(uv.begin() + uvRow, uv.begin() + 2 * uvRow, uv.begin() + 2 * uvRow));
            }
            // Until the history holds four fields, and while fields of the old size are read, no frame.
            EXPECT_EQ(results[0], results[1]);
            if (entry >= 3) {
                ASSERT_EQ(results[0], OxaResult::Ok);
            }
            if (results[0] == OxaResult::Ok) {
                EXPECT_EQ(frames[0], frames[1]);
            }
        }
    }
    cl->Terminate();
    cpu->Terminate();
}

// An output frame wider than the fields fails the luma step with its trace and
// leaves the chroma plane unwritten.
TEST_F(MA2FilterTest, AFailingLumaStepIsTracedAndLeavesTheChromaPlane) {
    auto filter = NewFilter();
    for (int i = 0; i < 4; ++i) PushField(20, 4);
    ASSERT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{0}), OxaResult::Ok);
    std::unique_ptr<OxaFrameImpl> src = NewFrame(20, 4), dst = NewFrame(28, 8);
    const Bytes untouched = PatternFor(dst->GetPlane(OxaPlaneId::PlaneUV), 3);
    WritePlane(dst->GetPlane(OxaPlaneId::PlaneUV), untouched);
    TraceCapture traces;
    EXPECT_EQ(filter->Process(&context, src.get(), dst.get()), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"2 : ExecutionUnit<MA2LumaProcessingUnit>()->Execute( pDstFrame->GetPlane( "
                           L"OxaPlaneId::PlaneY ), prevY, currY, nextY, m_lumaMotionMap[0].Get(), "
                           L"m_lumaMotionMap[1].Get(), isOdd)\n"));
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(dst->GetPlane(OxaPlaneId::PlaneUV)), untouched);
    filter->Terminate();
}

}  // namespace
