// Captures the traces written while it lives.
#pragma once

#include <string>
#include <vector>

#include "qor/runtime.h"

namespace testing_support {

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::vector<qor::QORTraceRecord>& Records() const { return m_records; }
    // True when some record's text equals text exactly.
    bool Has(const std::wstring& text) const;
    // True when some record's text contains part.
    bool Contains(const std::wstring& part) const;
    void Clear() { m_records.clear(); }

private:
    static void Sink(const qor::QORTraceRecord& record, void* user);
    std::vector<qor::QORTraceRecord> m_records;
};

}  // namespace testing_support
