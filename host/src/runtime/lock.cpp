// The re-entrant critical section.
#include <chrono>
#include <mutex>

#include "qor/runtime.h"

namespace qor {

struct QORCriticalSection::State {
    std::recursive_timed_mutex mutex;
};

QORCriticalSection::QORCriticalSection() : m_state(new State) {}
QORCriticalSection::~QORCriticalSection() { delete m_state; }

// A timeout of 0 tries without waiting. After false the caller must not call Leave; after true it
// must, once per Enter, even when the same thread has entered several times.
bool QORCriticalSection::Enter(qor_uint32 timeoutMs) {
    if (timeoutMs == QOR_INFINITE) {
        m_state->mutex.lock();
        return true;
    }
    return m_state->mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void QORCriticalSection::Leave() { m_state->mutex.unlock(); }

}  // namespace qor
