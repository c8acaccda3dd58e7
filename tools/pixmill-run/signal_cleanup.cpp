#include "signal_cleanup.h"

#include <csignal>

#include "output_file.h"

namespace pixmill_run {

namespace {

extern "C" void RemoveAndRaise(int signal) {
    RemoveTemporaryOutput();
    // SA_RESETHAND has restored the default action, SA_NODEFER lets it act now.
    std::raise(signal);
}

void Handle(int signal, bool keepIgnored) {
    struct sigaction current {};
    if (keepIgnored && sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void RemoveOutputOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) Handle(signal, true);
    Handle(SIGPIPE, false);
}

}  // namespace pixmill_run
