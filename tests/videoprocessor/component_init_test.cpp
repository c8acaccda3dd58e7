// Init's choices of output and device memory types on stand-in contexts,
// profiling, kernel dumps, and OptimizeComponent's progress.
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "component_fixture.h"
#include "support/program_cache_entries.h"
#include "support/scoped_env.h"
#include "videoprocessor/optimization_progress.h"

namespace {

using namespace qor;
using testing_support::ComponentTest;

QORStandinPoolInfo PoolInfo(QORVideoProcessorImpl& c) {
    QORStandinPoolInfo info{};
    EXPECT_NE(c.GetSurfacePool(), nullptr);
    // EXPECT_NE records a null pool but does not leave the function, so the query needs its own
    // guard.
    if (c.GetSurfacePool()) {
        EXPECT_EQ(QORStandinGetPoolInfo(c.GetSurfacePool(), &info), QOR_OK);
    }
    return info;
}

// The common base for DX9 cases; tests copy it and change single fields, so rows of the table
// differ in known ways.
QORContextConfig WithDX9() {
    QORContextConfig config;
    config.hasDX9 = true;
    config.openCLReady = true;
    return config;
}

using ComponentInit = ComponentTest;

// The lock is re-entrant for its owner, so it has to be held by another thread to prove anything.
// An Init that waited for the lock before looking at the format would never return here, as the
// holder lets go only after Init has answered.
TEST_F(ComponentInit, RefusesBGRAInputWithoutTakingTheLock) {
    std::atomic<int> stage{0};
    std::thread holder([&] {
        QORLock lock(component->GetSync());
        // Stage 1 says the lock is taken, stage 2 lets the holder end. The lock object lives until
        // the lambda returns, so the lock stays held between the two.
        stage = 1;
        while (stage != 2) std::this_thread::yield();
    });
    while (stage != 1) std::this_thread::yield();
    // EXPECT and not ASSERT: leaving the test at this point would skip stage 2 and destroy a
    // joinable thread, which terminates the process.
    EXPECT_EQ(component->Init(QOR_SURFACE_BGRA, 640, 480), QOR_INVALID_FORMAT);
    stage = 2;
    holder.join();
    EXPECT_TRUE(traces.Has(L"Assertion failed:Invalid input format. Expected QOR_SURFACE_NV12"));
}

TEST_F(ComponentInit, RefusesEmptySizes) {
    // Zero and a negative value are tried on each axis while the other axis is valid, so checking
    // one axis alone is not enough to pass.
    for (const auto& size : {std::pair<int, int>{0, 480}, {640, 0}, {-1, 480}, {640, -5}}) {
        EXPECT_EQ(component->Init(QOR_SURFACE_NV12, size.first, size.second), QOR_INVALID_ARGUMENT);
        EXPECT_EQ(component->GetSurfacePool(), nullptr);
    }
}

TEST_F(ComponentInit, DefaultsGiveAnOpenCLDeviceAndAnInputSizedPool) {
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_OK);
    EXPECT_EQ(component->GetDeviceMemoryType(), QOR_MEMORY_OPENCL);
    const QORStandinPoolInfo pool = PoolInfo(*component.Get());
    EXPECT_EQ(pool.format, QOR_SURFACE_NV12);
    EXPECT_EQ(pool.width, 640);
    EXPECT_EQ(pool.height, 480);
    // The pool carries two memory types: the one its output surfaces live in, and the one the
    // device computes in.
    EXPECT_EQ(pool.memoryType, QOR_MEMORY_SYSTEM);
    EXPECT_EQ(pool.computeMemoryType, QOR_MEMORY_OPENCL);
    // No profiling asked for: no counter groups.
    EXPECT_EQ(component->GetPerformanceMonitor(), nullptr);
}

// OutputHeight keeps its default 0, which stands for the input height. Each axis is resolved by
// itself: the pool is 1280x480, not the 1280x960 that keeping the aspect ratio would give.
TEST_F(ComponentInit, OutputWidthAloneKeepsTheInputHeight) {
    ASSERT_EQ(Set(L"OutputWidth", 1280), QOR_OK);
    ASSERT_EQ(Set(L"OutputFormat", L"BGRA"), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_OK);
    const QORStandinPoolInfo pool = PoolInfo(*component.Get());
    EXPECT_EQ(pool.width, 1280);
    EXPECT_EQ(pool.height, 480);
    EXPECT_EQ(pool.format, QOR_SURFACE_BGRA);
}

