// Performance counter groups: named counters with sample count and sum,
// written as a small text report when the group ends.
#include <algorithm>
#include <string>
#include <vector>

#include "qor/perf.h"
#include "qor/runtime.h"
#include "runtime/perf_report_file.h"

namespace qor {
namespace {

class CounterGroup : public QORInterfaceImpl<QORPerformanceCounterGroup> {
public:
    explicit CounterGroup(const char* name) : m_name(name) {}
    // Writes the report only when some counter has a sample; registered names or counted frames
    // alone produce no file. No lock is taken, so no other thread may still be using the group.
    ~CounterGroup() override {
        const bool gathered =
            std::any_of(m_counters.begin(), m_counters.end(), [](const Counter& c) { return c.samples > 0; });
        std::wstring path;
        if (gathered) detail::WritePerfReport(FileName(), Report(), &path);
    }

    const char* GetName() override { return m_name.c_str(); }

    // Registering a name again returns its existing id, so callers with the same name share one
    // counter. Counters are never removed, which keeps ids valid for the life of the group.
    QOR_RESULT RegisterCounter(const char* name, qor_uint64* id) override {
        if (!name || !id) return QOR_INVALID_POINTER;
        QORLock lock(m_lock);
        for (std::size_t i = 0; i < m_counters.size(); ++i)
            if (m_counters[i].name == name) {
                *id = i + 1;
                return QOR_OK;
            }
        m_counters.push_back(Counter{name, 0, 0});
        *id = m_counters.size();
        return QOR_OK;
    }

    QOR_RESULT AddSample(qor_uint64 id, qor_int64 value) override {
        QORLock lock(m_lock);
        // The pointer is good only while the lock is held, because RegisterCounter can make the
        // vector move its elements.
        Counter* c = Find(id);
        if (!c) return QOR_NOT_FOUND;
        ++c->samples;
        c->sum += value;
        return QOR_OK;
    }

    // Frames may nest, and only the outermost is counted: two begins followed by two ends make one
    // frame. The count of open frames belongs to the group, so a frame begun on another thread
    // meanwhile counts as nested. The argument is ignored.
    QOR_RESULT BeginFrame(qor_int64) override {
        QORLock lock(m_lock);
        if (m_openFrames++ == 0) ++m_frames;
        return QOR_OK;
    }

    QOR_RESULT EndFrame() override {
        QORLock lock(m_lock);
        // Without this test an unmatched EndFrame would wrap the unsigned count, and later frames
        // would no longer be counted.
        if (m_openFrames == 0) return QOR_NOT_INITIALIZED;
        --m_openFrames;
        return QOR_OK;
    }

    QOR_RESULT GetCounterStats(qor_uint64 id, qor_uint64* samples, qor_int64* sum) override {
        if (!samples || !sum) return QOR_INVALID_POINTER;
        QORLock lock(m_lock);
        const Counter* c = Find(id);
        if (!c) return QOR_NOT_FOUND;
        *samples = c->samples;
        *sum = c->sum;
        return QOR_OK;
    }

private:
    struct Counter {
        std::string name;
        qor_uint64 samples;
        qor_int64 sum;
    };

    // The group's name, kept inside the folder.
    std::string FileName() const {
        // A name such as "a/b" becomes "a_b.txt", and an empty one "counters.txt".
        std::string name = m_name.empty() ? "counters" : m_name;
        std::replace(name.begin(), name.end(), '/', '_');
        std::replace(name.begin(), name.end(), '\\', '_');
        return name + ".txt";
    }

    // Samples are nanoseconds, as the scopes over qor_high_precision_clock add them.
    std::string Report() const {
        // Starts at the length of the heading "counter", so the column fits the heading even when
        // all names are shorter.
        std::size_t width = 7;
        for (const Counter& c : m_counters) width = std::max(width, c.name.size());
        std::string text = "Counter group " + m_name + ": " + std::to_string(m_frames) +
                           " frames, times in milliseconds\n" +
                           detail::Row({"counter", "calls", "total", "per frame"}, width);
        for (const Counter& c : m_counters) {
            const double total = static_cast<double>(c.sum) / 1e6;
            // With no frames counted the last column shows "-", which avoids a division by zero.
            text += detail::Row({c.name, std::to_string(c.samples), detail::Fixed(total),
                                 m_frames ? detail::Fixed(total / static_cast<double>(m_frames)) : "-"},
                                width);
        }
        return text;
    }

    // Ids are positions from 1, so that 0 never names a counter.
    Counter* Find(qor_uint64 id) { return (id >= 1 && id <= m_counters.size()) ? &m_counters[id - 1] : nullptr; }

    const std::string m_name;
    QORCriticalSection m_lock;
    std::vector<Counter> m_counters;
    qor_uint32 m_openFrames = 0;
    qor_uint64 m_frames = 0;  // outermost BeginFrame calls
};

}  // namespace

QOR_RESULT QORPerformanceMonitor::CreateCounterGroup(const char* name, QORPerformanceCounterGroup** out) {
    if (!name || !out) return QOR_INVALID_POINTER;
    auto* group = new CounterGroup(name);
    // This reference is the one handed to the caller.
    group->Acquire();
    *out = group;
    return QOR_OK;
}

}  // namespace qor
