// The build worker: a process of its own that builds programs into the binary
// cache for the process that started it, since one process builds one program
// at a time. Requests and answers travel over a socket pair.
#pragma once

#include <string>

namespace qor::detail {

// A program to build: its source as registered and its options.
struct ProgramJob {
    std::string source;
    std::string options;
};

// A worker's requests: the cache folder to fill, then one program after
// another. Each send is false when the other end is gone; each receive is false
// at the end of the requests or on a malformed one.
bool SendCacheFolder(int fd, const std::string& folder);
bool ReceiveCacheFolder(int fd, std::string* folder);
bool SendProgramJob(int fd, const ProgramJob& job);
bool ReceiveProgramJob(int fd, ProgramJob* job);

// Builds each program requested on fd through a compute device of its own
// into the folder requested, and answers each with one byte (0: built).
// Returns the exit code of the worker.
int RunProgramWorker(int fd);

}  // namespace qor::detail
