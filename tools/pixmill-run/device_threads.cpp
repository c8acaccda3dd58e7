#include "device_threads.h"

#include <sched.h>

#include <algorithm>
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

DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus) {
    if (userChoseThreads) return {};
    const int left = static_cast<int>(allowedCpus.size()) - kToolThreads;
    if (left < kMinDeviceThreads) return {};
    return {std::min(left, kMaxDeviceThreads)};
}

void PlaceDeviceThreads() {
    const bool chosen = std::getenv("POCL_AFFINITY") || std::getenv("POCL_MAX_PTHREAD_COUNT");
    const DeviceThreads threads = PlaceableDeviceThreads(chosen, AllowedCpus());
    if (threads.count == 0) return;
    setenv("POCL_MAX_PTHREAD_COUNT", std::to_string(threads.count).c_str(), 0);
}

}  // namespace pixmill_run
