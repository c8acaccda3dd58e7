// The object model: root object, reference counting, interfaces by id.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "oxa/types.h"

namespace oxa {

// 16 bytes with the layout of a GUID, compared as two 64-bit halves.
struct OxaInterfaceId {
    oxa_uint32 data1;
    oxa_uint16 data2;
    oxa_uint16 data3;
    oxa_uint8 data4[8];

    bool operator==(const OxaInterfaceId& o) const {
        oxa_uint64 a[2], b[2];
        std::memcpy(a, this, 16);
        std::memcpy(b, &o, 16);
        return a[0] == b[0] && a[1] == b[1];
    }
    bool operator!=(const OxaInterfaceId& o) const { return !(*this == o); }
};
static_assert(sizeof(OxaInterfaceId) == 16, "interface ids are 16 bytes");

class OxaObject {
public:
    virtual ~OxaObject() = default;
};

class OxaRefCounted : public virtual OxaObject {
public:
    virtual oxa_uint32 Acquire() = 0;
    virtual oxa_uint32 Release() = 0;

protected:
    oxa_uint32 m_refCount = 0;
};

class OxaInterface : public virtual OxaRefCounted, public virtual OxaObject {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A0001, 0x0000, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x00, 0x00, 0x01}};
        return id;
    }
    // Does not acquire: a caller that keeps the pointer acquires it itself.
    // Null out: InvalidPointer; an unknown id: NoInterface, *out unchanged.
    virtual OxaResult QueryInterface(const OxaInterfaceId& id, void** out) = 0;
};

namespace detail {
// True when B is a virtual base of D (a static_cast down from a virtual base is ill-formed).
template <class B, class D, class = void>
struct IsVirtualBaseOf : std::is_base_of<B, D> {};
template <class B, class D>
struct IsVirtualBaseOf<B, D, std::void_t<decltype(static_cast<D*>(std::declval<B*>()))>> : std::false_type {};
}  // namespace detail

// Implements the count, Acquire, Release and QueryInterface for interface T.
// T with OxaInterface as a plain base gets the OnLastRelease hook, which may
// keep the object alive (a pool); T with OxaInterface as a virtual base is
// deleted at count 0.
template <class T, bool Hooked = !detail::IsVirtualBaseOf<OxaInterface, T>::value>
class OxaInterfaceImpl;

template <class T>
class OxaInterfaceImplBase : public T {
public:
    oxa_uint32 Acquire() override { return ++this->m_refCount; }
    OxaResult QueryInterface(const OxaInterfaceId& id, void** out) override {
        if (!out) return OxaResult::InvalidPointer;
        if (id == OxaInterface::IID()) {
            *out = static_cast<OxaInterface*>(this);
            return OxaResult::Ok;
        }
        if (id == T::IID()) {
            *out = static_cast<T*>(this);
            return OxaResult::Ok;
        }
        return OxaResult::NoInterface;
    }
    oxa_uint32 GetRefCount() const { return this->m_refCount; }
};

template <class T>
class OxaInterfaceImpl<T, true> : public OxaInterfaceImplBase<T> {
public:
    oxa_uint32 Release() override {
        const oxa_uint32 n = --this->m_refCount;
        if (n == 0 && OnLastRelease()) delete this;
        return n;
    }
    // Called when the count reaches 0; true deletes the object.
    virtual bool OnLastRelease() { return true; }
};

template <class T>
class OxaInterfaceImpl<T, false> : public OxaInterfaceImplBase<T> {
public:
    oxa_uint32 Release() override {
        const oxa_uint32 n = --this->m_refCount;
        if (n == 0) delete this;
        return n;
    }
};

// Holds one reference to an interface while not null.
template <class T>
class OxaInterfacePtr {
public:
    OxaInterfacePtr() = default;
    OxaInterfacePtr(T* p) { *this = p; }
    OxaInterfacePtr(const OxaInterfacePtr& o) { *this = o.m_p; }
    OxaInterfacePtr& operator=(const OxaInterfacePtr& o) { return *this = o.m_p; }
    ~OxaInterfacePtr() { Release(); }

    // Acquires p before releasing the held object, so p may be owned only through it.
    OxaInterfacePtr& operator=(T* p) {
        if (p == m_p) return *this;
        if (p) p->Acquire();
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
        return *this;
    }
    void Release() {
        T* old = m_p;
        m_p = nullptr;
        if (old) old->Release();
    }
    // Releases the held object and hands out the slot for an out-parameter.
    T** operator&() {
        Release();
        return &m_p;
    }
    T* Get() const { return m_p; }
    bool IsNull() const { return m_p == nullptr; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

}  // namespace oxa
