// The component's copy of an input it cannot use in place follows the
// stream when its frame type changes.
#include "component_fixture.h"

namespace {

using namespace qor;

using InputCopy = testing_support::ComponentTest;

TEST_F(InputCopy, TakesTheFrameTypeOfEachNewInput) {
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 64, 32), QOR_OK);
    QORStandinSurfaceOptions shared;
    shared.shared = true;
    const auto submit = [&](QOR_FRAME_TYPE type) {
        QORPtr<QORSurface> input;
        ASSERT_EQ(QORStandinAllocSurface(context.Get(), QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, 64, 32, shared, &input),
                  QOR_OK);
        input->SetDuration(400000);
        input->SetFrameType(type);
        ASSERT_EQ(component->SubmitInput(input.Get()), QOR_OK);
    };
    // The copy is made for an interlaced input first...
    submit(QOR_FRAME_INTERLEAVED_EVEN_FIRST);
    for (QOR_RESULT expected : {QOR_NEED_MORE_INPUT, QOR_OK}) {
        QORData* out = nullptr;
        EXPECT_EQ(component->QueryOutput(&out), expected);
        EXPECT_NE(out, nullptr);
        if (out) out->Release();
    }
    // ...and then serves a progressive one.
    submit(QOR_FRAME_PROGRESSIVE);
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_OK);
    ASSERT_NE(out, nullptr);
    out->Release();
}

}  // namespace
