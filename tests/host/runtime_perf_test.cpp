// Performance counter groups, the counted base that holds one, and the timing logger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <unistd.h>

#include "qor/perf.h"
#include "qor/runtime.h"
#include "support/trace_capture.h"

using namespace qor;

namespace {

// The new group arrives with one reference that belongs to the caller. Passing false makes the
// smart pointer take over that reference instead of adding another, so the group ends when the
// last pointer to it goes. The report tests depend on that moment.
QORPtr<QORPerformanceCounterGroup> NewGroup(const char* name) {
    QORPerformanceCounterGroup* g = nullptr;
    EXPECT_EQ(QORPerformanceMonitor::CreateCounterGroup(name, &g), QOR_OK);
    return QORPtr<QORPerformanceCounterGroup>(g, false);
}

TEST(CounterGroup, SameNameSameIdAndTotalsPerCounter) {
    auto group = NewGroup("inst.QORVideoProcessorComponent");
    EXPECT_STREQ(group->GetName(), "inst.QORVideoProcessorComponent");
    qor_uint64 a = 0, b = 0, again = 0;
    ASSERT_EQ(group->RegisterCounter("0QueryOutput", &a), QOR_OK);
    ASSERT_EQ(group->RegisterCounter("Step", &b), QOR_OK);
    // Registering a name again must give the id it already has, so that separate call sites with
    // the same name add to one total.
    ASSERT_EQ(group->RegisterCounter("0QueryOutput", &again), QOR_OK);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);

    EXPECT_EQ(group->AddSample(a, 1200), QOR_OK);
    EXPECT_EQ(group->AddSample(a, 2400), QOR_OK);
    // Samples are signed, and a negative one is added as it is: one sample, sum -5.
    EXPECT_EQ(group->AddSample(b, -5), QOR_OK);
    qor_uint64 samples = 0;
    qor_int64 sum = 0;
    ASSERT_EQ(group->GetCounterStats(a, &samples, &sum), QOR_OK);
    EXPECT_EQ(samples, 2u);
    EXPECT_EQ(sum, 3600);
    ASSERT_EQ(group->GetCounterStats(b, &samples, &sum), QOR_OK);
    EXPECT_EQ(samples, 1u);
    EXPECT_EQ(sum, -5);
}

TEST(CounterGroup, GroupsAreIndependent) {
    auto one = NewGroup("one");
    auto two = NewGroup("two");
    qor_uint64 id1 = 0, id2 = 0;
    ASSERT_EQ(one->RegisterCounter("c", &id1), QOR_OK);
    ASSERT_EQ(two->RegisterCounter("c", &id2), QOR_OK);
    ASSERT_EQ(one->AddSample(id1, 10), QOR_OK);
    // Both start at 9 so that the zeros below must have been written by GetCounterStats. The
    // counter in the second group has the same name, but the sample of 10 went to the first group
    // only.
    qor_uint64 samples = 9;
    qor_int64 sum = 9;
    ASSERT_EQ(two->GetCounterStats(id2, &samples, &sum), QOR_OK);
    EXPECT_EQ(samples, 0u);
    EXPECT_EQ(sum, 0);
}

TEST(CounterGroup, BadIdsAndPointers) {
    auto group = NewGroup("g");
    qor_uint64 id = 0;
    ASSERT_EQ(group->RegisterCounter("c", &id), QOR_OK);
    qor_uint64 samples = 7;
    qor_int64 sum = 7;
    // Zero is never handed out as an id here, and id + 1 lies past the only counter registered.
    // Both are reported as not found.
    EXPECT_EQ(group->AddSample(0, 1), QOR_NOT_FOUND);
    EXPECT_EQ(group->AddSample(id + 1, 1), QOR_NOT_FOUND);
    EXPECT_EQ(group->GetCounterStats(id + 1, &samples, &sum), QOR_NOT_FOUND);
    // A failed lookup leaves the caller's variable as it was, at 7.
    EXPECT_EQ(samples, 7u);
    EXPECT_EQ(group->GetCounterStats(id, nullptr, &sum), QOR_INVALID_POINTER);
    EXPECT_EQ(group->RegisterCounter(nullptr, &id), QOR_INVALID_POINTER);
    EXPECT_EQ(group->RegisterCounter("c", nullptr), QOR_INVALID_POINTER);
    QORPerformanceCounterGroup* out = nullptr;
    EXPECT_EQ(QORPerformanceMonitor::CreateCounterGroup(nullptr, &out), QOR_INVALID_POINTER);
    EXPECT_EQ(QORPerformanceMonitor::CreateCounterGroup("x", nullptr), QOR_INVALID_POINTER);
    EXPECT_EQ(out, nullptr);
}

