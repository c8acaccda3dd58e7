/*
 * Runs a thread that waits out a quiet period, then redraws a line with the elapsed seconds until
 * the destructor sets the flag and joins it. The mutex guards the flag, and the condition variable
 * cuts either wait short.
 */
#include "start_progress.h"

#include "progress_line.h"

namespace pixmill_run {

namespace {

using Clock = std::chrono::steady_clock;

// A warm start takes about a tenth of this.
constexpr auto kQuietStart = std::chrono::milliseconds(700);
constexpr auto kRedraw = std::chrono::milliseconds(250);

}  // namespace

StartProgress::StartProgress() : m_thread([this] { Run(); }) {}

StartProgress::~StartProgress() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StartProgress::Run() {
    const auto start = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    // A start that ends within 700 ms returns here, before any line exists.
    if (m_wake.wait_for(lock, kQuietStart, [this] { return m_done; })) return;
    ProgressLine line;
    do {
        line.Starting(std::chrono::duration<double>(Clock::now() - start).count());
    } while (!m_wake.wait_for(lock, kRedraw, [this] { return m_done; }));
}

}  // namespace pixmill_run
