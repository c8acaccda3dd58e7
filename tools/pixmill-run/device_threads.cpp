#include "device_threads.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pixmill_run {

namespace {

constexpr int kMinDeviceThreads = 5;

std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set)) cpus.push_back(i);
    return cpus;
}

}  // namespace

int PinnedDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus) {
    if (userChoseThreads) return 0;
    const int n = static_cast<int>(allowedCpus.size());
    if (n != onlineCpus) return 0;
    for (int i = 0; i < n; ++i)
        if (allowedCpus[i] != i) return 0;
    return n - kToolThreads >= kMinDeviceThreads ? n - kToolThreads : 0;
}

void PlaceDeviceThreads() {
    const bool chosen = std::getenv("POCL_AFFINITY") || std::getenv("POCL_MAX_PTHREAD_COUNT");
    const int threads =
        PinnedDeviceThreads(chosen, AllowedCpus(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    if (threads == 0) return;
    setenv("POCL_AFFINITY", "1", 0);
    setenv("POCL_MAX_PTHREAD_COUNT", std::to_string(threads).c_str(), 0);
}

}  // namespace pixmill_run