TEST(CounterGroup, FramesNestAndMustBeOpenToEnd) {
    auto group = NewGroup("g");
    // The open frames are counted: the depth goes 0, 1, 2, 1, 0. Ending a frame at depth 0 is an
    // error both before the first frame and after the last.
    EXPECT_EQ(group->EndFrame(), QOR_NOT_INITIALIZED);
    EXPECT_EQ(group->BeginFrame(100), QOR_OK);
    EXPECT_EQ(group->BeginFrame(200), QOR_OK);
    EXPECT_EQ(group->EndFrame(), QOR_OK);
    EXPECT_EQ(group->EndFrame(), QOR_OK);
    EXPECT_EQ(group->EndFrame(), QOR_NOT_INITIALIZED);
}

TEST(CounterGroup, CountedByItsHolders) {
    QORPerformanceCounterGroup* g = nullptr;
    ASSERT_EQ(QORPerformanceMonitor::CreateCounterGroup("g", &g), QOR_OK);
    {
        QORPerformanceCounted holder;
        holder.SetPerformanceMonitor(g);
        // Setting the group it already holds must not take a second reference, or the count of 3
        // below would be 4.
        holder.SetPerformanceMonitor(g);
        EXPECT_EQ(holder.GetPerformanceMonitor(), g);
        EXPECT_EQ(g->Acquire(), 3u);  // creator, holder, this call
        EXPECT_EQ(g->Release(), 2u);
        QORPerformanceCounted other;
        other.SetPerformanceMonitor(g);
        // Replacing the group with null gives the reference back at once. If it did not, or if the
        // first holder kept its own, the last Release would not reach 0.
        other.SetPerformanceMonitor(nullptr);
        EXPECT_EQ(other.GetPerformanceMonitor(), nullptr);
    }
    // Only the creator's reference is left by now, so this call ends the group and g must not be
    // used afterwards.
    EXPECT_EQ(g->Release(), 0u);  // the holder released its reference
}

// Leaves the logger disabled, empty and with its default folder.
class Logger : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The logger's state is static and outlives a test, so it is reset both before and after each
    // one. Recording is switched off first, then the records are dropped, and a null folder brings
    // the default back.
    static void Reset() {
        QORPerformanceMonitorLogger::SetEnabled(false);
        QORPerformanceMonitorLogger::ClearRecords();
        QORPerformanceMonitorLogger::SetFolder(nullptr);
    }
};

TEST_F(Logger, KeepsRecordsOnlyWhileEnabled) {
    // The logger is off after the reset, so this record is discarded and not kept for later.
    QORPerformanceMonitorLogger::AddRecord(0, "dropped", 0, 1, 2, 3, 0, -1, -1);
    EXPECT_EQ(QORPerformanceMonitorLogger::GetRecordCount(), 0u);
    QORPerformanceMonitorLogger::SetEnabled(true);
    EXPECT_TRUE(QORPerformanceMonitorLogger::IsEnabled());
    QORPerformanceMonitorLogger::AddRecord(2, "VideoProcessor", 40, 77, 100, 250, 0, -1, -1);
    // A null name is accepted and the record is still kept, so a caller need not check its name
    // first.
    QORPerformanceMonitorLogger::AddRecord(0, nullptr, 1, 77, 110, 120, 5, -1, -2);
    ASSERT_EQ(QORPerformanceMonitorLogger::GetRecordCount(), 2u);
    const auto r = QORPerformanceMonitorLogger::GetRecord(0);
    EXPECT_EQ(r.kind, 2u);
    EXPECT_EQ(r.name, "VideoProcessor");
    EXPECT_EQ(r.tagOrDepth, 40);
    EXPECT_EQ(r.threadId, 77u);
    EXPECT_EQ(r.start, 100);
    EXPECT_EQ(r.end, 250);
    EXPECT_EQ(r.extra, 0);
    EXPECT_EQ(r.reserved0, -1);
    EXPECT_EQ(r.reserved1, -1);
    const auto s = QORPerformanceMonitorLogger::GetRecord(1);
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.extra, 5);
    EXPECT_EQ(s.reserved1, -2);
    // Index 2 is one past the last of the two records. The call returns a record without a name
    // instead of failing, so a reader must go by GetRecordCount to know what exists.
    EXPECT_EQ(QORPerformanceMonitorLogger::GetRecord(2).name, "");
    QORPerformanceMonitorLogger::ClearRecords();
    EXPECT_EQ(QORPerformanceMonitorLogger::GetRecordCount(), 0u);
}

