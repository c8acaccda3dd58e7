// Monotonic clock (100 ns units) that tests can replace, and thread ids.
#include <atomic>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

#include "qor/runtime.h"

namespace qor {
namespace {

qor_int64 RealClock() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qor_int64>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

std::atomic<QORClockSource> g_clock{&RealClock};

}  // namespace

qor_int64 qor_high_precision_clock() { return g_clock.load()(); }

void qor_set_clock_source(QORClockSource source) { g_clock.store(source ? source : &RealClock); }

qor_uint64 get_current_thread_id() { return static_cast<qor_uint64>(syscall(SYS_gettid)); }

}  // namespace qor
