// The build workers: processes of their own that build programs into the binary
// cache for the process that started them, since one process builds one
// program at a time. Each worker's requests and answers travel over a socket
// pair of its own.
#pragma once

#include <string>

namespace qor::detail {

// A program to build: its source as registered and its options.
struct ProgramJob {
    std::string source;
    std::string options;
};

// The requests: the cache folder to fill (on the first worker's socket only),
// then one program after another. Each send is false when the other end is
// gone; each receive is false at the end of the requests or on a malformed one.
bool SendCacheFolder(int fd, const std::string& folder);
bool ReceiveCacheFolder(int fd, std::string* folder);
bool SendProgramJob(int fd, const ProgramJob& job);
bool ReceiveProgramJob(int fd, ProgramJob* job);

// Serves the `count` sockets from firstFd on, one worker each: builds each
// program requested through a compute device into the folder requested, and
// answers each with one byte (0: built). This process serves the first socket;
// once its device has built the prelude alone (so OpenCL has loaded what every
// build links: PoCL's kernel library, about a second of CPU), it forks a worker
// for each other socket, which finds that loaded. Returns the exit code when
// no worker could start; else the process ends (by _exit) once all are done.
int RunProgramWorkers(int firstFd, unsigned count);

}  // namespace qor::detail
