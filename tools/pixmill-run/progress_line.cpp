/*
 * Redraws a single status line on standard error for kernel building, startup and frame
 * processing. Each public method returns at once unless standard error is a terminal, so logs stay
 * free of control characters.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace pixmill_run {

ProgressLine::ProgressLine()
    : m_enabled(isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now()), m_last(m_start) {}

ProgressLine::~ProgressLine() {
    // Ends the line, so that later output starts on a fresh one.
    if (m_drawn) std::fputc('\n', stderr);
}

void ProgressLine::Frames(long in, long out) {
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call draws unless another kind of progress has already been drawn; after that,
    // calls within 250 ms of m_last are dropped.
    if (m_drawn && now - m_last < std::chrono::milliseconds(250)) return;
    m_last = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    char text[128];
    std::snprintf(text, sizeof(text), "pixmill-run: %ld frames in, %ld out, %.1f fps", in, out,
                  seconds > 0 ? out / seconds : 0.0);
    Draw(text);
}

void ProgressLine::Percent(unsigned percent) {
    if (!m_enabled) return;
    constexpr unsigned kWidth = 40;
    // Without the limit, 103 percent would give 41 filled cells and the unsigned subtraction below
    // would wrap.
    if (percent > 100) percent = 100;
    const unsigned filled = percent * kWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
    char text[128];
    std::snprintf(text, sizeof(text), "pixmill-run: building kernels [%s] %3u%%", bar.c_str(), percent);
    Draw(text);
}

void ProgressLine::Starting(double seconds) {
    if (!m_enabled) return;
    char text[128];
    std::snprintf(text, sizeof(text), "pixmill-run: starting, building kernels (first run only) %.1f s", seconds);
    Draw(text);
}

void ProgressLine::Draw(const char* text) {
    // Returns to the first column and erases what a longer earlier text left behind.
    std::fprintf(stderr, "\r%s\033[K", text);
    std::fflush(stderr);
    m_drawn = true;
}

}  // namespace pixmill_run
