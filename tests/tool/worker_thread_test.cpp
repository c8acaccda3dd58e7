// The thread that reads or writes frames: its jobs come back in order, and
// the work's end or error reaches the thread that takes them.
#include <gtest/gtest.h>

#include <atomic>

#include "tool_error.h"
#include "worker_thread.h"

using namespace pixmill_run;

namespace {

struct Job {
    int number = 0;
    int result = 0;
};

TEST(WorkerThread, JobsComeBackInOrderEachDoneOnce) {
    std::atomic<int> calls{0};
    WorkerThread<Job> worker([&](Job& job) {
        ++calls;
        job.result = job.number * 3;
        return true;
    });
    int given = 0, taken = 0;
    // Given ahead by up to three, as the tool does.
    for (; given < 3; ++given) worker.Give(Job{given});
    for (Job job; taken < 200; ++taken) {
        ASSERT_TRUE(worker.Take(&job));
        EXPECT_EQ(job.number, taken);
        EXPECT_EQ(job.result, taken * 3);
        if (given < 200) worker.Give(Job{given++});
    }
    EXPECT_EQ(calls, 200);
}

TEST(WorkerThread, TheWorksEndAndErrorComeAfterTheJobsDoneBeforeThem) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        WorkerThread<Job> worker([&](Job& job) {
            if (job.number < 2) return true;
            if (throws) throw ToolError("frame " + std::to_string(job.number));
            return false;
        });
        for (int i = 0; i < 5; ++i) worker.Give(Job{i});
        Job job;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(worker.Take(&job));
            EXPECT_EQ(job.number, i);
        }
        for (int again = 0; again < 2; ++again) {
            if (!throws) {
                EXPECT_FALSE(worker.Take(&job));
                continue;
            }
            try {
                worker.Take(&job);
                ADD_FAILURE() << "no error";
            } catch (const ToolError& e) {
                EXPECT_STREQ(e.what(), "frame 2");
            }
        }
        // Jobs given after the end are dropped with the thread.
        worker.Give(Job{9});
    }
}

}  // namespace
