// Worker processes that build programs into the binary cache, several at a
// time, in the order given: one process is started, and it forks the others
// once OpenCL has loaded what every build links. What a worker answers only
// says that its program is worth looking up: the cache checks the entry as it
// checks any other.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compute/program_worker.h"

namespace qor::detail {

class ProgramWorkerPool {
public:
    // The worker executable in the folder of this library; empty when that
    // folder cannot be named.
    static std::string DefaultWorker();

    // Starts up to `workers` workers of the executable `worker` on jobs, to
    // store them in cacheFolder. A worker that cannot start, fails or stays
    // silent too long takes no more jobs, its job counts as done, and at the
    // end all the workers are ended.
    ProgramWorkerPool(const std::string& worker, const std::string& cacheFolder, std::vector<ProgramJob> jobs,
                      unsigned workers);
    // Hands out no more jobs and waits for the running ones.
    ~ProgramWorkerPool();
    ProgramWorkerPool(const ProgramWorkerPool&) = delete;
    ProgramWorkerPool& operator=(const ProgramWorkerPool&) = delete;

    // Returns when the job of (source, options) is done. A queued job waits
    // for a worker (the caller would pay for loading what every build links);
    // once no worker is left to take it, it is withdrawn: the caller builds it.
    // Meanwhile each other job that is done is passed to `ended`, once, so the
    // caller can load it while it waits.
    void Await(const std::string& source, const std::string& options,
               const std::function<void(const ProgramJob&)>& ended = {});

private:
    enum class State { Queued, Running, Done };
    struct Job {
        ProgramJob program;
        State state = State::Queued;
        bool passedOn = false;  // given to an Await's `ended`, or awaited
    };

    class Workers;

    // Feeds worker `worker` from its first job on until the jobs run out or it fails.
    void Serve(unsigned worker, Job* first);
    // The next queued job, now running; null when none is left.
    Job* Take();
    void Finish(Job& job);

    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<Job> m_jobs;
    std::map<std::pair<std::string, std::string>, std::size_t> m_index;
    bool m_stopping = false;
    unsigned m_serving = 0;  // threads still feeding a worker
    std::unique_ptr<Workers> m_workers;  // ends after the threads that feed it
    std::vector<std::thread> m_threads;
};

}  // namespace qor::detail