// The format is checked before the device. With the default NV12 output the answer is
// QOR_INVALID_FORMAT although the context has no OpenGL either; the missing device shows only once
// the format is BGRA.
TEST_F(ComponentInit, OpenGLOutputNeedsBGRAAndAContext) {
    ASSERT_EQ(Set(L"MemoryType", L"OpenGL"), QOR_OK);
    EXPECT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_INVALID_FORMAT);
    EXPECT_TRUE(traces.Has(
        L"Assertion failed:Invalid OpenGL output format. Expected QOR_SURFACE_BGRA or QOR_SURFACE_RGBA"));
    ASSERT_EQ(Set(L"OutputFormat", L"BGRA"), QOR_OK);
    // Drops the first Init's assertion, so the empty record below speaks for the second Init
    // alone: a missing OpenGL context is answered without a trace.
    traces.Clear();
    EXPECT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_NO_DEVICE);
    EXPECT_TRUE(traces.Records().empty());

    QORContextConfig withGL;
    withGL.hasOpenGL = true;
    // The replacement component has lost both earlier settings, so they are made again.
    MakeComponent(withGL);
    ASSERT_EQ(Set(L"MemoryType", L"OpenGL"), QOR_OK);
    ASSERT_EQ(Set(L"OutputFormat", L"BGRA"), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_OK);
    EXPECT_EQ(component->GetDeviceMemoryType(), QOR_MEMORY_OPENCL);
    EXPECT_EQ(PoolInfo(*component.Get()).memoryType, QOR_MEMORY_OPENGL);
}

TEST_F(ComponentInit, DX9WithComputeDevice2KeepsItsComputeMemoryWhenAlreadyInitialised) {
    MakeComponent(WithDX9());
    // The compute device exists already: the component's call answers 12.
    auto contextEx = QORQuery<QORContextEx>(context.Get());
    // DX9 and its compute device are started by hand before the component's Init, which must take
    // the "already initialised" answer as success and not fall back to OpenCL as it does for a
    // failed compute init.
    ASSERT_EQ(contextEx->InitDX9(nullptr), QOR_OK);
    ASSERT_EQ(contextEx->InitDX9ComputeDevice(), QOR_OK);
    // OpenCL is available as well, so the compute memory type below comes from ComputeDevice 2.
    // With ComputeDevice 0 such a context gives OpenCL, as the table test shows.
    ASSERT_NE(contextEx->GetOpenCLContext(), nullptr);
    ASSERT_EQ(Set(L"MemoryType", L"DX9"), QOR_OK);
    ASSERT_EQ(Set(L"ComputeDevice", 2), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_OK);
    EXPECT_EQ(component->GetDeviceMemoryType(), QOR_MEMORY_DX9_COMPUTE);
    const QORStandinPoolInfo pool = PoolInfo(*component.Get());
    EXPECT_EQ(pool.memoryType, QOR_MEMORY_DX9);
    EXPECT_EQ(pool.computeMemoryType, QOR_MEMORY_DX9_COMPUTE);
}

// One row of the table test. The device memory type is compared for failing rows too, where it
// reads OpenCL.
struct MemoryTypeCase {
    const char* label;
    QORContextConfig config;
    qor_int64 memoryType;
    qor_int64 computeDevice;
    QOR_RESULT expected;
    QOR_MEMORY_TYPE deviceMemoryType;
};