TEST_F(Logger, RecordsFromManyThreadsAreAllKept) {
    QORPerformanceMonitorLogger::SetEnabled(true);
    std::vector<std::thread> threads;
    // Four threads add 500 records each. A single lost update would leave the count below 2000.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                QORPerformanceMonitorLogger::AddRecord(0, "f", i, get_current_thread_id(), 0, 1, 0, -1, -1);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(QORPerformanceMonitorLogger::GetRecordCount(), 2000u);
}

TEST_F(Logger, FrameTagAndScopeDepthBelongToEachThread) {
    // The test runs on a new thread because tag and depth are kept per thread, and the test
    // runner's own thread may already have other values. A new thread starts with tag -1 and depth
    // 0.
    std::thread first([] {
        EXPECT_EQ(QORPerformanceMonitorLogger::SetFrameTag(5), -1);
        // SetFrameTag returns the tag it replaces, so a caller can put the old one back when it is
        // done.
        EXPECT_EQ(QORPerformanceMonitorLogger::SetFrameTag(6), 5);
        EXPECT_EQ(QORPerformanceMonitorLogger::GetScopeDepth(), 0);
        QORPerformanceMonitorLogger::EnterScope();
        QORPerformanceMonitorLogger::EnterScope();
        EXPECT_EQ(QORPerformanceMonitorLogger::GetScopeDepth(), 2);
        // Started while the first thread has tag 6 and depth 2. It still sees the starting values,
        // and its own tag of 1 does not reach the first thread, which reads 6 at the end.
        std::thread second([] {
            EXPECT_EQ(QORPerformanceMonitorLogger::SetFrameTag(1), -1);
            EXPECT_EQ(QORPerformanceMonitorLogger::GetScopeDepth(), 0);
        });
        second.join();
        QORPerformanceMonitorLogger::LeaveScope();
        EXPECT_EQ(QORPerformanceMonitorLogger::GetScopeDepth(), 1);
        QORPerformanceMonitorLogger::LeaveScope();
        // One more leave than there were enters. The depth goes 2, 1, 0 and then stays at 0, so an
        // unmatched leave cannot make it negative.
        QORPerformanceMonitorLogger::LeaveScope();
        EXPECT_EQ(QORPerformanceMonitorLogger::GetScopeDepth(), 0);
        EXPECT_EQ(QORPerformanceMonitorLogger::SetFrameTag(-1), 6);
    });
    first.join();
}

