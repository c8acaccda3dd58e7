// The traces of the component and the stand-in while the tool runs: printed
// with --verbose, warnings also without it (unless QOR_TRACE_LEVEL hides
// them), and the first error kept for the tool's own message.
#pragma once

#include <mutex>
#include <string>

#include "qor/runtime.h"

namespace pixmill_run {

class TraceCapture {
public:
    explicit TraceCapture(bool print);
    ~TraceCapture();  // the stand-in prints its traces again
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Forgets the errors seen so far.
    void Clear();
    // "facility: text" of the first error since the last Clear; empty when none.
    std::string FirstError() const;

private:
    static void Sink(const qor::QORTraceRecord& record, void* user);

    bool m_print;
    qor::qor_uint32 m_level;  // the most detailed level printed
    mutable std::mutex m_mutex;
    std::string m_firstError;
};

}  // namespace pixmill_run