// OpenCL is the usual device. DX9 compute memory is taken when ComputeDevice is 2 and its compute
// init works, or when OpenCL is not ready; DX11 compute memory with ComputeDevice 2 needs 11.1 as
// well.
TEST_F(ComponentInit, DeviceMemoryTypeByOutputMemoryType) {
    QORContextConfig dx9Failing = WithDX9();
    // A failing compute init is not fatal: Init falls back to OpenCL and answers QOR_OK. A failing
    // InitDX9, set up further down, ends Init with that same result.
    dx9Failing.initDX9ComputeResult = 3;
    QORContextConfig dx9NoOpenCL = WithDX9();
    dx9NoOpenCL.openCLReady = false;
    QORContextConfig dx11;
    dx11.hasDX11 = true;
    // Copied from dx11, so the two rows with ComputeDevice 2 differ in this flag alone.
    QORContextConfig dx11_1 = dx11;
    dx11_1.hasDX11_1 = true;
    QORContextConfig dx9InitFails = WithDX9();
    dx9InitFails.initDX9Result = QOR_DEVICE_FAILED;
    const MemoryTypeCase cases[] = {
        {"DX9 compute init fails: OpenCL", dx9Failing, QOR_MEMORY_DX9, 2, QOR_OK, QOR_MEMORY_OPENCL},
        {"DX9 with OpenCL: OpenCL", WithDX9(), QOR_MEMORY_DX9, 0, QOR_OK, QOR_MEMORY_OPENCL},
        {"DX9 without OpenCL: compute", dx9NoOpenCL, QOR_MEMORY_DX9, 0, QOR_OK, QOR_MEMORY_DX9_COMPUTE},
        {"DX9 init fails", dx9InitFails, QOR_MEMORY_DX9, 0, QOR_DEVICE_FAILED, QOR_MEMORY_OPENCL},
        {"DX11 without 11.1: OpenCL", dx11, QOR_MEMORY_DX11, 2, QOR_OK, QOR_MEMORY_OPENCL},
        {"DX11.1 with ComputeDevice 2: compute", dx11_1, QOR_MEMORY_DX11, 2, QOR_OK, QOR_MEMORY_DX11_COMPUTE},
        {"DX11 absent", QORContextConfig{}, QOR_MEMORY_DX11, 0, QOR_NO_DEVICE, QOR_MEMORY_OPENCL},
        {"OpenCL", QORContextConfig{}, QOR_MEMORY_OPENCL, 0, QOR_OK, QOR_MEMORY_OPENCL},
    };
    for (const MemoryTypeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets a new context and component, so a device started or a property set by one
        // row cannot decide the next.
        MakeComponent(c.config);
        ASSERT_EQ(Set(L"MemoryType", c.memoryType), QOR_OK);
        ASSERT_EQ(Set(L"ComputeDevice", c.computeDevice), QOR_OK);
        traces.Clear();
        EXPECT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), c.expected);
        EXPECT_EQ(component->GetDeviceMemoryType(), c.deviceMemoryType);
        if (c.expected == QOR_OK) {
            EXPECT_EQ(PoolInfo(*component.Get()).computeMemoryType, c.deviceMemoryType);
        } else {
            // A failing row must name the context call that failed. Only DX9 and DX11 rows fail,
            // so two texts cover them.
            EXPECT_TRUE(traces.Contains(c.memoryType == QOR_MEMORY_DX9 ? L": m_pContext->InitDX9(NULL)"
                                                                        : L": m_pContext->InitDX11(NULL)"));
        }
    }
}

// The instance name is set before Init, since the group that Init creates carries it, joined by a
// dot to the component's own name.
TEST_F(ComponentInit, ProfilingCreatesNamedCounterGroups) {
    component->SetInstanceName(L"Probe");
    ASSERT_EQ(SetBool(L"ProfileProcessor", true), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), QOR_OK);
    ASSERT_NE(component->GetPerformanceMonitor(), nullptr);
    EXPECT_EQ(std::string(component->GetPerformanceMonitor()->GetName()), "Probe.QORVideoProcessorComponent");
    EXPECT_EQ(component->Shutdown(), QOR_OK);
    // Shutdown drops the groups, so the getter is null again, as in a run without profiling.
    EXPECT_EQ(component->GetPerformanceMonitor(), nullptr);
}

// False for a missing path and also for a plain file of that name.
bool IsFolder(const std::wstring& path) {
    struct stat st {};
    return stat(qor_from_unicode_to_utf8(path.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The logger's folder is static and so shared by the whole process. Each test points it at a fresh
// temporary folder and unsets it afterwards, so later tests do not inherit it.
class ComponentDumps : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array.
        char pattern[] = "/tmp/pixmill-dumps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Widening character by character is enough, as the path is plain ASCII.
        folder = std::wstring(pattern, pattern + std::char_traits<char>::length(pattern));
        QORPerformanceMonitorLogger::SetFolder(folder.c_str());
    }
    void TearDown() override {
        QORPerformanceMonitorLogger::SetFolder(nullptr);
        std::system(("rm -rf " + qor_from_unicode_to_utf8(folder.c_str())).c_str());
    }
    std::wstring folder;
};

TEST_F(ComponentDumps, FolderIsNamedAfterTheInstance) {
    component->SetInstanceName(L"Dumper");
    ASSERT_EQ(SetBool(L"DumpKernels", true), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), QOR_OK);
    // Nothing has been processed yet, so the folder is made by Init itself.
    EXPECT_TRUE(IsFolder(folder + L"/Dumper"));
}

