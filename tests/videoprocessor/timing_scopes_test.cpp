// Thread and function timing scopes over the performance logger.
#include <gtest/gtest.h>

#include "qor/perf.h"
#include "qor/runtime.h"
#include "videoprocessor/timing_scopes.h"

namespace {

using qor::QORPerformanceMonitorLogger;
using Logger = QORPerformanceMonitorLogger;

qor::qor_int64 g_ticks = 0;
// Each reading is 10 ticks after the last, so two readings never tie and their order can be
// checked with a strict comparison.
qor::qor_int64 TickClock() { return g_ticks += 10; }

class TimingScopes : public ::testing::Test {
protected:
    // Logger and clock are process-wide, so each test starts from tick 0 with no records left by
    // another.
    void SetUp() override {
        g_ticks = 0;
        qor::qor_set_clock_source(&TickClock);
        Logger::ClearRecords();
        Logger::SetEnabled(true);
    }
    void TearDown() override {
        Logger::SetEnabled(false);
        Logger::ClearRecords();
        qor::qor_set_clock_source(nullptr);
    }
    // The calling thread's frame tag, left unchanged.
    static qor::qor_int64 CurrentTag() {
        // SetFrameTag returns the tag it replaces, so reading means swapping in 0 and putting the
        // old value straight back.
        const qor::qor_int64 tag = Logger::SetFrameTag(0);
        Logger::SetFrameTag(tag);
        return tag;
    }
};

// An inner scope changes the tag and restores it on leaving, but writes no record. The outer one
// writes its record when it ends, which is why the count is still 0 inside it.
TEST_F(TimingScopes, OnlyTheOutermostThreadScopeRecords) {
    {
        qor::ThreadTimingScope outer("VideoProcessor", 1000);
        EXPECT_EQ(CurrentTag(), 1000);
        {
            qor::ThreadTimingScope inner("VideoProcessor", 2000);
            EXPECT_EQ(CurrentTag(), 2000);
        }
        EXPECT_EQ(CurrentTag(), 1000);
        EXPECT_EQ(Logger::GetRecordCount(), 0u);
    }
    EXPECT_EQ(CurrentTag(), -1);
    ASSERT_EQ(Logger::GetRecordCount(), 1u);
    const Logger::Record r = Logger::GetRecord(0);
    EXPECT_EQ(r.kind, 2u);
    EXPECT_EQ(r.name, "VideoProcessor");
    EXPECT_EQ(r.tagOrDepth, 1000);
    EXPECT_EQ(r.threadId, qor::get_current_thread_id());
    EXPECT_LT(r.start, r.end);
    EXPECT_EQ(r.extra, 0);
    EXPECT_EQ(r.reserved0, -1);
    EXPECT_EQ(r.reserved1, -1);
}

// With no scope open the tag is also -1, so this value must not be taken as a sign that there is
// nothing to record.
TEST_F(TimingScopes, ThreadScopeTaggedMinusOneStillRecords) {
    { qor::ThreadTimingScope scope("VideoProcessor", -1); }
    ASSERT_EQ(Logger::GetRecordCount(), 1u);
    EXPECT_EQ(Logger::GetRecord(0).tagOrDepth, -1);
}

// Records are written as scopes close, so the inner one comes first. Each holds the number of
// scopes already open when it began: 0 for the outer, 1 for the inner.
TEST_F(TimingScopes, FunctionScopesRecordTheirDepth) {
    {
        qor::FunctionTimingScope outer("QueryOutput");
        EXPECT_EQ(Logger::GetScopeDepth(), 1);
        { qor::FunctionTimingScope inner("FrameProc"); }
        EXPECT_EQ(Logger::GetScopeDepth(), 1);
    }
    EXPECT_EQ(Logger::GetScopeDepth(), 0);
    ASSERT_EQ(Logger::GetRecordCount(), 2u);
    const Logger::Record inner = Logger::GetRecord(0);
    const Logger::Record outer = Logger::GetRecord(1);
    EXPECT_EQ(inner.kind, 0u);
    EXPECT_EQ(inner.name, "FrameProc");
    EXPECT_EQ(inner.tagOrDepth, 1);
    EXPECT_EQ(outer.name, "QueryOutput");
    EXPECT_EQ(outer.tagOrDepth, 0);
    EXPECT_LT(outer.start, inner.start);
    EXPECT_LT(inner.end, outer.end);
    EXPECT_EQ(outer.extra, 0);
    EXPECT_EQ(outer.reserved0, -1);
    EXPECT_EQ(outer.reserved1, -1);
}

// Scopes opened while logging is off change neither tag nor depth. They also close before it is
// turned on again, so no record can appear late.
TEST_F(TimingScopes, DisabledLoggerIsLeftAlone) {
    Logger::SetEnabled(false);
    {
        qor::ThreadTimingScope thread("VideoProcessor", 5);
        qor::FunctionTimingScope function("Init");
        EXPECT_EQ(CurrentTag(), -1);
        EXPECT_EQ(Logger::GetScopeDepth(), 0);
    }
    Logger::SetEnabled(true);
    EXPECT_EQ(Logger::GetRecordCount(), 0u);
}

}  // namespace
