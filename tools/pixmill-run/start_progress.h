// A progress line while the component starts: shown once a start takes long
// enough to be building kernels (a cold program cache), on a terminal only.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pixmill_run {

class StartProgress {
public:
    StartProgress();
    // Ends the line.
    ~StartProgress();
    StartProgress(const StartProgress&) = delete;
    StartProgress& operator=(const StartProgress&) = delete;

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;  // last: starts once the rest exists
};

}  // namespace pixmill_run
