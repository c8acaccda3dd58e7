#include "signal_cleanup.h"

#include <pthread.h>

#include <csignal>
#include <thread>

#include "output_file.h"

namespace pixmill_run {

namespace {

constexpr int kSentSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

bool InheritedIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Ends the process by signal with its default action, on the calling thread.
void EndBy(int signal) {
    RemoveTemporaryOutput();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(signal);
}

extern "C" void RemoveAndRaise(int signal) {
    RemoveTemporaryOutput();
    // SA_RESETHAND has restored the default action, SA_NODEFER lets it act now.
    std::raise(signal);
}

// SIGPIPE comes to the thread that wrote, so it keeps a handler.
void HandleBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

void RemoveOutputOnSignals() {
    sigset_t blocked, taken;
    sigemptyset(&blocked);
    sigemptyset(&taken);
    bool anyTaken = false;
    for (int signal : kSentSignals) {
        // An ignored one is blocked too: it stays ignored whatever handler comes later.
        sigaddset(&blocked, signal);
        if (InheritedIgnored(signal)) continue;
        sigaddset(&taken, signal);
        anyTaken = true;
    }
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    HandleBrokenPipe();
    if (!anyTaken) return;
    std::thread([taken] {
        int signal = 0;
        while (sigwait(&taken, &signal) != 0) {
        }
        EndBy(signal);
    }).detach();
}

}  // namespace pixmill_run