TEST_F(Logger, FolderDefaultsToTheEnvironmentThenTheTemporaryFolder) {
    const char* saved = std::getenv("QOR_PERF_LOG_DIR");
    // The text is copied because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    const std::string savedValue = saved ? saved : "";
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string savedTmpValue = savedTmp ? savedTmp : "";

    // The environment is read on each GetFolder call while no folder is set, so the steps below
    // take effect at once. QOR_PERF_LOG_DIR is used as it is, while TMPDIR, and /tmp after it, get
    // "/qorperf" appended.
    setenv("QOR_PERF_LOG_DIR", "/data/perf", 1);
    EXPECT_EQ(QORPerformanceMonitorLogger::GetFolder(), L"/data/perf");
    unsetenv("QOR_PERF_LOG_DIR");
    setenv("TMPDIR", "/scratch", 1);
    EXPECT_EQ(QORPerformanceMonitorLogger::GetFolder(), L"/scratch/qorperf");
    unsetenv("TMPDIR");
    EXPECT_EQ(QORPerformanceMonitorLogger::GetFolder(), L"/tmp/qorperf");
    // A folder set by the program takes precedence over the environment.
    QORPerformanceMonitorLogger::SetFolder(L"/elsewhere");
    EXPECT_EQ(QORPerformanceMonitorLogger::GetFolder(), L"/elsewhere");
    QORPerformanceMonitorLogger::SetFolder(L"");
    EXPECT_EQ(QORPerformanceMonitorLogger::GetFolder(), L"/tmp/qorperf");

    // Only variables that existed are put back. The others have already been unset by the steps
    // above, which is the state they started in.
    if (saved) setenv("QOR_PERF_LOG_DIR", savedValue.c_str(), 1);
    if (savedTmp) setenv("TMPDIR", savedTmpValue.c_str(), 1);
}