TEST_F(ComponentDumps, InstanceNamesThatLeaveTheFolderAreRefused) {
    ASSERT_EQ(SetBool(L"DumpKernels", true), QOR_OK);
    // None of these is a single plain folder name: the parent, a way through it, separators of
    // both kinds, and nothing at all. A refusal switches dumps off but does not make Init fail.
    for (const wchar_t* name : {L"..", L"../escape", L"a/b", L"a\\b", L""}) {
        SCOPED_TRACE(qor_from_unicode_to_utf8(name));
        // Without this the message of the previous name would satisfy the check for the next one.
        traces.Clear();
        component->SetInstanceName(name);
        ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), QOR_OK);
        EXPECT_TRUE(traces.Contains(L"kernel dumps disabled"));
    }
    // These are the places that "../escape" and "a/b" would have created if joined to the folder
    // as they stand.
    EXPECT_FALSE(IsFolder(folder + L"/../escape"));
    EXPECT_FALSE(IsFolder(folder + L"/a"));
}

// A job's dumps are not mixed with an earlier job's; other files stay.
TEST_F(ComponentDumps, InitRemovesTheDumpsOfAnEarlierJobOnly) {
    component->SetInstanceName(L"Dumper");
    const std::filesystem::path dumps = qor_from_unicode_to_utf8((folder + L"/Dumper").c_str());
    // A folder with the ending of a dump file. It has to survive, so the removal cannot go by the
    // name's ending alone.
    std::filesystem::create_directories(dumps / "Folder.json.txt");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // Init looks.
    for (const char* name : {"Stale.json.txt", "notes.txt"}) std::ofstream(dumps / name) << "{}";
    ASSERT_EQ(SetBool(L"DumpKernels", true), QOR_OK);
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), QOR_OK);
    EXPECT_FALSE(std::filesystem::exists(dumps / "Stale.json.txt"));
    EXPECT_TRUE(std::filesystem::exists(dumps / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(dumps / "Folder.json.txt"));
}

TEST_F(ComponentInit, RestartClearsEndOfInputAndTakesTheNewSize) {
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, 320, 240), QOR_OK);
    // If this mark outlived Restart, QueryOutput would answer QOR_END_OF_STREAM instead of asking
    // for more input.
    component->SignalEndOfInput();
    ASSERT_EQ(component->Restart(640, 360), QOR_OK);
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_NEED_MORE_INPUT);
    const QORStandinPoolInfo pool = PoolInfo(*component.Get());
    EXPECT_EQ(pool.width, 640);
    EXPECT_EQ(pool.height, 360);
}

// Keeps the percentages in order of arrival and answers QOR_OK each time. The vector has no lock,
// so reports must not arrive from two threads at once.
class RecordingProgress : public QORComponentOptimizationCallback {
public:
    QOR_RESULT ReportProgress(qor_uint32 percent) override {
        values.push_back(percent);
        return QOR_OK;
    }
    std::vector<qor_uint32> values;
};

// Strict growth also rules out repeats. The single 50 marks the border between two equal shares,
// so this fits runs with two memory types only.
void ExpectGrowingToHundredThroughFifty(const std::vector<qor_uint32>& values) {
    // ASSERT leaves just this helper, which is enough to keep back() off an empty vector.
    ASSERT_FALSE(values.empty());
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]) << i;
    EXPECT_EQ(values.back(), 100u);
    EXPECT_EQ(std::count(values.begin(), values.end(), 50u), 1);
}

TEST(OptimizationProgress, TwoBuildsShareTheRange) {
    RecordingProgress progress;
    QOROxaCallback relay(&progress, 2);
    for (int type = 0; type < 2; ++type) {
        for (qor_uint32 p = 1; p <= 100; ++p) relay.ReportProgress(p);
        relay.FinishMemoryType(type);
    }
    EXPECT_EQ(progress.values.front(), 0u);
    // 200 reports go in and 101 growing values from 0 to 100 come out, so each whole percentage
    // appears once: the relay halves each build's share and swallows the repeats.
    EXPECT_EQ(progress.values.size(), 101u);
    ExpectGrowingToHundredThroughFifty(progress.values);
}

