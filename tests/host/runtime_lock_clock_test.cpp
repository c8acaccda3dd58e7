// The re-entrant critical section, atomics and the replaceable clock.
#include <gtest/gtest.h>

#include <thread>

#include "qor/runtime.h"

using namespace qor;

namespace {

// Enter from another thread with a short limit; true when it got in.
bool EnteredFromAnotherThread(QORCriticalSection& cs, qor_uint32 timeoutMs) {
    // The flag is written by the helper thread and read after the join, so no atomic is needed.
    bool entered = false;
    std::thread t([&] {
        entered = cs.Enter(timeoutMs);
        // The section belongs to the thread that entered it, so the helper must leave before it
        // ends or later calls would find it held.
        if (entered) cs.Leave();
    });
    t.join();
    return entered;
}

TEST(CriticalSection, ReentrantOnOneThreadAndRefusedToOthersWhileHeld) {
    QORCriticalSection cs;
    ASSERT_TRUE(cs.Enter());
    ASSERT_TRUE(cs.Enter(0));
    {
        // This is the third entry on this thread. The lock gives back just its own one at the
        // brace, so two calls to Leave are still owed.
        QORLock again(cs);
        EXPECT_TRUE(again.IsLocked());
    }
    EXPECT_FALSE(EnteredFromAnotherThread(cs, 10));
    cs.Leave();
    EXPECT_FALSE(EnteredFromAnotherThread(cs, 10));  // still held once
    cs.Leave();
    EXPECT_TRUE(EnteredFromAnotherThread(cs, QOR_INFINITE));
}

TEST(CriticalSection, LockLeavesAtScopeEnd) {
    QORCriticalSection cs;
    {
        QORLock lock(cs);
        ASSERT_TRUE(lock.IsLocked());
        EXPECT_FALSE(EnteredFromAnotherThread(cs, 10));
    }
    EXPECT_TRUE(EnteredFromAnotherThread(cs, 0));
}

TEST(CriticalSection, TimedOutLockIsNotLockedAndLeavesNothing) {
    QORCriticalSection cs;
    ASSERT_TRUE(cs.Enter());
    // Starts as true so that the false expected below can only come from the helper thread.
    bool locked = true;
    std::thread t([&] {
        QORLock lock(cs, 5);
        locked = lock.IsLocked();
    });
    t.join();
    EXPECT_FALSE(locked);
    cs.Leave();
    // A limit of 0 succeeds only if the section is free now, which shows that the timed-out lock
    // did not upset the count when it was destroyed.
    EXPECT_TRUE(EnteredFromAnotherThread(cs, 0));
}

TEST(Atomics, ReturnTheNewValue) {
    volatile qor_int32 v = 5;
    EXPECT_EQ(qor_atomic_inc(&v), 6);
    EXPECT_EQ(qor_atomic_dec(&v), 5);
    EXPECT_EQ(qor_atomic_dec(&v), 4);
    EXPECT_EQ(v, 4);
}

qor_int64 g_fakeNow = 0;
qor_int64 FakeClock() { return g_fakeNow; }

TEST(Clock, CanBeReplacedAndRestored) {
    qor_set_clock_source(&FakeClock);
    g_fakeNow = 1234;
    EXPECT_EQ(qor_high_precision_clock(), 1234);
    g_fakeNow = 99;
    EXPECT_EQ(qor_high_precision_clock(), 99);
    // Null brings the built-in clock back. Without this, later tests in the process would go on
    // reading g_fakeNow.
    qor_set_clock_source(nullptr);
    const qor_int64 a = qor_high_precision_clock();
    const qor_int64 b = qor_high_precision_clock();
    EXPECT_GT(a, 1234);
    EXPECT_GE(b, a);
}

TEST(ThreadId, DiffersBetweenThreads) {
    const qor_uint64 mine = get_current_thread_id();
    qor_uint64 other = mine;
    std::thread t([&] { other = get_current_thread_id(); });
    t.join();
    EXPECT_EQ(get_current_thread_id(), mine);
    EXPECT_NE(other, mine);
}

}  // namespace
