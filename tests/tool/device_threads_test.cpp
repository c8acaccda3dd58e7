// Where the tool asks PoCL to run its worker threads.
#include <gtest/gtest.h>

#include <numeric>

#include "device_threads.h"

using namespace pixmill_run;

namespace {

// Runs PlaceableDeviceThreads over a table of CPU masks, online counts and other runnable tasks,
// and checks the thread count and the pinning it returns. FirstCpus builds the masks that start at
// CPU 0 without a gap, so FirstCpus(3) is 0, 1, 2.
std::vector<int> FirstCpus(int n) {
    std::vector<int> cpus(static_cast<std::size_t>(n));
    std::iota(cpus.begin(), cpus.end(), 0);
    return cpus;
}

TEST(DeviceThreads, AtMostEightPinnedOnlyWhereEveryWorkerStaysInTheProcesssCpusAndTheCpusAreFree) {
    struct Case {
        const char* what;
        bool userChose;
        std::vector<int> allowed;
        int online;
        int otherRunnable;
        int threads;
        bool pinned;
    };
    // Below the cap of 8 the count is three less than the CPUs: 10 give 7 and 8 give 5, while 7
    // give 0. Three other tasks drop only the pinning, and -1 for an unknown number still pins.
    const Case cases[] = {
        {"15 CPUs", false, FirstCpus(15), 15, 0, 8, true},
        {"64 CPUs", false, FirstCpus(64), 64, 0, 8, true},
        {"10 CPUs", false, FirstCpus(10), 10, 0, 7, true},
        {"8 CPUs, two other tasks", false, FirstCpus(8), 8, 2, 5, true},
        {"runnable tasks unknown", false, FirstCpus(15), 15, -1, 8, true},
        {"three other tasks", false, FirstCpus(15), 15, 3, 8, false},
        {"7 CPUs leave too few", false, FirstCpus(7), 7, 0, 0, false},
        {"the user chose", true, FirstCpus(15), 15, 0, 0, false},
        {"a mask without CPU 0", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 15, 0, 0, false},
        {"a mask of the first CPUs", false, FirstCpus(10), 15, 0, 0, false},
        {"no mask read", false, {}, 15, 0, 0, false},
    };
    for (const Case& c : cases) {
        const DeviceThreads placed = PlaceableDeviceThreads(c.userChose, c.allowed, c.online, c.otherRunnable);
        EXPECT_EQ(placed.count, c.threads) << c.what;
        EXPECT_EQ(placed.pinned, c.pinned) << c.what;
    }
}

}  // namespace
