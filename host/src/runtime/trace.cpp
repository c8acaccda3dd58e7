// QORTraceW and its sink.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qor/runtime.h"

namespace qor {
namespace {

// Formats trace messages and passes them to an installed sink, or to stderr when there is none.
// The state is created on first use, with its level taken from the environment, and one mutex
// guards the sink, its user pointer and the level. QORTraceW formats before it takes the lock,
// then holds it during output so that messages from different threads do not mix.
struct TraceState {
    std::mutex lock;
    QORTraceSink sink = nullptr;
    void* user = nullptr;
    qor_uint32 level = InitialLevel();

    static qor_uint32 InitialLevel() {
        const char* env = std::getenv("QOR_TRACE_LEVEL");
        // Text that is not a number reads as level 0.
        return env ? static_cast<qor_uint32>(std::strtoul(env, nullptr, 10)) : QOR_TRACE_WARNING;
    }
};

TraceState& State() {
    static TraceState state;
    return state;
}

}  // namespace

void QORSetTraceSink(QORTraceSink sink, void* user) {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = sink;
    s.user = user;
}

void QORSetTraceLevel(qor_uint32 level) {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.level = level;
}

qor_uint32 QORGetTraceLevel() {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.level;
}

void QORTraceW(const wchar_t* file, qor_uint32 line, qor_uint32 level, const wchar_t* facility, int argCount,
               const wchar_t* text, ...) {
    QORTraceRecord record{file ? file : L"", line, level, facility ? facility : L"", L""};
    // Without arguments the text is used as it stands, so a percent sign in it is not taken as a
    // format.
    if (argCount > 0 && text) {
        va_list args;
        va_start(args, text);
        const QOR_RESULT formatted = qor_string_formatVA(record.text, text, args);
        va_end(args);
        // A message that cannot be formatted is still traced, with its placeholders unfilled.
        if (formatted != QOR_OK) record.text = text;
    } else if (text) {
        record.text = text;
    }

    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.sink) {
        // The sink gets records of all levels, since the level test comes after it. It runs with
        // the lock held, so it must not trace or change the trace settings itself.
        s.sink(record, s.user);
        return;
    }
    // Higher numbers are more detailed: a record passes when its level is at or below the limit.
    if (level > s.level) return;
    // One line per trace: a text that ends in a line break gets no second one.
    const bool ends = !record.text.empty() && record.text.back() == L'\n';
    std::fprintf(stderr, "%s(%u): [%u] %s: %s%s", qor_from_unicode_to_utf8(record.file.c_str()).c_str(), line,
                 level, qor_from_unicode_to_utf8(record.facility.c_str()).c_str(),
                 qor_from_unicode_to_utf8(record.text.c_str()).c_str(), ends ? "" : "\n");
}

}  // namespace qor
