// Times one step of QueryOutput: a counter of the owner's group, registered
// by name, and a function record for the performance logger.
#pragma once

#include "oxa/perf_scope.h"
#include "videoprocessor/timing_scopes.h"

namespace qor {

// The id of the counter name in the owner's group; 0 without a group.
inline oxa::oxa_uint64 RegisteredCounter(const QORPerformanceCounted* owner, const char* name) {
    oxa::oxa_uint64 id = 0;
    if (QORPerformanceCounterGroup* group = owner->GetPerformanceMonitor()) group->RegisterCounter(name, &id);
    return id;
}

class StepScope {
public:
    StepScope(const QORPerformanceCounted* owner, const char* name)
        : m_counter(owner, RegisteredCounter(owner, name)), m_function(name) {}

private:
    oxa::PerformanceCounterScope m_counter;
    FunctionTimingScope m_function;
};

// BeginFrame on a counter group for its life, EndFrame at its end.
class CounterFrameScope {
public:
    CounterFrameScope(QORPerformanceCounterGroup* group, qor_int64 tag) : m_group(group) {
        if (m_group) m_group->BeginFrame(tag);
    }
    ~CounterFrameScope() {
        if (m_group) m_group->EndFrame();
    }
    CounterFrameScope(const CounterFrameScope&) = delete;
    CounterFrameScope& operator=(const CounterFrameScope&) = delete;

private:
    QORPerformanceCounterGroup* m_group;
};

}  // namespace qor
