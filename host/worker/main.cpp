// qorhost-program-worker PARENT COUNT: builds programs into the stand-in's
// program cache for the process PARENT that started it, as COUNT workers whose
// requests come on the sockets from descriptor 3 on, one each. It ends with
// that process, even in the middle of a build.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "compute/program_worker.h"

int main(int argc, char** argv) {
    // A parent gone before the death signal was set is no longer the parent.
    if (argc != 3 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != std::atol(argv[1])) return 1;
    const long count = std::atol(argv[2]);
    if (count < 1 || count > 1024) return 1;
    return qor::detail::RunProgramWorkers(STDERR_FILENO + 1, static_cast<unsigned>(count));
}
