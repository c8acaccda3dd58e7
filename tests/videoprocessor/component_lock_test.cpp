// The component lock may be taken again by the thread that holds it.
#include <gtest/gtest.h>

#include <thread>

#include "support/trace_capture.h"
#include "videoprocessor/video_processor.h"

namespace {

using namespace qor;

bool EnteredFromAnotherThread(QORCriticalSection& cs) {
    bool entered = false;
    std::thread([&] {
        entered = cs.Enter(0);
        if (entered) cs.Leave();
    }).join();
    return entered;
}

TEST(ComponentLock, LockedOperationsRunWhileTheCallerHoldsTheLock) {
    testing_support::TraceCapture traces;
    QORPtr<QORVideoProcessorImpl> component(new QORVideoProcessorImpl(nullptr));
    {
        QORLock held(component->GetSync());
        ASSERT_TRUE(held.IsLocked());
        EXPECT_EQ(component->SignalEndOfInput(), QOR_OK);
        EXPECT_EQ(component->DiscardQueued(), QOR_OK);
        QORData* out = nullptr;
        EXPECT_EQ(component->QueryOutput(&out), QOR_END_OF_STREAM);
        EXPECT_EQ(component->Shutdown(), QOR_OK);
        // Each call gave back only its own entry.
        EXPECT_FALSE(EnteredFromAnotherThread(component->GetSync()));
    }
    EXPECT_TRUE(EnteredFromAnotherThread(component->GetSync()));
}

}  // namespace
