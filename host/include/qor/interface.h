// The framework's interface base and its reference-counting implementation.
#pragma once

#include <atomic>
#include <utility>

#include "qor/types.h"

namespace qor {

// Every interface of the framework. QueryInterface adds a reference.
class QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x9D872F34, 0x90DC, 0x4B93, {0xB6, 0xB2, 0x6C, 0xA3, 0x7C, 0x85, 0x25, 0xDB}};
        return id;
    }
    virtual ~QORInterface() = default;
    virtual qor_uint32 Acquire() = 0;
    virtual qor_uint32 Release() = 0;
    virtual QOR_RESULT QueryInterface(const QORGuid& id, void** out) = 0;
};

// Implements the count and QueryInterface for an object whose most derived
// interfaces are Ts...; each T names itself by T::IID().
template <class... Ts>
class QORInterfaceImpl : public virtual QORInterface, public Ts... {
public:
    qor_uint32 Acquire() override { return ++m_refCount; }
    qor_uint32 Release() override {
        const qor_uint32 n = --m_refCount;
        if (n == 0) delete this;
        return n;
    }
    QOR_RESULT QueryInterface(const QORGuid& id, void** out) override {
        if (!out) return QOR_INVALID_POINTER;
        void* found = nullptr;
        if (id == QORInterface::IID())
            found = static_cast<QORInterface*>(this);
        else if (!(Match<Ts>(id, &found) || ...))
            found = QueryExtra(id);
        if (!found) return QOR_NO_INTERFACE;
        Acquire();
        *out = found;
        return QOR_OK;
    }
    qor_uint32 RefCount() const { return m_refCount; }

protected:
    // Further interfaces (bases of the Ts) that an implementation answers.
    virtual void* QueryExtra(const QORGuid&) { return nullptr; }

private:
    template <class T>
    bool Match(const QORGuid& id, void** found) {
        if (id != T::IID()) return false;
        *found = static_cast<T*>(this);
        return true;
    }

    std::atomic<qor_uint32> m_refCount{0};
};

// Holds one reference to a framework interface.
template <class T>
class QORPtr {
public:
    QORPtr() = default;
    explicit QORPtr(T* p, bool acquire = true) : m_p(p) {
        if (m_p && acquire) m_p->Acquire();
    }
    QORPtr(const QORPtr& o) : QORPtr(o.m_p) {}
    QORPtr(QORPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    QORPtr& operator=(QORPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~QORPtr() { Reset(); }
    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    // Releases the held object and gives the slot to a callee that writes an acquired pointer.
    T** operator&() {
        Reset();
        return &m_p;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

// QueryInterface for U on p; the result holds the reference the query adds.
template <class U>
QORPtr<U> QORQuery(QORInterface* p) {
    QORPtr<U> r;
    void* out = nullptr;
    if (p && p->QueryInterface(U::IID(), &out) == QOR_OK) r = QORPtr<U>(static_cast<U*>(out), false);
    return r;
}

}  // namespace qor
