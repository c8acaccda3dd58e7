/*
 * Receives the framework's trace records while the object exists: the constructor installs a
 * static sink with the object as its user pointer, and the destructor takes it out. Each record is
 * turned into UTF-8, may be kept as the first error, and is then printed or dropped. The mutex
 * guards the kept error, not the printing.
 */
#include "trace_capture.h"

#include <cstdio>

namespace pixmill_run {

using namespace qor;

namespace {

std::string WithoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// The level is read once, before the sink goes in, so a later change of it does not affect this
// object.
TraceCapture::TraceCapture(bool print) : m_print(print), m_level(QORGetTraceLevel()) { QORSetTraceSink(Sink, this); }

TraceCapture::~TraceCapture() { QORSetTraceSink(nullptr, nullptr); }

void TraceCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstError.clear();
}

std::string TraceCapture::FirstError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstError;
}

void TraceCapture::Sink(const QORTraceRecord& record, void* user) {
    auto* self = static_cast<TraceCapture*>(user);
    const std::string text = WithoutLineBreak(qor_from_unicode_to_utf8(record.text.c_str()));
    const std::string facility = qor_from_unicode_to_utf8(record.facility.c_str());
    if (record.level == 0) {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_firstError.empty()) self->m_firstError = facility + ": " + text;
    }
    if (record.level > self->m_level) return;
    if (self->m_print)
        std::fprintf(stderr, "%s(%u): [%u] %s: %s\n", qor_from_unicode_to_utf8(record.file.c_str()).c_str(),
                     record.line, record.level, facility.c_str(), text.c_str());
    else if (record.level == QOR_TRACE_WARNING)
        std::fprintf(stderr, "pixmill-run: warning: %s\n", text.c_str());
}

}  // namespace pixmill_run
