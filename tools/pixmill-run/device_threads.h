// How many worker threads PoCL runs while pixmill-run drives the component.
#pragma once

#include <vector>

namespace pixmill_run {

// Threads of the tool's own that stay busy during a run: the readers that take
// turns driving the component, and the writing one.
constexpr int kToolThreads = 3;

// Every launch wakes every worker, and past eight the kernels here gain little
// wall time for the CPU time the extra workers cost (bench/README.md).
constexpr int kMaxDeviceThreads = 8;

struct DeviceThreads {
    int count = 0;  // the worker threads to ask PoCL for; 0 leaves PoCL's defaults
};

// The device threads when the user set neither PoCL variable: the process's
// CPUs (allowedCpus) less the tool's threads, at most kMaxDeviceThreads, where
// that leaves at least five; none otherwise. The workers stay unpinned: a
// pinned worker whose CPU other work holds cannot move, and every launch waits
// for its last work-group.
DeviceThreads PlaceableDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus);

// Applies PlaceableDeviceThreads to this process's environment before OpenCL starts.
void PlaceDeviceThreads();

}  // namespace pixmill_run
