// qorhost-program-worker: builds programs into the stand-in's program cache
// for the process that started it; its requests come on standard input.
#include <unistd.h>

#include "compute/program_worker.h"

int main() { return qor::detail::RunProgramWorker(STDIN_FILENO); }
