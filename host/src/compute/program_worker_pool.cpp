#include "compute/program_worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace qor::detail {
namespace {

constexpr char kWorkerName[] = "qorhost-program-worker";
// Far above the slowest build seen here; only a hung worker reaches it.
constexpr int kAnswerSeconds = 120;

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return m_fd; }
    void Reset(int fd = -1) {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A posix_spawn file-actions or attributes object, destroyed with its holder.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
public:
    SpawnObject() { Init(&m_object); }
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;
    ~SpawnObject() { Destroy(&m_object); }
    T* Get() { return &m_object; }

private:
    T m_object;
};
using SpawnActions =
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

}  // namespace

// One started process, which forks the other workers, in a process group of its
// own, and this end of each worker's socket. A worker's requests and answers go
// over its socket (descriptor 3 + its number there); the workers' other output
// goes nowhere: the parent traces what it builds itself.
class ProgramWorkerPool::Workers {
public:
    Workers(const std::string& path, const std::string& cacheFolder, unsigned count) {
        const int firstFd = STDERR_FILENO + 1;
        std::vector<UniqueFd> theirs;
        for (unsigned i = 0; i < count; ++i) {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
            m_sockets.emplace_back(ends[0]);
            const UniqueFd end(ends[1]);
            // Above the descriptors the ends are given as, so that no copy overwrites another one's source.
            theirs.emplace_back(fcntl(end.Get(), F_DUPFD_CLOEXEC, firstFd + static_cast<int>(count)));
            if (theirs.back().Get() < 0) return;
        }
        SpawnActions actions;
        if (posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
            posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
            posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO) != 0)
            return;
        for (unsigned i = 0; i < count; ++i)
            if (posix_spawn_file_actions_adddup2(actions.Get(), theirs[i].Get(), firstFd + static_cast<int>(i)) != 0)
                return;
        if (posix_spawn_file_actions_addclosefrom_np(actions.Get(), firstFd + static_cast<int>(count)) != 0) return;
        // The process starts with no signal blocked, whatever the starting thread blocks.
        SpawnAttributes attributes;
        sigset_t none;
        sigemptyset(&none);
        if (posix_spawnattr_setsigmask(attributes.Get(), &none) != 0 ||
            posix_spawnattr_setpgroup(attributes.Get(), 0) != 0 ||
            posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP) != 0)
            return;
        // It ends with this process: it checks that its parent is the one named.
        const std::string parent = std::to_string(getpid()), workers = std::to_string(count);
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(parent.c_str()),
                        const_cast<char*>(workers.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, path.c_str(), actions.Get(), attributes.Get(), argv, environ) != 0) return;
        m_pid = pid;
        const timeval limit{kAnswerSeconds, 0};
        for (const UniqueFd& socket : m_sockets)
            setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        if (!SendCacheFolder(m_sockets[0].Get(), cacheFolder)) m_failed = true;
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Workers that did their part exit at the end of their requests; if any
    // did not, the whole group is ended.
    ~Workers() {
        m_sockets.clear();
        if (m_pid <= 0) return;
        if (m_failed) kill(-m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    // Sends the job to worker `worker` and waits for its answer, whatever it
    // says; false when the worker is gone, or silent too long.
    bool Build(unsigned worker, const ProgramJob& job) {
        if (m_pid <= 0) return false;
        const int socket = m_sockets[worker].Get();
        if (!SendProgramJob(socket, job)) return Fail();
        pollfd answer{socket, POLLIN, 0};
        int ready;
        while ((ready = poll(&answer, 1, kAnswerSeconds * 1000)) < 0 && errno == EINTR) {
        }
        unsigned char byte = 0;
        if (ready != 1 || read(socket, &byte, 1) != 1) return Fail();
        return true;
    }

    // Ends worker `worker`'s requests: it exits now, while the others build.
    void Release(unsigned worker) {
        if (worker < m_sockets.size()) m_sockets[worker].Reset();
    }

private:
    bool Fail() {
        m_failed = true;
        return false;
    }

    std::vector<UniqueFd> m_sockets;
    pid_t m_pid = -1;
    std::atomic<bool> m_failed{false};
};

std::string ProgramWorkerPool::DefaultWorker() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProgramWorkerPool::DefaultWorker), &info) == 0 || !info.dli_fname ||
        info.dli_fname[0] != '/')
        return std::string();
    const std::string library = info.dli_fname;
    return library.substr(0, library.rfind('/') + 1) + kWorkerName;
}

ProgramWorkerPool::ProgramWorkerPool(const std::string& worker, const std::string& cacheFolder,
                                     std::vector<ProgramJob> jobs, unsigned workers) {
    m_jobs.reserve(jobs.size());
    for (ProgramJob& job : jobs) {
        m_index.emplace(std::make_pair(job.source, job.options), m_jobs.size());
        m_jobs.push_back(Job{std::move(job), State::Queued});
    }
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(m_jobs.size(), workers));
    if (count == 0) return;
    m_workers = std::make_unique<Workers>(worker, cacheFolder, count);
    // Each worker starts with its job already taken, so that none is withdrawn
    // while the workers start.
    m_serving = count;
    for (unsigned i = 0; i < count; ++i) {
        m_jobs[i].state = State::Running;
        m_threads.emplace_back(&ProgramWorkerPool::Serve, this, i, &m_jobs[i]);
    }
}

ProgramWorkerPool::~ProgramWorkerPool() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    for (std::thread& t : m_threads) t.join();
}

void ProgramWorkerPool::Serve(unsigned worker, Job* first) {
    for (Job* job = first; job; job = Take()) {
        const bool built = m_workers->Build(worker, job->program);
        Finish(*job);
        if (!built) break;
    }
    // Its memory is freed and its exit overlaps the others' builds rather than the caller's end.
    m_workers->Release(worker);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        --m_serving;
    }
    m_done.notify_all();
}

ProgramWorkerPool::Job* ProgramWorkerPool::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) return nullptr;
    for (Job& job : m_jobs)
        if (job.state == State::Queued) {
            job.state = State::Running;
            return &job;
        }
    return nullptr;
}

void ProgramWorkerPool::Finish(Job& job) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        job.state = State::Done;
    }
    m_done.notify_all();
}

void ProgramWorkerPool::Await(const std::string& source, const std::string& options,
                              const std::function<void(const ProgramJob&)>& ended) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto found = m_index.find(std::make_pair(source, options));
    if (found == m_index.end()) return;
    Job& job = m_jobs[found->second];
    job.passedOn = true;
    while (job.state != State::Done && (job.state != State::Queued || m_serving > 0)) {
        const auto other = std::find_if(m_jobs.begin(), m_jobs.end(),
                                        [](const Job& j) { return j.state == State::Done && !j.passedOn; });
        if (other == m_jobs.end() || !ended) {
            m_done.wait(lock);
            continue;
        }
        other->passedOn = true;
        lock.unlock();
        ended(other->program);
        lock.lock();
    }
    job.state = State::Done;
}

}  // namespace qor::detail
