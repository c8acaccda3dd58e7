// The ordered property list.
#include "surface/property_list.h"

#include <cwchar>

namespace qor::detail {

// Keeps named values in a vector searched from the front, so names stay in the order they were
// first set. m_lock guards the vector, and Find relies on its callers holding it. Changes happen
// under the lock, but observers are told after it is released. Copies into another storage run
// from a snapshot, so calls on dst are made without this list's lock.
qor_size PropertyListImpl::Find(const wchar_t* name) const {
    qor_size i = 0;
    while (i < m_entries.size() && m_entries[i].name != name) ++i;
    return i;
}

std::vector<PropertyListImpl::Entry> PropertyListImpl::Snapshot() {
    QORLock lock(m_lock);
    return m_entries;
}

QOR_RESULT PropertyListImpl::SetProperty(const wchar_t* name, QORVariantStruct value) {
    if (!name) return QOR_INVALID_POINTER;
    {
        QORLock lock(m_lock);
        // The value is copied before the list is touched, so a failed copy changes nothing and
        // notifies no one.
        QORVariant copy;
        const QOR_RESULT r = QORVariantCopy(&copy, &value);
        if (r != QOR_OK) return r;
        const qor_size i = Find(name);
        if (i == m_entries.size())
            m_entries.push_back(Entry{name, copy});
        else
            m_entries[i].value = copy;
    }
    // Sent even when the new value equals the old one.
    Notify([&](QORPropertyStorageObserver* o) { o->OnPropertyChanged(this, name); });
    return QOR_OK;
}

QOR_RESULT PropertyListImpl::GetProperty(const wchar_t* name, QORVariantStruct* out) {
    if (!name || !out) return QOR_INVALID_POINTER;
    QORLock lock(m_lock);
    const qor_size i = Find(name);
    if (i == m_entries.size()) return QOR_NOT_FOUND;
    return QORVariantCopy(out, &m_entries[i].value);
}

bool PropertyListImpl::HasProperty(const wchar_t* name) {
    if (!name) return false;
    QORLock lock(m_lock);
    return Find(name) != m_entries.size();
}

qor_size PropertyListImpl::GetPropertyCount() {
    QORLock lock(m_lock);
    return m_entries.size();
}

QOR_RESULT PropertyListImpl::GetPropertyAt(qor_size index, wchar_t* name, qor_size nameSize, QORVariantStruct* out) {
    QORLock lock(m_lock);
    if (index >= m_entries.size()) return QOR_OUT_OF_RANGE;
    const Entry& e = m_entries[index];
    if (name) {
        // A three-letter name needs nameSize 4; with 3 the call returns before out is written.
        if (nameSize <= e.name.size()) return QOR_INVALID_ARGUMENT;
        std::wmemcpy(name, e.name.c_str(), e.name.size() + 1);
    }
    return out ? QORVariantCopy(out, &e.value) : QOR_OK;
}

QOR_RESULT PropertyListImpl::Clear() {
    std::vector<Entry> removed;
    {
        QORLock lock(m_lock);
        // One swap empties the list and keeps the old names alive for the notifications below,
        // which start once all the entries are gone.
        removed.swap(m_entries);
    }
    for (const Entry& e : removed)
        Notify([&](QORPropertyStorageObserver* o) { o->OnPropertyChanged(this, e.name.c_str()); });
    return QOR_OK;
}

QOR_RESULT PropertyListImpl::AddTo(QORPropertyStorage* dst, bool overwrite) {
    if (!dst) return QOR_INVALID_POINTER;
    if (dst == static_cast<QORPropertyStorage*>(this)) return QOR_OK;
    for (const Entry& e : Snapshot()) {
        if (!overwrite && dst->HasProperty(e.name.c_str())) continue;
        // The first failure ends the copy; entries set before it stay in dst.
        const QOR_RESULT r = dst->SetProperty(e.name.c_str(), e.value);
        if (r != QOR_OK) return r;
    }
    return QOR_OK;
}

QOR_RESULT PropertyListImpl::CopyTo(QORPropertyStorage* dst, bool merge) {
    if (!dst) return QOR_INVALID_POINTER;
    // Without this check a call with merge false would clear this very list.
    if (dst == static_cast<QORPropertyStorage*>(this)) return QOR_OK;
    if (!merge) {
        const QOR_RESULT r = dst->Clear();
        if (r != QOR_OK) return r;
    }
    return AddTo(dst, true);
}

QOR_RESULT PropertyListImpl::AddObserver(QORPropertyStorageObserver* observer) {
    return QORObservableImpl::AddObserver(observer);
}

QOR_RESULT PropertyListImpl::RemoveObserver(QORPropertyStorageObserver* observer) {
    return QORObservableImpl::RemoveObserver(observer);
}

}  // namespace qor::detail
