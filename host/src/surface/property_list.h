// An ordered list of named variants: the property storage of stand-in
// objects. Observers hear of every set and of every name that Clear removes.
#pragma once

#include <string>
#include <vector>

#include "qor/property.h"

namespace qor::detail {

class PropertyListImpl : public virtual QORPropertyStorage,
                         public QORObservableImpl<QORPropertyStorageObserver> {
public:
    QOR_RESULT SetProperty(const wchar_t* name, QORVariantStruct value) override;
    QOR_RESULT GetProperty(const wchar_t* name, QORVariantStruct* out) override;
    bool HasProperty(const wchar_t* name) override;
    qor_size GetPropertyCount() override;
    // nameSize counts the terminating zero; a name that does not fit gives
    // QOR_INVALID_ARGUMENT. name and out may be null.
    QOR_RESULT GetPropertyAt(qor_size index, wchar_t* name, qor_size nameSize, QORVariantStruct* out) override;
    QOR_RESULT Clear() override;
    QOR_RESULT AddTo(QORPropertyStorage* dst, bool overwrite) override;
    QOR_RESULT CopyTo(QORPropertyStorage* dst, bool merge) override;
    QOR_RESULT AddObserver(QORPropertyStorageObserver* observer) override;
    QOR_RESULT RemoveObserver(QORPropertyStorageObserver* observer) override;

private:
    struct Entry {
        std::wstring name;
        QORVariant value;
    };
    // Index of name in m_entries, or m_entries.size().
    qor_size Find(const wchar_t* name) const;
    // A copy of the entries, so that dst may be observed by anyone.
    std::vector<Entry> Snapshot();

    QORCriticalSection m_lock;
    std::vector<Entry> m_entries;
};

}  // namespace qor::detail
