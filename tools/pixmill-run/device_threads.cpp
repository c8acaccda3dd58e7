/*
 * Chooses how many worker threads PoCL gets and whether they are pinned, from the CPU mask, the
 * online count and the current load, and passes the choice on through environment variables. Where
 * the conditions are not met, the environment stays as it was.
 */
#include "device_threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace pixmill_run {

namespace {

constexpr int kMinDeviceThreads = 5;

std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // On failure the empty list cannot match the online count, so PoCL's defaults stay.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set)) cpus.push_back(i);
    return cpus;
}

// The tasks runnable now besides the calling thread, from /proc/stat's procs_running, or -1
// where it cannot be read. Unlike a load average, it leaves out processes that have ended.
int OtherRunnableTasks() {
    std::ifstream file("/proc/stat");
    std::string key;
    long value = 0;
    while (file >> key) {
        if (key == "procs_running") return file >> value && value >= 1 ? static_cast<int>(value - 1) : -1;
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

}  // namespace

DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus,
                                     int otherRunnable) {
    if (userChoseThreads) return {};
    const int n = static_cast<int>(allowedCpus.size());
    if (n != onlineCpus) return {};
    // The list is ascending, so this holds only for CPUs 0 to n-1 without a gap.
    for (int i = 0; i < n; ++i)
        if (allowedCpus[i] != i) return {};
    // Eight CPUs leave 5 threads and pass, seven leave 4 and do not; sixteen leave 13, cut to 8
    // below. An unknown load of -1 counts as idle and pins.
    if (n - kToolThreads < kMinDeviceThreads) return {};
    return {std::min(n - kToolThreads, kMaxDeviceThreads), otherRunnable < kBusyOtherTasks};
}

void PlaceDeviceThreads() {
    const bool chosen = std::getenv("POCL_AFFINITY") || std::getenv("POCL_MAX_PTHREAD_COUNT");
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    const DeviceThreads threads = PlaceableDeviceThreads(chosen, AllowedCpus(), online, OtherRunnableTasks());
    if (threads.count == 0) return;
    if (threads.pinned) setenv("POCL_AFFINITY", "1", 0);
    setenv("POCL_MAX_PTHREAD_COUNT", std::to_string(threads.count).c_str(), 0);
}

}  // namespace pixmill_run
