// Interrupted runs leave no temporary output: SIGINT, SIGTERM, SIGHUP and
// SIGPIPE remove it, then end the process by the same signal (the shell
// reports 128 + signal; a closed output pipe ends the run without a message).
#pragma once

namespace pixmill_run {

// Signals that the process inherited as ignored stay ignored, SIGPIPE aside.
void RemoveOutputOnSignals();

}  // namespace pixmill_run
