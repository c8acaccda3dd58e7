// Runtime services of the host framework: tracing, formatting, memory,
// atomics, locks, clock, files and text conversion.
#pragma once

#include <cstdarg>
#include <string>

#include "qor/types.h"

namespace qor {

// ---- tracing ----
// Trace levels.
constexpr qor_uint32 QOR_TRACE_ERROR = 0;
constexpr qor_uint32 QOR_TRACE_WARNING = 1;
constexpr qor_uint32 QOR_TRACE_INFO = 2;

// Writes one trace line. With argCount 0 the text is written as it stands and
// never used as a format; otherwise it is formatted with the further arguments
// (qor_string_formatVA's rules), and a format that fails is written as it stands.
void QORTraceW(const wchar_t* file, qor_uint32 line, qor_uint32 level, const wchar_t* facility,
               int argCount, const wchar_t* text, ...);

// One trace as delivered to a sink.
struct QORTraceRecord {
    std::wstring file;
    qor_uint32 line;
    qor_uint32 level;
    std::wstring facility;
    std::wstring text;
};
using QORTraceSink = void (*)(const QORTraceRecord& record, void* user);

// Replaces the trace sink (null restores standard error). The sink is called
// under the trace lock and must not trace itself.
void QORSetTraceSink(QORTraceSink sink, void* user);
// Traces above this level are dropped before they reach standard error (not
// before a sink). Default: the environment variable QOR_TRACE_LEVEL, else 1.
void QORSetTraceLevel(qor_uint32 level);
qor_uint32 QORGetTraceLevel();

// printf-style wide formatting with the host's meanings: %s and %c take wide
// arguments, %hs/%hc narrow ones, %ls/%lc wide ones, %S/%C narrow ones; narrow
// strings are UTF-8, a null string prints "(null)". I64, I32 and I are length
// modifiers as on the host. An incomplete or unknown conversion (also %n) gives
// QOR_INVALID_ARGUMENT and leaves out unchanged.
QOR_RESULT qor_string_formatVA(std::wstring& out, const wchar_t* format, va_list args);
QOR_RESULT qor_string_format(std::wstring& out, const wchar_t* format, ...);

// The name of a result code ("QOR_OK", ...), "unknown" for other values.
const wchar_t* QORGetResultText(QOR_RESULT result);

// ---- memory ----
void* qor_alloc(qor_size size);
void qor_free(void* p);

// ---- atomics (return the new value) ----
qor_int32 qor_atomic_inc(volatile qor_int32* value);
qor_int32 qor_atomic_dec(volatile qor_int32* value);

// ---- locks ----
constexpr qor_uint32 QOR_INFINITE = 0xFFFFFFFFu;

// A critical section that one thread may enter again while it holds it.
class QORCriticalSection {
public:
    QORCriticalSection();
    ~QORCriticalSection();
    QORCriticalSection(const QORCriticalSection&) = delete;
    QORCriticalSection& operator=(const QORCriticalSection&) = delete;
    // Waits at most timeoutMs milliseconds (QOR_INFINITE: no limit); true when entered.
    bool Enter(qor_uint32 timeoutMs = QOR_INFINITE);
    void Leave();

private:
    struct State;
    State* m_state;
};

// Holds a critical section for its scope.
class QORLock {
public:
    explicit QORLock(QORCriticalSection& cs, qor_uint32 timeoutMs = QOR_INFINITE)
        : m_cs(cs), m_locked(cs.Enter(timeoutMs)) {}
    ~QORLock() {
        if (m_locked) m_cs.Leave();
    }
    QORLock(const QORLock&) = delete;
    QORLock& operator=(const QORLock&) = delete;
    bool IsLocked() const { return m_locked; }

private:
    QORCriticalSection& m_cs;
    bool m_locked;
};

// ---- clock ----
// Monotonic clock in units of 100 ns.
qor_int64 qor_high_precision_clock();
// Replaces the clock (tests); null restores the real one.
using QORClockSource = qor_int64 (*)();
void qor_set_clock_source(QORClockSource source);

qor_uint64 get_current_thread_id();

// ---- files and text ----
// Creates a folder and its missing parents; QOR_OK when it exists afterwards.
QOR_RESULT qor_make_dir(const wchar_t* path);
std::string qor_from_unicode_to_utf8(const wchar_t* text);
std::wstring qor_from_utf8_to_unicode(const char* text);

}  // namespace qor
