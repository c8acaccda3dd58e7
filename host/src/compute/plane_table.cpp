/*
 * Maps cl_mem handles to their kind and record in one map under one mutex. Add stores the table's
 * reference, FindImage copies the record out so that it can be used without the lock, and Remove
 * gives the reference up.
 */
#include "compute/plane_table.h"

namespace qor::detail {

void PlaneTable::Add(Kind kind, ClMem mem, const Record& record) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Read before the move, which leaves mem null.
    const cl_mem key = mem.Get();
    m_entries[key] = Entry{kind, std::move(mem), record};
}

bool PlaneTable::FindImage(cl_mem mem, Record* out) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_entries.find(mem);
    // A buffer view starts at the first pixel, so no descriptor can be read at its start.
    if (it == m_entries.end() || it->second.kind == Kind::BufferView) return false;
    *out = it->second.record;
    return true;
}

bool PlaneTable::Remove(Kind kind, cl_mem mem, Record* removed) {
    ClMem released;  // released after the lock is left
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_entries.find(mem);
    if (it == m_entries.end() || it->second.kind != kind) return false;
    released = std::move(it->second.mem);
    if (removed) *removed = it->second.record;
    m_entries.erase(it);
    return true;
}

}  // namespace qor::detail