// The reports that groups and the logger write, into a folder of the test's own.
class Reports : public Logger {
protected:
    void SetUp() override {
        // The base must run first: its reset clears the folder, so it would undo the SetFolder
        // call below.
        Logger::SetUp();
        // The process id keeps test runs that go on at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("qor-perf-reports-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        QORPerformanceMonitorLogger::SetFolder(qor_from_utf8_to_unicode(folder.c_str()).c_str());
    }
    void TearDown() override {
        // The logger lets go of the folder before it is deleted. Groups made in a test body have
        // ended by then, so none of them writes a report afterwards.
        Logger::TearDown();
        std::filesystem::remove_all(folder);
    }
    // A file that cannot be opened gives no characters, so a missing report and an empty one look
    // the same here. Tests that need to tell them apart ask the file system.
    std::string Read(const std::string& name) const {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path folder;
};

// Samples are nanoseconds; a frame is an outermost BeginFrame.
TEST_F(Reports, AGroupWritesItsCountersWhenItEnds) {
    {
        auto group = NewGroup("job/1.OxaDevice");
        qor_uint64 kernel = 0, unused = 0;
        ASSERT_EQ(group->RegisterCounter("ExecuteKernel", &kernel), QOR_OK);
        ASSERT_EQ(group->RegisterCounter("FillImage", &unused), QOR_OK);
        for (int frame = 0; frame < 2; ++frame) {
            group->BeginFrame(frame);
            // The inner frame does not count, so two passes give 2 frames and not 4.
            group->BeginFrame(frame);
            group->AddSample(kernel, 1500000);
            group->EndFrame();
            group->EndFrame();
        }
        // Taken outside any frame, yet it counts in the total: 1.5 + 1.5 + 1.0 = 4.000 ms over 3
        // calls, and 4.000 / 2 frames = 2.000 ms per frame.
        group->AddSample(kernel, 1000000);
        // No report is on disk while the group lives. It is written when the last reference goes,
        // at the brace below.
        EXPECT_EQ(Read("job_1.OxaDevice.txt"), "");
    }
    // The slash in the group's name would start a subfolder, so it becomes an underscore in the
    // file name, while the heading keeps the name as given. A counter that never got a sample
    // still has its row.
    EXPECT_EQ(Read("job_1.OxaDevice.txt"),
              "Counter group job/1.OxaDevice: 2 frames, times in milliseconds\n"
              "counter              calls        total    per frame\n"
              "ExecuteKernel            3        4.000        2.000\n"
              "FillImage                0        0.000        0.000\n");
    // Nothing gathered, nothing written.
    qor_uint64 id = 0;
    // The temporary pointer is the only holder, so the group ends with this statement. It has a
    // counter but no samples or frames, which is not enough for a report.
    NewGroup("idle")->RegisterCounter("c", &id);
    EXPECT_FALSE(std::filesystem::exists(folder / "idle.txt"));
}

TEST_F(Reports, TheLoggerWritesASummaryPerScopeAndForgetsItsRecords) {
    QORPerformanceMonitorLogger::SetEnabled(true);
    // Clock units are 100 ns: 10000 to the millisecond.
    QORPerformanceMonitorLogger::AddRecord(0, "Init", 0, 7, 0, 20000, 0, -1, -1);
    // Kind 2 records get the prefix "thread" in the report. This one and the later one with tag 40
    // share a row: 30000 + 12000 = 42000 units, so 4.200 ms in total and a mean of 2.100.
    QORPerformanceMonitorLogger::AddRecord(2, "VideoProcessor", -1, 7, 0, 30000, 0, -1, -1);
    // A call's record comes after its steps'.
    QORPerformanceMonitorLogger::AddRecord(0, "FrameProc", 1, 7, 40000, 45000, 0, -1, -1);
    // This record has depth 0 and encloses the FrameProc record added before it. The report still
    // lists it first, with FrameProc below it, indented by two blanks for depth 1.
    QORPerformanceMonitorLogger::AddRecord(0, "QueryOutput", 0, 7, 39000, 46000, 0, -1, -1);
    QORPerformanceMonitorLogger::AddRecord(2, "VideoProcessor", 40, 7, 38000, 50000, 0, -1, -1);
    // Adds to the existing FrameProc row although it lies outside the QueryOutput span: 5000 +
    // 15000 = 20000 units, which is 2.000 ms over 2 calls.
    QORPerformanceMonitorLogger::AddRecord(0, "FrameProc", 1, 7, 60000, 75000, 0, -1, -1);
    std::wstring path;
    ASSERT_EQ(QORPerformanceMonitorLogger::WriteRecords(&path), QOR_OK);
    EXPECT_EQ(path, qor_from_utf8_to_unicode((folder / "timing.txt").c_str()));
    EXPECT_EQ(Read("timing.txt"),
              "Timing records: 6, times in milliseconds\n"
              "scope                        calls        total         mean\n"
              "Init                             1        2.000        2.000\n"
              "thread VideoProcessor            2        4.200        2.100\n"
              "QueryOutput                      1        0.700        0.700\n"
              "  FrameProc                      2        2.000        1.000\n");
    // A successful write empties the logger, so an immediate second write has nothing to report.
    EXPECT_EQ(QORPerformanceMonitorLogger::GetRecordCount(), 0u);
    EXPECT_EQ(QORPerformanceMonitorLogger::WriteRecords(&path), QOR_NOT_FOUND);
    // There are still no records at this point, so the result shows that the null pointer is
    // checked before the empty list.
    EXPECT_EQ(QORPerformanceMonitorLogger::WriteRecords(nullptr), QOR_INVALID_POINTER);
}

// A folder that cannot be made (below a file, which holds even for root).
TEST_F(Reports, AReportThatCannotBeWrittenIsAWarning) {
    // The fixture only clears the folder and does not create it, so it must be made before a file
    // can be put inside.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a-file") << "not a folder";
    const std::wstring blocked = qor_from_utf8_to_unicode((folder / "a-file" / "reports").c_str());
    QORPerformanceMonitorLogger::SetFolder(blocked.c_str());
    // Must exist before the failing writes, as it collects the traces that are counted below.
    testing_support::TraceCapture traces;
    QORPerformanceMonitorLogger::SetEnabled(true);
    QORPerformanceMonitorLogger::AddRecord(0, "Init", 0, 7, 0, 1, 0, -1, -1);
    std::wstring path;
    EXPECT_EQ(QORPerformanceMonitorLogger::WriteRecords(&path), QOR_FAIL);
    {
        // The group gets its own block because it tries to write only when it ends. Its warning
        // has to be in before the traces are counted: one from the logger and one from the group.
        auto group = NewGroup("g");
        qor_uint64 id = 0;
        group->RegisterCounter("c", &id);
        group->AddSample(id, 1);
    }
    ASSERT_EQ(traces.Records().size(), 2u);
    for (const QORTraceRecord& r : traces.Records()) {
        EXPECT_EQ(r.level, QOR_TRACE_WARNING);
        // Each warning must name the folder, so that a reader of the trace can tell which path
        // failed.
        EXPECT_NE(r.text.find(blocked), std::wstring::npos) << qor_from_unicode_to_utf8(r.text.c_str());
    }
}

}  // namespace
