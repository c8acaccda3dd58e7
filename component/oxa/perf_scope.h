// Times one operation on a counter of the owner's counter group.
#pragma once

#include "oxa/types.h"
#include "qor/perf.h"

namespace oxa {

class PerformanceCounterScope {
public:
    // Reads the clock only when the owner has a counter group.
    PerformanceCounterScope(const qor::QORPerformanceCounted* owner, oxa_uint64 counterId);
    // Adds (elapsed / 12, truncated) x 1200 to the counter.
    ~PerformanceCounterScope();
    PerformanceCounterScope(const PerformanceCounterScope&) = delete;
    PerformanceCounterScope& operator=(const PerformanceCounterScope&) = delete;

private:
    qor::QORPerformanceCounterGroup* m_group;
    oxa_uint64 m_counterId;
    oxa_int64 m_start = 0;
};

}  // namespace oxa