// The first build stops at 10 of its own 100, a twentieth of the whole. Finishing it must still
// bring the total to 50, where the second build's share begins.
TEST(OptimizationProgress, AFailedBuildStillEndsItsShare) {
    RecordingProgress progress;
    QOROxaCallback relay(&progress, 2);
    relay.ReportProgress(10);
    relay.FinishMemoryType(0);  // the first build stopped at 10
    for (qor_uint32 p = 1; p <= 100; ++p) relay.ReportProgress(p);
    relay.FinishMemoryType(1);
    ExpectGrowingToHundredThroughFifty(progress.values);
}

using ComponentOptimize = ComponentTest;

TEST_F(ComponentOptimize, TwoMemoryTypesReportOneGrowingPercentage) {
    MakeComponent(WithDX9());
    // With DX9 started and OpenCL ready there are two memory types to build for, hence the border
    // at 50.
    QORQuery<QORContextEx>(context.Get())->InitDX9(nullptr);
    RecordingProgress progress;
    EXPECT_EQ(component->OptimizeComponent(&progress), QOR_OK);
    ExpectGrowingToHundredThroughFifty(progress.values);
}

TEST_F(ComponentOptimize, AFailingDeviceStillReachesHundred) {
    QORContextConfig config = WithDX9();
    config.dx9Ready = true;
    // Answers "already initialised" without making the compute device, so
    // the device of type 101 cannot start.
    config.initDX9ComputeResult = QOR_ALREADY_INITIALIZED;
    MakeComponent(config);
    RecordingProgress progress;
    EXPECT_EQ(component->OptimizeComponent(&progress), QOR_OK);
    // The failure is traced, yet the call answers QOR_OK and the failed type's share is still
    // closed, so a host's progress display does not stick.
    EXPECT_TRUE(traces.Has(L"Assertion failed:pOxaDevice->Init(memoryType, NULL, &callback) == OxaResult::Ok"));
    ExpectGrowingToHundredThroughFifty(progress.values);
}

TEST_F(ComponentOptimize, NothingUsableReportsNothing) {
    QORContextConfig none;
    none.hasOpenCL = false;
    MakeComponent(none);
    RecordingProgress progress;
    EXPECT_EQ(component->OptimizeComponent(&progress), QOR_OK);
    // Not even 0 or 100 is reported, so a host cannot wait for 100 as the sign of completion; the
    // return is that sign.
    EXPECT_TRUE(progress.values.empty());
}

// Into an empty program cache: the percentage still grows to 100 in order, and
// the cache then holds every program, so a new device's Init stores none.
TEST_F(ComponentOptimize, FillsAnEmptyProgramCacheInOrder) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart. The folder is removed first because a leftover
    // from an earlier process with the same id would make the cache start filled.
    const fs::path folder = fs::temp_directory_path() / ("pixmill_optimize_test_" + std::to_string(getpid()));
    fs::remove_all(folder);
    // Set before the component is made and held until the test ends, so both components below use
    // the same cache folder.
    const testing_support::ScopedEnv cacheFolder("QOR_PROGRAM_CACHE_DIR", folder.string());
    const auto entries = [&] {
        return testing_support::ProgramCacheEntries(folder).size();
    };

    QORContextConfig config;
    config.openCLReady = true;  // its device keeps its programs in folder
    MakeComponent(config);
    RecordingProgress progress;
    EXPECT_EQ(component->OptimizeComponent(&progress), QOR_OK);
    ASSERT_FALSE(progress.values.empty());
    // The check for a single 50 is left out, as only one memory type is built here.
    for (size_t i = 1; i < progress.values.size(); ++i) EXPECT_LT(progress.values[i - 1], progress.values[i]) << i;
    EXPECT_EQ(progress.values.back(), 100u);
    const auto built = entries();
    EXPECT_GT(built, 0);

    // A new context and component, so the second device has only the folder in common with the
    // first; an unchanged entry count then means Init stored nothing more.
    MakeComponent(config);
    EXPECT_EQ(component->Init(QOR_SURFACE_NV12, 640, 480), QOR_OK);
    EXPECT_EQ(entries(), built);
    fs::remove_all(folder);
}

}  // namespace
