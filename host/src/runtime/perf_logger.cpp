// The process-wide timing logger: per-thread frame tags and scope depths,
// records kept in memory.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "qor/perf.h"
#include "qor/runtime.h"

namespace qor {
namespace {

struct LoggerState {
    std::atomic<bool> enabled{false};
    std::mutex lock;
    std::vector<QORPerformanceMonitorLogger::Record> records;
    std::wstring folder;  // empty: the default
};

LoggerState& State() {
    static LoggerState state;
    return state;
}

thread_local qor_int64 t_frameTag = -1;
thread_local qor_int32 t_scopeDepth = 0;

std::wstring DefaultFolder() {
    if (const char* dir = std::getenv("QOR_PERF_LOG_DIR"); dir && *dir) return qor_from_utf8_to_unicode(dir);
    const char* tmp = std::getenv("TMPDIR");
    return qor_from_utf8_to_unicode(tmp && *tmp ? tmp : "/tmp") + L"/qorperf";
}

}  // namespace

bool QORPerformanceMonitorLogger::IsEnabled() { return State().enabled.load(); }
void QORPerformanceMonitorLogger::SetEnabled(bool enabled) { State().enabled.store(enabled); }

qor_int64 QORPerformanceMonitorLogger::SetFrameTag(qor_int64 tag) {
    const qor_int64 previous = t_frameTag;
    t_frameTag = tag;
    return previous;
}

qor_int32 QORPerformanceMonitorLogger::GetScopeDepth() { return t_scopeDepth; }
void QORPerformanceMonitorLogger::EnterScope() { ++t_scopeDepth; }
void QORPerformanceMonitorLogger::LeaveScope() {
    if (t_scopeDepth > 0) --t_scopeDepth;
}

void QORPerformanceMonitorLogger::AddRecord(qor_uint32 kind, const char* name, qor_int64 tagOrDepth,
                                            qor_uint64 threadId, qor_int64 start, qor_int64 end, qor_int64 extra,
                                            qor_int64 reserved0, qor_int64 reserved1) {
    LoggerState& s = State();
    if (!s.enabled.load()) return;
    std::lock_guard<std::mutex> guard(s.lock);
    s.records.push_back(Record{kind, name ? name : "", tagOrDepth, threadId, start, end, extra, reserved0, reserved1});
}

qor_size QORPerformanceMonitorLogger::GetRecordCount() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.records.size();
}

QORPerformanceMonitorLogger::Record QORPerformanceMonitorLogger::GetRecord(qor_size index) {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return index < s.records.size() ? s.records[index] : Record{0, "", 0, 0, 0, 0, 0, 0, 0};
}

void QORPerformanceMonitorLogger::ClearRecords() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.records.clear();
}

std::wstring QORPerformanceMonitorLogger::GetFolder() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.folder.empty() ? DefaultFolder() : s.folder;
}

void QORPerformanceMonitorLogger::SetFolder(const wchar_t* folder) {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.folder = folder ? folder : L"";
}

}  // namespace qor
