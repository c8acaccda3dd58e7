// QueryOutput after a failing pipeline: the entry is lost, the next input is
// processed as if nothing had happened.
#include "component_fixture.h"
#include "features/shared/frc_frame_pattern_info.h"

namespace {

using namespace qor;

using QueryOutputRecovery = testing_support::ComponentTest;

TEST_F(QueryOutputRecovery, AFailingRootPipelineLeavesTheProcessorReadyForTheNextInput) {
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 64, 32), QOR_OK);
    const auto submit = [&](qor_int64 pts) {
        QORPtr<QORSurface> input;
        ASSERT_EQ(context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, 64, 32, &input), QOR_OK);
        input->SetPts(pts);
        input->SetDuration(400000);
        ASSERT_EQ(component->SubmitInput(input.Get()), QOR_OK);
    };
    submit(0);
    // A pattern record that is no buffer makes the root pipeline fail.
    ASSERT_EQ(component->GetFrameQueue().front().pFrameContext->SetProperty(oxa::kFrcFramePatternInfoKey,
                                                                            oxa::oxa_int32{3}),
              oxa::OxaResult::Ok);
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(traces.Contains(L"m_pOxaProcessor->EnqueueFeature( m_pFeature ) == OxaResult::Ok"));

    submit(400000);
    traces.Clear();
    ASSERT_EQ(component->QueryOutput(&out), QOR_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPts(), 400000);
    out->Release();
    EXPECT_FALSE(traces.Contains(L"BeginFrame"));
}

}  // namespace
