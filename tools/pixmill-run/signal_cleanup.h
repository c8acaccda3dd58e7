// Interrupted runs leave no temporary output: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2 and SIGPIPE remove it, then end the process by
// the same signal (the shell reports 128 + signal; a closed output pipe ends
// the run without a message).
#pragma once

namespace pixmill_run {

// Call before any thread starts. The signals sent to the process are blocked
// in every thread and taken by one thread of its own, so that no handler a
// library installs later gets them (the OpenCL compiler catches most of them
// for its crash reports, and returns from some without ending the process).
// Signals that the process inherited as ignored stay ignored, SIGPIPE aside.
void RemoveOutputOnSignals();

}  // namespace pixmill_run
