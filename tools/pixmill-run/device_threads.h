// Where PoCL's worker threads run while pixmill-run drives the component.
#pragma once

#include <vector>

namespace pixmill_run {

// Threads of the tool's own that stay busy during a run: the one driving the
// component, the reading one and the writing one.
constexpr int kToolThreads = 3;

// The number of pinned device threads to ask PoCL for, or 0 to leave PoCL's
// defaults: pinning applies when the user set neither variable, the process
// may run on CPUs 0..n-1 exactly (PoCL pins worker i to CPU i whatever the
// process's mask) and n leaves at least five device threads beside the tool's.
int PinnedDeviceThreads(bool userChoseThreads, const std::vector<int>& allowedCpus, int onlineCpus);

// Applies PinnedDeviceThreads to this process's environment before OpenCL starts.
void PlaceDeviceThreads();

}  // namespace pixmill_run
