// A thread that works through the jobs given to it, in order, and hands each
// one back when done. The jobs carry only what the thread may touch.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace pixmill_run {

template <class Job>
class WorkerThread {
public:
    // work runs on the thread for each job; false from it ends the work (that
    // job is not handed back), as does an exception.
    explicit WorkerThread(std::function<bool(Job&)> work) : m_work(std::move(work)), m_thread([this] { Run(); }) {}

    // Waits for the job in hand; jobs not started are dropped.
    ~WorkerThread() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Give(Job job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_todo.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    // The next job done, waiting for it; false once the work has ended and
    // every job done before has been taken. Rethrows the exception that ended it.
    bool Take(Job* job) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_done.empty() || m_ended; });
        if (!m_done.empty()) {
            *job = std::move(m_done.front());
            m_done.pop_front();
            return true;
        }
        if (m_error) std::rethrow_exception(m_error);
        return false;
    }

private:
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
                if (m_stop) return;
                job = std::move(m_todo.front());
                m_todo.pop_front();
            }
            bool more = false;
            std::exception_ptr error;
            try {
                more = m_work(job);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (more)
                    m_done.push_back(std::move(job));
                else {
                    m_ended = true;
                    m_error = error;
                }
            }
            m_wake.notify_all();
            if (!more) return;
        }
    }

    std::function<bool(Job&)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_todo;
    std::deque<Job> m_done;
    bool m_stop = false;
    bool m_ended = false;
    std::exception_ptr m_error;
    std::thread m_thread;  // last: starts once the rest exists
};

}  // namespace pixmill_run
