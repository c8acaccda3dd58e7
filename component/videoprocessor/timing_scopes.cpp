/*
 * Measures scopes for the performance logger: constructors take the start time, destructors hand
 * over a record with start and end. Whether the logger is enabled is read once, at construction,
 * so tag changes and EnterScope/LeaveScope stay paired if it is switched in between. Thread scopes
 * nest through the logger's frame tag, function scopes through its depth.
 */
#include "videoprocessor/timing_scopes.h"

#include "qor/perf.h"
#include "qor/runtime.h"

namespace qor {

namespace {
constexpr qor_uint32 kFunctionRecord = 0;
constexpr qor_uint32 kThreadRecord = 2;
constexpr qor_int64 kNoTag = -1;
}  // namespace

ThreadTimingScope::ThreadTimingScope(const char* name, qor_int64 tag)
    : m_name(name), m_tag(tag), m_enabled(QORPerformanceMonitorLogger::IsEnabled()) {
    if (!m_enabled) return;
    m_previousTag = QORPerformanceMonitorLogger::SetFrameTag(tag);
    // A previous tag other than -1 means an enclosing scope already times this work, so no start
    // is needed.
    if (m_previousTag == kNoTag) m_start = qor_high_precision_clock();
}

ThreadTimingScope::~ThreadTimingScope() {
    if (!m_enabled) return;
    QORPerformanceMonitorLogger::SetFrameTag(m_previousTag);
    if (m_previousTag != kNoTag) return;
    QORPerformanceMonitorLogger::AddRecord(kThreadRecord, m_name, m_tag, get_current_thread_id(), m_start,
                                           qor_high_precision_clock(), 0, -1, -1);
}

FunctionTimingScope::FunctionTimingScope(const char* name)
    : m_name(name), m_enabled(QORPerformanceMonitorLogger::IsEnabled()) {
    if (!m_enabled) return;
    m_depth = QORPerformanceMonitorLogger::GetScopeDepth();
    QORPerformanceMonitorLogger::EnterScope();
    m_start = qor_high_precision_clock();
}

FunctionTimingScope::~FunctionTimingScope() {
    if (!m_enabled) return;
    // Added before LeaveScope, with the depth read before EnterScope.
    QORPerformanceMonitorLogger::AddRecord(kFunctionRecord, m_name, m_depth, get_current_thread_id(), m_start,
                                           qor_high_precision_clock(), 0, -1, -1);
    QORPerformanceMonitorLogger::LeaveScope();
}

}  // namespace qor
