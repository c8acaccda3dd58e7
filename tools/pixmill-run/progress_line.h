// A progress line on standard error, drawn only when it is a terminal.
#pragma once

#include <chrono>

namespace pixmill_run {

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Frames taken and written so far; redrawn at most a few times a second.
    void Frames(long in, long out);
    // A percentage bar of OptimizeComponent.
    void Percent(unsigned percent);
    // The time that the component's start has taken so far.
    void Starting(double seconds);

private:
    void Draw(const char* text);

    bool m_enabled;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace pixmill_run
