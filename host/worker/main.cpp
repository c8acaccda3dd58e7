// qorhost-program-worker PARENT: builds programs into the stand-in's program
// cache for the process PARENT that started it; its requests come on standard
// input. It ends with that process, even in the middle of a build.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "compute/program_worker.h"

int main(int argc, char** argv) {
    // A parent gone before the death signal was set is no longer the parent.
    if (argc != 2 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != std::atol(argv[1])) return 1;
    return qor::detail::RunProgramWorker(STDIN_FILENO);
}
