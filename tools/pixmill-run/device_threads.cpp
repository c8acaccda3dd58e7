#include "device_threads.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

// The "some avg10" figure of /proc/pressure/cpu, or -1 where the kernel does not give it.
double CpuPressure() {
    std::ifstream file("/proc/pressure/cpu");
    std::string kind, average;
    if (!(file >> kind >> average) || kind != "some" || average.rfind("avg10=", 0) != 0) return -1;
    char* end = nullptr;
    const double value = std::strtod(average.c_str() + 6, &end);
    return end && *end == '\0' ? value : -1;
}

}  // namespace

DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus,
                                     double cpuPressure) {
    if (userChoseThreads) return {};
    const int n = static_cast<int>(allowedCpus.size());
    if (n != onlineCpus) return {};
    for (int i = 0; i < n; ++i)
        if (allowedCpus[i] != i) return {};
    if (n - kToolThreads < kMinDeviceThreads) return {};
    return {n - kToolThreads, cpuPressure < kBusyCpuPressure};
}

void PlaceDeviceThreads() {
    const bool chosen = std::getenv("POCL_AFFINITY") || std::getenv("POCL_MAX_PTHREAD_COUNT");
    const DeviceThreads threads = PlaceableDeviceThreads(chosen, AllowedCpus(),
                                                         static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)), CpuPressure());
    if (threads.count == 0) return;
    if (threads.pinned) setenv("POCL_AFFINITY", "1", 0);
    setenv("POCL_MAX_PTHREAD_COUNT", std::to_string(threads.count).c_str(), 0);
}

}  // namespace pixmill_run
