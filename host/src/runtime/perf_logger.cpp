// The process-wide timing logger: per-thread frame tags and scope depths,
// records kept in memory until they are written as a summary.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "qor/perf.h"
#include "qor/runtime.h"
#include "runtime/perf_report_file.h"

namespace qor {
namespace {

// Collects timing records in one process-wide list and turns them into a text table of calls,
// total and mean time per scope. Each thread has its own frame tag and scope depth, which need no
// lock; finished timings go to AddRecord, which drops them while logging is off. One mutex guards
// the record list and the folder, while the enabled flag is atomic and is read without it.
// WriteRecords empties the list under the lock, then formats and writes with the lock released,
// because the report writer calls back into GetFolder, which takes the same mutex.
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
    // A variable that is set but empty counts as unset, here and for TMPDIR.
    if (const char* dir = std::getenv("QOR_PERF_LOG_DIR"); dir && *dir) return qor_from_utf8_to_unicode(dir);
    const char* tmp = std::getenv("TMPDIR");
    return qor_from_utf8_to_unicode(tmp && *tmp ? tmp : "/tmp") + L"/qorperf";
}

constexpr qor_uint32 kThreadRecord = 2;
constexpr double kClockUnitsPerMs = 1e4;  // qor_high_precision_clock counts 100 ns

// One line of the summary: the records of one scope.
struct ScopeTotal {
    std::string label;
    qor_uint64 calls = 0;
    qor_int64 units = 0;
};

// Per scope, in the order of their first starts (a call before its steps,
// whose records come first): a thread scope by its name, a function scope by
// its name and depth (shown indented).
std::string Summary(std::vector<QORPerformanceMonitorLogger::Record> records) {
    // The sort is stable, so records with equal starts keep the order in which they were added.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<ScopeTotal> scopes;
    for (const QORPerformanceMonitorLogger::Record& r : records) {
        // A depth of 3 gives six spaces, and a negative value is clamped to none. The indent is
        // part of the label, so one function called at two depths gets two rows.
        const std::size_t indent = 2 * static_cast<std::size_t>(std::max<qor_int64>(0, r.tagOrDepth));
        const std::string label = r.kind == kThreadRecord ? "thread " + r.name : std::string(indent, ' ') + r.name;
        auto found = std::find_if(scopes.begin(), scopes.end(), [&](const ScopeTotal& t) { return t.label == label; });
        if (found == scopes.end()) found = scopes.insert(scopes.end(), ScopeTotal{label});
        ++found->calls;
        found->units += r.end - r.start;
    }
    // Five is the length of the heading "scope", so the column is never narrower than its title.
    std::size_t width = 5;
    for (const ScopeTotal& t : scopes) width = std::max(width, t.label.size());
    std::string text = "Timing records: " + std::to_string(records.size()) + ", times in milliseconds\n" +
                       detail::Row({"scope", "calls", "total", "mean"}, width);
    for (const ScopeTotal& t : scopes) {
        // 25000 units make 2.5 ms. A row is created together with its first counted call, so the
        // mean below never divides by zero.
        const double total = static_cast<double>(t.units) / kClockUnitsPerMs;
        text += detail::Row({t.label, std::to_string(t.calls), detail::Fixed(total),
                             detail::Fixed(total / static_cast<double>(t.calls))},
                            width);
    }
    return text;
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
    // A leave without a matching enter stays at zero, so later depths do not turn negative.
    if (t_scopeDepth > 0) --t_scopeDepth;
}

void QORPerformanceMonitorLogger::AddRecord(qor_uint32 kind, const char* name, qor_int64 tagOrDepth,
                                            qor_uint64 threadId, qor_int64 start, qor_int64 end, qor_int64 extra,
                                            qor_int64 reserved0, qor_int64 reserved1) {
    LoggerState& s = State();
    // Tested before the lock is taken, so that a disabled logger does not make threads wait for
    // each other.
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
    // The list may shrink between GetRecordCount and this call, so an index past the end gives a
    // blank record of kind 0.
    return index < s.records.size() ? s.records[index] : Record{0, "", 0, 0, 0, 0, 0, 0, 0};
}

void QORPerformanceMonitorLogger::ClearRecords() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.records.clear();
}

QOR_RESULT QORPerformanceMonitorLogger::WriteRecords(std::wstring* path) {
    if (!path) return QOR_INVALID_POINTER;
    std::vector<Record> records;
    {
        LoggerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // The swap takes the records for good: a failed write does not put them back, and records
        // added meanwhile start a new list.
        records.swap(s.records);
    }
    if (records.empty()) return QOR_NOT_FOUND;
    return detail::WritePerfReport("timing.txt", Summary(std::move(records)), path) ? QOR_OK : QOR_FAIL;
}

std::wstring QORPerformanceMonitorLogger::GetFolder() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.folder.empty() ? DefaultFolder() : s.folder;
}

void QORPerformanceMonitorLogger::SetFolder(const wchar_t* folder) {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Null and an empty text both bring back the default folder.
    s.folder = folder ? folder : L"";
}

}  // namespace qor
