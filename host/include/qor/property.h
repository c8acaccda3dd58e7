// Property storages, property descriptions and observers of the framework.
#pragma once

#include <string>
#include <vector>

#include "qor/interface.h"
#include "qor/runtime.h"
#include "qor/variant.h"

namespace qor {

// An enumeration table: {value, name} pairs ended by an entry with a null name.
struct QOREnumDescriptionEntry {
    qor_int32 value;
    const wchar_t* name;
};

constexpr qor_uint32 QOR_PROPERTY_ACCESS_READ = 1;
constexpr qor_uint32 QOR_PROPERTY_ACCESS_WRITE = 2;
constexpr qor_uint32 QOR_PROPERTY_ACCESS_RUNTIME = 4;

class QORPropertyInfo {
public:
    virtual ~QORPropertyInfo() = default;
    virtual const wchar_t* GetName() const = 0;
    virtual const wchar_t* GetDescription() const = 0;
    virtual QOR_VARIANT_TYPE GetType() const = 0;
    virtual qor_uint32 GetContentType() const = 0;
    virtual const QORVariantStruct& GetDefault() const = 0;
    virtual const QORVariantStruct& GetMinimum() const = 0;
    virtual const QORVariantStruct& GetMaximum() const = 0;
    virtual qor_uint32 GetAccess() const = 0;
    // Null when the property has no enumeration.
    virtual const QOREnumDescriptionEntry* GetEnumTable() const = 0;
};

// A property description that owns copies of its texts and values. A default
// constructed one has empty texts, Empty values and no enumeration.
class QORPropertyInfoImpl : public QORPropertyInfo {
public:
    QORPropertyInfoImpl() = default;
    QORPropertyInfoImpl(const wchar_t* name, const wchar_t* description, QOR_VARIANT_TYPE type,
                        qor_uint32 contentType, const QORVariantStruct& defaultValue,
                        const QORVariantStruct& minimum, const QORVariantStruct& maximum,
                        qor_uint32 access, const QOREnumDescriptionEntry* enumTable);
    const wchar_t* GetName() const override { return m_name.c_str(); }
    const wchar_t* GetDescription() const override { return m_description.c_str(); }
    QOR_VARIANT_TYPE GetType() const override { return m_type; }
    qor_uint32 GetContentType() const override { return m_contentType; }
    const QORVariantStruct& GetDefault() const override { return m_default; }
    const QORVariantStruct& GetMinimum() const override { return m_minimum; }
    const QORVariantStruct& GetMaximum() const override { return m_maximum; }
    qor_uint32 GetAccess() const override { return m_access; }
    const QOREnumDescriptionEntry* GetEnumTable() const override { return m_enumTable; }

private:
    std::wstring m_name;
    std::wstring m_description;
    QOR_VARIANT_TYPE m_type = QOR_VARIANT_EMPTY;
    qor_uint32 m_contentType = 0;
    QORVariant m_default;
    QORVariant m_minimum;
    QORVariant m_maximum;
    qor_uint32 m_access = 0;
    const QOREnumDescriptionEntry* m_enumTable = nullptr;
};

class QORPropertyStorage;

// Told when a property of a storage it observes changes.
class QORPropertyStorageObserver {
public:
    virtual ~QORPropertyStorageObserver() = default;
    virtual void OnPropertyChanged(QORPropertyStorage* storage, const wchar_t* name) = 0;
};

class QORPropertyStorage : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x5B1E2C40, 0x7A31, 0x4F0E, {0x9C, 0x11, 0x3D, 0x52, 0x8E, 0x6B, 0x07, 0xA1}};
        return id;
    }
    virtual QOR_RESULT SetProperty(const wchar_t* name, QORVariantStruct value) = 0;
    virtual QOR_RESULT GetProperty(const wchar_t* name, QORVariantStruct* out) = 0;
    virtual bool HasProperty(const wchar_t* name) = 0;
    virtual qor_size GetPropertyCount() = 0;
    virtual QOR_RESULT GetPropertyAt(qor_size index, wchar_t* name, qor_size nameSize, QORVariantStruct* out) = 0;
    virtual QOR_RESULT Clear() = 0;
    // Adds this storage's properties to dst (existing names kept unless overwrite).
    virtual QOR_RESULT AddTo(QORPropertyStorage* dst, bool overwrite) = 0;
    // Makes dst hold this storage's properties (dst is cleared first unless merge).
    virtual QOR_RESULT CopyTo(QORPropertyStorage* dst, bool merge) = 0;
    virtual QOR_RESULT AddObserver(QORPropertyStorageObserver* observer) = 0;
    virtual QOR_RESULT RemoveObserver(QORPropertyStorageObserver* observer) = 0;
};

class QORPropertyStorageEx : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x1F4D7A92, 0xC3E8, 0x4B65, {0xA0, 0x2E, 0x58, 0x9B, 0x14, 0xD6, 0x73, 0xC0}};
        return id;
    }
    virtual qor_size GetPropertiesInfoCount() = 0;
    virtual QOR_RESULT GetPropertyInfo(const wchar_t* name, const QORPropertyInfo** out) = 0;
    virtual QOR_RESULT GetPropertyInfo(qor_size index, const QORPropertyInfo** out) = 0;
    virtual QOR_RESULT ValidateProperty(const wchar_t* name, QORVariantStruct value, QORVariantStruct* validated) = 0;
};

// A list of observers guarded by its own lock; Notify calls each under it,
// over a copy of the list, so an observer may add or remove observers.
template <class Observer>
class QORObservableImpl {
public:
    virtual ~QORObservableImpl() = default;
    virtual QOR_RESULT AddObserver(Observer* observer) {
        if (!observer) return QOR_INVALID_POINTER;
        QORLock lock(m_lock);
        for (Observer* o : m_observers)
            if (o == observer) return QOR_OK;
        m_observers.push_back(observer);
        return QOR_OK;
    }
    virtual QOR_RESULT RemoveObserver(Observer* observer) {
        QORLock lock(m_lock);
        for (auto it = m_observers.begin(); it != m_observers.end(); ++it)
            if (*it == observer) {
                m_observers.erase(it);
                return QOR_OK;
            }
        return QOR_NOT_FOUND;
    }

protected:
    template <class F>
    void Notify(F&& call) {
        QORLock lock(m_lock);
        const std::vector<Observer*> observers = m_observers;
        for (Observer* o : observers) call(o);
    }

private:
    QORCriticalSection m_lock;
    std::vector<Observer*> m_observers;
};

}  // namespace qor
