// Where PoCL's worker threads run while pixmill-run drives the component.
#pragma once

#include <vector>

namespace pixmill_run {

// Threads of the tool's own that stay busy during a run: the readers that take
// turns driving the component, and the writing one.
constexpr int kToolThreads = 3;

// Every launch wakes every worker, and past eight the kernels here gain little
// wall time for the CPU time the extra workers cost (bench/README.md).
constexpr int kMaxDeviceThreads = 8;

// Other tasks that may wait for a CPU when the tool starts before its workers
// are left unpinned: a pinned worker whose CPU another task holds cannot move,
// and every launch waits for its last work-group.
constexpr int kBusyOtherTasks = kToolThreads;

struct DeviceThreads {
    int count = 0;  // the worker threads to ask PoCL for; 0 leaves PoCL's defaults
    bool pinned = false;
};

// The device threads when the user set neither PoCL variable, the process may
// run on CPUs 0..n-1 exactly (PoCL pins worker i to CPU i whatever the
// process's mask) and n leaves at least five device threads beside the tool's:
// n less the tool's threads, at most kMaxDeviceThreads, pinned unless at least
// kBusyOtherTasks other tasks are runnable (otherRunnable; negative when unknown).
DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus,
                                     int otherRunnable);

// Applies PlaceableDeviceThreads to this process's environment before OpenCL starts.
void PlaceDeviceThreads();

}  // namespace pixmill_run
