// Where the tool asks PoCL to run its worker threads.
#include <gtest/gtest.h>

#include <numeric>

#include "device_threads.h"

using namespace pixmill_run;

namespace {

std::vector<int> FirstCpus(int n) {
    std::vector<int> cpus(static_cast<std::size_t>(n));
    std::iota(cpus.begin(), cpus.end(), 0);
    return cpus;
}

TEST(DeviceThreads, TheProcesssCpusLessTheToolsAtMostEightNeverFewerThanFive) {
    struct Case {
        const char* what;
        bool userChose;
        std::vector<int> allowed;
        int threads;
    };
    const Case cases[] = {
        {"15 CPUs", false, FirstCpus(15), 8},
        {"64 CPUs", false, FirstCpus(64), 8},
        {"11 CPUs", false, FirstCpus(11), 8},
        {"10 CPUs", false, FirstCpus(10), 7},
        {"8 CPUs", false, FirstCpus(8), 5},
        {"7 CPUs leave too few", false, FirstCpus(7), 0},
        {"a mask without CPU 0", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 6},
        {"the user chose", true, FirstCpus(15), 0},
        {"no mask read", false, {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceableDeviceThreads(c.userChose, c.allowed).count, c.threads) << c.what;
}

}  // namespace
