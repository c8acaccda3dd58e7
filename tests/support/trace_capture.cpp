/*
 * Appends each trace record to the capture that is installed as the sink. The destructor sets the
 * sink to null, not back to an earlier one, so captures must not be nested.
 */
#include "support/trace_capture.h"

namespace testing_support {

TraceCapture::TraceCapture() { qor::QORSetTraceSink(&TraceCapture::Sink, this); }
TraceCapture::~TraceCapture() { qor::QORSetTraceSink(nullptr, nullptr); }

void TraceCapture::Sink(const qor::QORTraceRecord& record, void* user) {
    // user is the this pointer that the constructor registered.
    static_cast<TraceCapture*>(user)->m_records.push_back(record);
}

bool TraceCapture::Has(const std::wstring& text) const {
    for (const auto& r : m_records)
        if (r.text == text) return true;
    return false;
}

bool TraceCapture::Contains(const std::wstring& part) const {
    for (const auto& r : m_records)
        if (r.text.find(part) != std::wstring::npos) return true;
    return false;
}

}  // namespace testing_support
