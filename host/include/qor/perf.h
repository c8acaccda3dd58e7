// Performance counter groups, the monitor that creates them and the logger.
#pragma once

#include <string>

#include "qor/interface.h"

namespace qor {

// When its last reference goes, a group that gathered any sample writes its
// report, "<name>.txt" in the logger's folder: per counter its name, calls,
// total and mean time per frame (frames: the outermost BeginFrame calls),
// reading samples as nanoseconds. A report that cannot be written is traced
// as a warning.
class QORPerformanceCounterGroup : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x61C8E2B7, 0x3F05, 0x4A9D, {0x84, 0x2F, 0xD9, 0x16, 0x7B, 0x40, 0xEC, 0x35}};
        return id;
    }
    virtual const char* GetName() = 0;
    // The same name gives the same id.
    virtual QOR_RESULT RegisterCounter(const char* name, qor_uint64* id) = 0;
    // Ids start at 1; an id the group did not give answers QOR_NOT_FOUND.
    virtual QOR_RESULT AddSample(qor_uint64 id, qor_int64 value) = 0;
    // Frames bracket one unit of work and may nest; the totals span all frames.
    // EndFrame without an open frame gives QOR_NOT_INITIALIZED.
    virtual QOR_RESULT BeginFrame(qor_int64 tag) = 0;
    virtual QOR_RESULT EndFrame() = 0;
    // Totals of one counter so far: number of samples and their sum.
    virtual QOR_RESULT GetCounterStats(qor_uint64 id, qor_uint64* samples, qor_int64* sum) = 0;
};

class QORPerformanceMonitor {
public:
    // A new group; the caller owns one reference.
    static QOR_RESULT CreateCounterGroup(const char* name, QORPerformanceCounterGroup** out);
};

// The process-wide timing logger. Disabled until the host enables it; records
// are kept in memory for the host to read or write (AddRecord keeps nothing
// while disabled). Frame tags and scope depths belong to the calling thread.
class QORPerformanceMonitorLogger {
public:
    struct Record {
        qor_uint32 kind;  // 0 function, 2 thread
        std::string name;
        qor_int64 tagOrDepth;
        qor_uint64 threadId;
        qor_int64 start;
        qor_int64 end;
        qor_int64 extra;
        qor_int64 reserved0;
        qor_int64 reserved1;
    };
    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    // Sets the frame tag of the calling thread and returns the previous one (-1 initially).
    static qor_int64 SetFrameTag(qor_int64 tag);
    // Depth of the calling thread's open scopes (0 outside any); LeaveScope at 0 keeps 0.
    static qor_int32 GetScopeDepth();
    static void EnterScope();
    static void LeaveScope();
    static void AddRecord(qor_uint32 kind, const char* name, qor_int64 tagOrDepth, qor_uint64 threadId,
                          qor_int64 start, qor_int64 end, qor_int64 extra, qor_int64 reserved0,
                          qor_int64 reserved1);
    static qor_size GetRecordCount();
    // An index past the last record gives a zeroed record with an empty name.
    static Record GetRecord(qor_size index);
    static void ClearRecords();
    // Writes a summary of the records kept so far (per scope: calls, total and
    // mean time) as "timing.txt" in the folder, created when missing, gives its
    // path and forgets the records. QOR_NOT_FOUND when there are none;
    // QOR_FAIL, traced as a warning, when the file cannot be written.
    static QOR_RESULT WriteRecords(std::wstring* path);
    // The folder the logger writes to; kernel dumps go below it. Default:
    // $QOR_PERF_LOG_DIR, else the temporary folder ($TMPDIR or /tmp) + "/qorperf".
    static std::wstring GetFolder();
    // Null or empty restores the default.
    static void SetFolder(const wchar_t* folder);
};

// Base of objects that may hold a counter group.
class QORPerformanceCounted {
public:
    virtual ~QORPerformanceCounted() { SetPerformanceMonitor(nullptr); }
    virtual void SetPerformanceMonitor(QORPerformanceCounterGroup* group) {
        if (group == m_pCounters) return;
        QORPerformanceCounterGroup* old = m_pCounters;
        m_pCounters = group;
        if (group) group->Acquire();
        if (old) old->Release();
    }
    virtual QORPerformanceCounterGroup* GetPerformanceMonitor() const { return m_pCounters; }

private:
    QORPerformanceCounterGroup* m_pCounters = nullptr;
};

}  // namespace qor
