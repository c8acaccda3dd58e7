// Where PoCL's worker threads run while pixmill-run drives the component.
#pragma once

#include <vector>

namespace pixmill_run {

// Threads of the tool's own that stay busy during a run: the one driving the
// component, the reading one and the writing one.
constexpr int kToolThreads = 3;

// Above this share of the last ten seconds in which some task waited for a
// CPU (percent), other work keeps the CPUs busy and workers are left unpinned.
constexpr double kBusyCpuPressure = 10.0;

struct DeviceThreads {
    int count = 0;  // the worker threads to ask PoCL for; 0 leaves PoCL's defaults
    bool pinned = false;
};

// The device threads when the user set neither PoCL variable, the process may
// run on CPUs 0..n-1 exactly (PoCL pins worker i to CPU i whatever the
// process's mask) and n leaves at least five device threads beside the tool's:
// n less the tool's threads, pinned unless the CPUs are busy with other work
// (cpuPressure, as /proc/pressure/cpu gives it; negative when unknown). A pinned
// worker whose CPU another task holds stalls every launch, since it cannot move.
DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus,
                                     double cpuPressure);

// Applies PlaceableDeviceThreads to this process's environment before OpenCL starts.
void PlaceDeviceThreads();

}  // namespace pixmill_run
