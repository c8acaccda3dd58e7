/*
 * Gives each distinct program an id and finds its entry again by that id. Ids count up from 1 in
 * order of registration, and registering the same four values again returns the first id. One
 * mutex guards both containers; since entries are only ever added, a pointer from Find stays
 * usable after the mutex is released.
 */
#include "compute/program_registry.h"

#include <deque>
#include <map>
#include <mutex>
#include <tuple>

namespace qor {
namespace detail {
namespace {

class ProgramRegistry final : public QORProgramsCompute {
public:
    QOR_RESULT RegisterProgramBinary(qor_uint64* id, const wchar_t* idName, const char* entryName,
                                     qor_size programSize, const unsigned char* program,
                                     const char* options) override {
        if (!id || !idName || !entryName || !program || !options) return QOR_INVALID_POINTER;
        // The program is taken by its size, so it needs no terminator. Copying it before locking
        // keeps that work outside the mutex.
        Key key{idName, entryName, std::string(reinterpret_cast<const char*>(program), programSize), options};
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_ids.find(key);
        if (found != m_ids.end()) {
            *id = found->second;
            return QOR_OK;
        }
        const qor_uint64 next = m_entries.size() + 1;
        m_entries.push_back(ProgramEntry{next, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                                         std::get<3>(key)});
        // The key is moved from only now, after the entry above has copied its parts.
        m_ids.emplace(std::move(key), next);
        *id = next;
        return QOR_OK;
    }

    const ProgramEntry* Find(qor_uint64 id) {
        std::lock_guard<std::mutex> guard(m_lock);
        return id >= 1 && id <= m_entries.size() ? &m_entries[id - 1] : nullptr;
    }

private:
    using Key = std::tuple<std::wstring, std::string, std::string, std::string>;
    std::mutex m_lock;
    std::deque<ProgramEntry> m_entries;  // entry of id n at n - 1; references stay valid
    std::map<Key, qor_uint64> m_ids;
};

ProgramRegistry& Registry() {
    // Built on first use, so even code running during static initialisation gets a complete
    // registry.
    static ProgramRegistry registry;
    return registry;
}

}  // namespace

const ProgramEntry* FindProgramEntry(qor_uint64 id) { return Registry().Find(id); }

}  // namespace detail

QORProgramsCompute* QORGetProgramsCompute() { return &detail::Registry(); }

}  // namespace qor
