/*
 * Measures the lifetime of a scope object and adds it to a counter, doing nothing when the owner
 * has no counter group.
 */
#include "oxa/perf_scope.h"

#include "qor/runtime.h"

namespace oxa {

PerformanceCounterScope::PerformanceCounterScope(const qor::QORPerformanceCounted* owner, oxa_uint64 counterId)
    : m_group(owner->GetPerformanceMonitor()), m_counterId(counterId) {
    if (m_group) m_start = qor::qor_high_precision_clock();
}

PerformanceCounterScope::~PerformanceCounterScope() {
    if (!m_group) return;
    const oxa_int64 elapsed = qor::qor_high_precision_clock() - m_start;
    // The division comes first and truncates: 30 ticks give 2 x 1200 = 2400, and fewer than 12
    // give 0.
    m_group->AddSample(m_counterId, elapsed / 12 * 1200);
    m_group = nullptr;
}

}  // namespace oxa
