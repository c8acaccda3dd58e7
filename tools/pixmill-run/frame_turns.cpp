#include "frame_turns.h"

#include <sys/stat.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace pixmill_run {

namespace {

// The frame whose turn it is, shared by the threads that take turns.
class Turns {
public:
    // Waits for frame's turn and holds it while lock is held; false once the
    // turns have stopped.
    bool Wait(std::unique_lock<std::mutex>& lock, long frame) {
        m_next.wait(lock, [&] { return m_stopped || m_turn == frame; });
        return !m_stopped;
    }
    // Ends the turn held: on to the next frame, or the turns stop, with the
    // error if there is one.
    void End(std::unique_lock<std::mutex>& lock, bool more, std::exception_ptr error) {
        if (more)
            ++m_turn;
        else {
            m_stopped = true;
            m_error = error;
        }
        lock.unlock();
        m_next.notify_all();
    }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    std::exception_ptr Error() const { return m_error; }

private:
    std::mutex m_mutex;
    std::condition_variable m_next;
    long m_turn = 0;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

// Threads joined when this goes, on every way out.
class JoinedThreads {
public:
    JoinedThreads() = default;
    ~JoinedThreads() {
        for (std::thread& t : m_threads) t.join();
    }
    JoinedThreads(const JoinedThreads&) = delete;
    JoinedThreads& operator=(const JoinedThreads&) = delete;
    template <class Work>
    void Start(Work work) {
        m_threads.emplace_back(std::move(work));
    }

private:
    std::vector<std::thread> m_threads;
};

// The reader's frames first, first + count, ...: each read into slot outside
// the turns, then driven in its own turn, which lends the next slot.
void TakeTurns(Turns& turns, Y4mReader& reader, long first, long count, InputSlot slot,
               const std::function<InputSlot()>& lend, const std::function<void(const InputSlot&)>& drive) {
    long skip = first;
    for (long frame = first;; frame += count) {
        bool more = false;
        std::exception_ptr error;
        try {
            for (; skip > 0; --skip) reader.SkipFrame();
            skip = count - 1;
            more = reader.ReadNV12(slot.y, slot.uv);
        } catch (...) {
            error = std::current_exception();
        }
        std::unique_lock<std::mutex> lock = turns.Lock();
        if (!turns.Wait(lock, frame)) return;
        if (more && !error) {
            try {
                drive(slot);
                slot = lend();
            } catch (...) {
                error = std::current_exception();
            }
        }
        more = more && !error;
        turns.End(lock, more, error);
        if (!more) return;
    }
}

}  // namespace

void DriveInTurns(const std::vector<Y4mReader*>& readers, const std::function<InputSlot()>& lend,
                  const std::function<void(const InputSlot&)>& drive) {
    const long count = static_cast<long>(readers.size());
    std::vector<InputSlot> slots;
    for (long r = 0; r < count; ++r) slots.push_back(lend());
    Turns turns;
    {
        JoinedThreads others;
        try {
            for (long r = 1; r < count; ++r)
                others.Start([&, r] { TakeTurns(turns, *readers[r], r, count, slots[r], lend, drive); });
        } catch (...) {
            std::unique_lock<std::mutex> lock = turns.Lock();
            turns.End(lock, false, std::current_exception());
            throw;
        }
        TakeTurns(turns, *readers[0], 0, count, slots[0], lend, drive);
    }
    if (turns.Error()) std::rethrow_exception(turns.Error());
}

bool ReadableInTurns(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace pixmill_run
