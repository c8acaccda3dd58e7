#include "frame_turns.h"

#include <sys/stat.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace pixmill_run {

namespace {

// The frame whose turn it is, shared by the threads that take turns, and
// the frames read whose readers sleep until their turn.
class Turns {
public:
    explicit Turns(long count) : m_parked(static_cast<std::size_t>(count)) {}

    // Waits for frame's turn; false once the turns have stopped. When
    // parkable (the frame is read) its slot waits parked, so that the thread
    // of the turn before may drive it; *driven then says that it did, and
    // the slot is the next one.
    bool Wait(std::unique_lock<std::mutex>& lock, long frame, InputSlot* slot, bool parkable, bool* driven) {
        Parked& parked = m_parked[static_cast<std::size_t>(frame) % m_parked.size()];
        if (parkable && m_turn != frame) parked = Parked{frame, slot};
        m_next.wait(lock, [&] { return m_stopped || m_turn >= frame; });
        parked.slot = nullptr;
        *driven = m_turn > frame;
        return !m_stopped;
    }
    // Ends the turn held: on to the next frame, driving the frames that wait
    // parked, or the turns stop, with the error if there is one.
    void End(std::unique_lock<std::mutex>& lock, bool more, std::exception_ptr error,
             const std::function<InputSlot()>& lend, const std::function<void(const InputSlot&)>& drive) {
        if (more) {
            ++m_turn;
            for (;;) {
                Parked& parked = m_parked[static_cast<std::size_t>(m_turn) % m_parked.size()];
                if (!parked.slot || parked.frame != m_turn) break;
                try {
                    drive(*parked.slot);
                    *parked.slot = lend();
                } catch (...) {
                    error = std::current_exception();
                    more = false;
                    break;
                }
                parked.slot = nullptr;
                ++m_turn;
            }
        }
        if (!more) {
            m_stopped = true;
            m_error = error;
        }
        lock.unlock();
        m_next.notify_all();
    }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    std::exception_ptr Error() const { return m_error; }

private:
    struct Parked {
        long frame = -1;
        InputSlot* slot = nullptr;
    };

    std::mutex m_mutex;
    std::condition_variable m_next;
    long m_turn = 0;
    bool m_stopped = false;
    std::exception_ptr m_error;
    std::vector<Parked> m_parked;  // by reader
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
// the turns, then driven in its turn, which lends the next slot: by this
// thread, or by the thread of the turn before while this one sleeps.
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
        bool driven = false;
        if (!turns.Wait(lock, frame, &slot, more && !error, &driven)) return;
        if (driven) continue;
        if (more && !error) {
            try {
                drive(slot);
                slot = lend();
            } catch (...) {
                error = std::current_exception();
            }
        }
        more = more && !error;
        turns.End(lock, more, error, lend, drive);
        if (!more) return;
    }
}

}  // namespace

void DriveInTurns(const std::vector<Y4mReader*>& readers, const std::function<InputSlot()>& lend,
                  const std::function<void(const InputSlot&)>& drive) {
    const long count = static_cast<long>(readers.size());
    std::vector<InputSlot> slots;
    for (long r = 0; r < count; ++r) slots.push_back(lend());
    Turns turns(count);
    {
        JoinedThreads others;
        try {
            for (long r = 1; r < count; ++r)
                others.Start([&, r] { TakeTurns(turns, *readers[r], r, count, slots[r], lend, drive); });
        } catch (...) {
            std::unique_lock<std::mutex> lock = turns.Lock();
            turns.End(lock, false, std::current_exception(), lend, drive);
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
