// The on-disk cache of built programs: entries are checked, never trusted.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <unistd.h>

#include "compute/program_cache.h"
#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
namespace fs = std::filesystem;

class ComputeCache : public ::testing::Test {
protected:
    ComputeCache() : folder(fs::temp_directory_path() / ("qor_cache_test_" + std::to_string(getpid()))) {
        fs::remove_all(folder);
    }
    ~ComputeCache() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> out;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
        return out;
    }

    fs::path folder;
};

TEST_F(ComputeCache, AnEntryIsReadBackOnlyIntactAndForItsOwnIdentity) {
    const ProgramBinaryCache cache(folder.string());
    const std::vector<unsigned char> binary = {1, 2, 3, 250, 0, 7};
    std::vector<unsigned char> loaded;
    EXPECT_FALSE(cache.Load("device\0program A", &loaded));
    cache.Store("program A", binary);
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
    off.Store("program C", binary);
    EXPECT_FALSE(off.Load("program C", &loaded));
}

TEST_F(ComputeCache, DevicesStoreBuiltProgramsAndRebuildDamagedEntries) {
    const char* previous = std::getenv("QOR_PROGRAM_CACHE_DIR");
    const std::string saved = previous ? previous : "";
    setenv("QOR_PROGRAM_CACHE_DIR", folder.c_str(), 1);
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

    if (previous)
        setenv("QOR_PROGRAM_CACHE_DIR", saved.c_str(), 1);
    else
        unsetenv("QOR_PROGRAM_CACHE_DIR");
}

}  // namespace
