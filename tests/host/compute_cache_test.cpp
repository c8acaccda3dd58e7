// The on-disk cache of built programs: entries are checked, never trusted.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "compute/program_builder.h"
#include "compute/program_cache.h"
#include "compute/program_worker_pool.h"
#include "compute_fixture.h"
#include "support/program_cache_entries.h"
#include "support/scoped_env.h"
#include "support/trace_capture.h"

namespace {

using namespace qor;
using namespace qor::detail;
namespace fs = std::filesystem;

class ComputeCache : public ::testing::Test {
protected:
    ComputeCache() : folder(fs::temp_directory_path() / ("qor_cache_test_" + std::to_string(getpid()))) {
        fs::remove_all(folder);
    }
    ~ComputeCache() override {
        fs::remove_all(folder);
        fs::remove_all(Scripts());
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::vector<fs::path> Entries() const { return testing_support::ProgramCacheEntries(folder); }

    // Waits, two minutes at most, for count entries with none of them damaged
    // as the tests damage them.
    bool AwaitWholeEntries(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            const std::vector<fs::path> entries = Entries();
            if (entries.size() == count && std::none_of(entries.begin(), entries.end(), [](const fs::path& e) {
                    return Read(e).find(kDamage) != std::string::npos;
                }))
                return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    static constexpr char kDamage[] = "<damage>";

    // Where the test's stand-in workers are written, beside the cache folder.
    fs::path Scripts() const { return folder.string() + "_scripts"; }

    fs::path folder;
};

TEST_F(ComputeCache, AnEntryIsReadBackOnlyIntactAndForItsOwnIdentity) {
    const ProgramBinaryCache cache(folder.string());
    const std::vector<unsigned char> binary = {1, 2, 3, 250, 0, 7};
    std::vector<unsigned char> loaded;
    EXPECT_FALSE(cache.Load("device\0program A", &loaded));
    std::string problem;
    ASSERT_TRUE(cache.Store("program A", binary, &problem)) << problem;
    ASSERT_TRUE(cache.Load("program A", &loaded));
    EXPECT_EQ(loaded, binary);

    // The same bytes under another identity's name (a stale or colliding entry).
    fs::copy_file(cache.EntryPath("program A"), cache.EntryPath("program B"));
    EXPECT_FALSE(cache.Load("program B", &loaded));

    const std::string intact = Read(cache.EntryPath("program A"));
    std::string damaged = intact;
    damaged[damaged.size() - 10] ^= 0x40;
    Write(cache.EntryPath("program A"), damaged);
    EXPECT_FALSE(cache.Load("program A", &loaded));
    Write(cache.EntryPath("program A"), intact.substr(0, intact.size() - 3));
    EXPECT_FALSE(cache.Load("program A", &loaded));
    Write(cache.EntryPath("program A"), intact + "x");
    EXPECT_FALSE(cache.Load("program A", &loaded));

    const ProgramBinaryCache off{std::string()};
    EXPECT_FALSE(off.Store("program C", binary, &problem));
    EXPECT_FALSE(off.Load("program C", &loaded));
}

TEST_F(ComputeCache, DevicesStoreBuiltProgramsAndRebuildDamagedEntries) {
    const testing_support::ScopedEnv cacheFolder("QOR_PROGRAM_CACHE_DIR", folder.string());
    const std::string source = "__kernel void seven(__global uint* out) { out[get_global_id(0)] = 7; } // " +
                               std::to_string(getpid()) + "\n";
    qor_uint64 id = 0;
    ASSERT_EQ(QORGetProgramsCompute()->RegisterProgramBinary(&id, L"CacheSeven", "seven", source.size(),
                                                             reinterpret_cast<const unsigned char*>(source.data()),
                                                             ""),
              QOR_OK);
    // Each device builds once: the first from source, the next from the entry
    // (or, when the entry is damaged, from source again).
    const auto runOnNewDevice = [&] {
        ClDevice* raw = nullptr;
        ASSERT_EQ(ClDevice::Create(QOR_MEMORY_OPENCL, &raw), QOR_OK);
        QORPtr<ClDevice> device(raw, false);
        QORPtr<QORComputeKernel> kernel;
        ASSERT_EQ(device->GetKernel(id, &kernel), QOR_OK);
        cl_mem out = nullptr;
        ASSERT_EQ(device->CreateBuffer(16, &out), QOR_OK);
        ASSERT_EQ(compute_test::SetArg(kernel.Get(), 0, out), QOR_OK);
        const qor_size global = 4;
        ASSERT_EQ(kernel->Execute(1, nullptr, &global, nullptr), QOR_OK);
        unsigned got[4] = {};
        ASSERT_EQ(device->CopyBufferToHost(got, out, 0, sizeof(got), true), QOR_OK);
        clReleaseMemObject(out);
        for (unsigned v : got) EXPECT_EQ(v, 7u);
    };
    runOnNewDevice();
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string stored = Read(entries[0]);
    runOnNewDevice();
    EXPECT_TRUE(Read(entries[0]) == stored);

    // Rebuilt and stored again (its bytes may differ: the driver adds what it has compiled since).
    Write(entries[0], "not a program");
    runOnNewDevice();
    EXPECT_EQ(Read(entries[0]).substr(0, 8), "QORPRG01");
    EXPECT_EQ(Entries().size(), 1u);
}

// A builder over the shared device that keeps its programs in folder and
// starts worker (none when empty).
ProgramBuilder Builder(const fs::path& folder, const std::string& worker) {
    cl_device_id device = nullptr;
    clGetContextInfo(compute_test::Device()->GetClContext(), CL_CONTEXT_DEVICES, sizeof(device), &device, nullptr);
    return ProgramBuilder(compute_test::Device()->GetClContext(), device, compute_test::Device()->GetPlaneHeaderBytes(),
                          ProgramBinaryCache(folder.string()), worker);
}

// Programs whose kernel "fill" writes its own value, new to every cache.
std::vector<ProgramJob> FillPrograms(const std::string& name, unsigned count) {
    std::vector<ProgramJob> programs;
    for (unsigned i = 0; i < count; ++i)
        programs.push_back(ProgramJob{"__kernel void fill(__global uint* out) { out[get_global_id(0)] = " +
                                          std::to_string(100 + i) + "; } // " + name + " " +
                                          std::to_string(getpid()) + "\n",
                                      " -Dcl_tovek_media_ops2"});
    return programs;
}

// The four words that the program's kernel "fill" writes.
std::vector<unsigned> RunFill(cl_program program) {
    cl_context context = compute_test::Device()->GetClContext();
    cl_device_id device = nullptr;
    clGetContextInfo(context, CL_CONTEXT_DEVICES, sizeof(device), &device, nullptr);
    cl_int err = CL_SUCCESS;
    ClKernelHandle kernel(clCreateKernel(program, "fill", &err));
    ClQueue queue(clCreateCommandQueue(context, device, 0, &err));
    ClMem out(clCreateBuffer(context, CL_MEM_READ_WRITE, 16, nullptr, &err));
    std::vector<unsigned> words(4);
    cl_mem mem = out.Get();
    const size_t global = words.size();
    if (!kernel || !queue || !out || clSetKernelArg(kernel.Get(), 0, sizeof(mem), &mem) != CL_SUCCESS ||
        clEnqueueNDRangeKernel(queue.Get(), kernel.Get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) !=
            CL_SUCCESS ||
        clEnqueueReadBuffer(queue.Get(), mem, CL_TRUE, 0, 16, words.data(), 0, nullptr, nullptr) != CL_SUCCESS)
        return {};
    return words;
}

// Every program is built and runs, whatever its worker does, and the cache
// ends up holding each of them intact.
void ExpectEveryProgramBuiltAndStored(ProgramBuilder& builder, const std::vector<ProgramJob>& programs,
                                      const fs::path& folder) {
    for (unsigned i = 0; i < programs.size(); ++i) {
        ClProgram program;
        ASSERT_EQ(builder.Get(programs[i].source, programs[i].options, L"Fill", &program), QOR_OK) << i;
        EXPECT_EQ(RunFill(program.Get()), std::vector<unsigned>(4, 100 + i)) << i;
    }
    std::size_t entries = 0;
    for (const fs::path& e : testing_support::ProgramCacheEntries(folder)) {
        ++entries;
        std::ifstream in(e, std::ios::binary);
        std::string magic(8, '\0');
        in.read(magic.data(), 8);
        EXPECT_EQ(magic, "QORPRG01") << e;
    }
    EXPECT_EQ(entries, programs.size());
}

TEST_F(ComputeCache, WorkersFillTheCacheBeforeAnyProgramIsAskedFor) {
    ProgramBuilder builder = Builder(folder, ProgramWorkerPool::DefaultWorker());
    const std::vector<ProgramJob> programs = FillPrograms("ahead", 3);
    builder.Prepare(programs);
    ASSERT_TRUE(AwaitWholeEntries(programs.size()));
    ExpectEveryProgramBuiltAndStored(builder, programs, folder);
}

TEST_F(ComputeCache, ADamagedEntryIsRebuiltThroughTheWorkers) {
    const std::vector<ProgramJob> programs = FillPrograms("rebuilt", 2);
    {
        ProgramBuilder first = Builder(folder, std::string());
        ExpectEveryProgramBuiltAndStored(first, programs, folder);
    }
    for (const fs::path& entry : Entries()) Write(entry, Read(entry).substr(0, 100) + kDamage);
    ProgramBuilder builder = Builder(folder, ProgramWorkerPool::DefaultWorker());
    builder.Prepare(programs);
    ASSERT_TRUE(AwaitWholeEntries(programs.size()));
    ExpectEveryProgramBuiltAndStored(builder, programs, folder);
}

// A folder that cannot be made (it would lie below a file, which holds even
// for root): every program is built here and runs, and one warning names it.
TEST_F(ComputeCache, AFolderThatCannotBeWrittenWarnsOnceAndBuildsHere) {
    fs::create_directories(Scripts());
    const fs::path blocked = Scripts() / "a-file" / "programs";
    Write(blocked.parent_path(), "not a folder");
    EXPECT_NE(ProgramBinaryCache(blocked.string()).WriteProblem(), "");
    const testing_support::TraceCapture traces;
    ProgramBuilder builder = Builder(blocked, ProgramWorkerPool::DefaultWorker());
    const std::vector<ProgramJob> programs = FillPrograms("unstored", 2);
    builder.Prepare(programs);
    for (unsigned i = 0; i < programs.size(); ++i) {
        ClProgram program;
        ASSERT_EQ(builder.Get(programs[i].source, programs[i].options, L"Fill", &program), QOR_OK) << i;
        EXPECT_EQ(RunFill(program.Get()), std::vector<unsigned>(4, 100 + i)) << i;
    }
    std::vector<std::wstring> warnings;
    for (const QORTraceRecord& r : traces.Records())
        if (r.level == QOR_TRACE_WARNING) warnings.push_back(r.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(qor_from_utf8_to_unicode(blocked.c_str())), std::wstring::npos);
}

// One worker and three jobs: the caller waits for the last job while a worker
// can still take it, and gets it withdrawn (to build it itself) once none can;
// meanwhile it is given the earlier jobs as they end, each once.
TEST_F(ComputeCache, AQueuedJobWaitsForAWorkerWhileOneIsLeft) {
    fs::create_directories(Scripts());
    Write(Scripts() / "exits", "#!/bin/sh\nexit 3\n");
    fs::permissions(Scripts() / "exits", fs::perms::owner_all);
    const struct {
        fs::path worker;
        std::size_t entries;  // stored when the last job is done
    } cases[] = {{ProgramWorkerPool::DefaultWorker(), 3}, {Scripts() / "exits", 0}};
    for (const auto& c : cases) {
        fs::remove_all(folder);
        ASSERT_EQ(ProgramBinaryCache(folder.string()).WriteProblem(), "");
        const std::vector<ProgramJob> jobs = FillPrograms("queued" + c.worker.filename().string(), 3);
        ProgramWorkerPool pool(c.worker.string(), folder.string(), jobs, 1);
        std::vector<std::string> ended;
        pool.Await(jobs[2].source, jobs[2].options, [&](const ProgramJob& j) { ended.push_back(j.source); });
        EXPECT_EQ(Entries().size(), c.entries) << c.worker;
        std::sort(ended.begin(), ended.end());
        EXPECT_EQ(std::adjacent_find(ended.begin(), ended.end()), ended.end()) << c.worker;
        for (const std::string& e : ended) EXPECT_TRUE(e == jobs[0].source || e == jobs[1].source) << c.worker;
    }
}

// A worker with no job left is let go at once: the second worker here answers
// only once the first has seen the end of its requests.
TEST_F(ComputeCache, AWorkerWithNoJobLeftIsLetGoWhileOthersBuild) {
    fs::create_directories(Scripts());
    const fs::path released = Scripts() / "released";
    Write(Scripts() / "two",
          "#!/bin/sh\n(while [ ! -e '" + released.string() +
              "' ]; do sleep 0.05; done; printf '\\000' >&4; exec cat <&4 >/dev/null) &\n"
              "printf '\\000' >&3; cat <&3 >/dev/null; : > '" + released.string() + "'\n");
    fs::permissions(Scripts() / "two", fs::perms::owner_all);
    const std::vector<ProgramJob> jobs = FillPrograms("released", 2);
    ProgramWorkerPool pool((Scripts() / "two").string(), folder.string(), jobs, 2);
    pool.Await(jobs[1].source, jobs[1].options);
    EXPECT_TRUE(fs::exists(released));
}

// Workers that cannot be trusted: Get builds what they left missing.
struct BadWorker {
    const char* name;
    const char* script;  // a shell script to run as the worker; null: the path names nothing
};

class ComputeCacheBadWorker : public ComputeCache, public ::testing::WithParamInterface<BadWorker> {};

TEST_P(ComputeCacheBadWorker, GetBuildsWhatTheWorkerLeftMissing) {
    fs::create_directories(Scripts());
    const fs::path worker = Scripts() / GetParam().name;
    if (GetParam().script) {
        Write(worker, std::string("#!/bin/sh\n") + GetParam().script + "\n");
        fs::permissions(worker, fs::perms::owner_all);
    }
    ProgramBuilder builder = Builder(folder, worker.string());
    const std::vector<ProgramJob> programs = FillPrograms(GetParam().name, 3);
    builder.Prepare(programs);
    ExpectEveryProgramBuiltAndStored(builder, programs, folder);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, ComputeCacheBadWorker,
    ::testing::Values(BadWorker{"Missing", nullptr}, BadWorker{"ExitsAtOnce", "exit 3"},
                      // Says "built" to every request on each of its sockets (3 and on) and builds nothing.
                      BadWorker{"AnswersWithoutBuilding",
                                "fd=3; while [ $fd -lt $((3 + $2)) ]; do printf '\\000\\000\\000\\000' >&$fd; "
                                "fd=$((fd + 1)); done; exec cat <&3 >/dev/null"}),
    [](const ::testing::TestParamInfo<BadWorker>& i) { return std::string(i.param.name); });

}  // namespace
