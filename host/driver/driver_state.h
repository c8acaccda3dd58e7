// Shared state of the stand-in graphics driver: script, call log, object count.
#pragma once

#include <atomic>
#include <string>

#include "qor/driver_platform.h"
#include "qor/interface.h"
#include "qor/standin_driver.h"

namespace qor::standin::detail {

// A copy of the current script.
DriverScript CurrentScript();
// Which call this is of its query type: since the script was set, the calls
// of one type alternate between Size and Fill.
QueryCall NextQueryCall(qor_uint32 type);
bool Contains(const std::vector<void*>& handles, void* handle);

// One driver call: filled while it runs, appended to the log when it ends.
class LoggedCall {
public:
    explicit LoggedCall(std::string name);
    ~LoggedCall();
    LoggedCall(const LoggedCall&) = delete;
    LoggedCall& operator=(const LoggedCall&) = delete;

    DriverCall& Call() { return m_call; }
    // The failure the script sets for this call, kDriverOk when none.
    platform::DriverResult Scripted() const;
    platform::DriverResult Return(platform::DriverResult result) {
        m_call.result = result;
        return result;
    }

private:
    DriverCall m_call;
};

template <class T>
void AppendBytes(std::vector<std::uint8_t>& out, const T* record) {
    if (!record) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Counts the driver's live objects.
class LiveObject {
public:
    LiveObject();
    ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

// Reference counting for a driver object implementing I. QueryInterface
// answers QORInterface with the object itself and other ids through Query,
// which returns an acquired interface or null.
template <class I>
class DriverObject : public I {
public:
    qor_uint32 Acquire() override { return ++m_refCount; }
    qor_uint32 Release() override {
        const qor_uint32 n = --m_refCount;
        if (n == 0) delete this;
        return n;
    }
    QOR_RESULT QueryInterface(const QORGuid& id, void** out) override {
        if (!out) return QOR_INVALID_POINTER;
        if (id == QORInterface::IID()) {
            Acquire();
            *out = static_cast<QORInterface*>(this);
            return QOR_OK;
        }
        void* found = Query(id);
        if (!found) return QOR_NO_INTERFACE;
        *out = found;
        return QOR_OK;
    }

protected:
    virtual void* Query(const QORGuid&) { return nullptr; }

private:
    std::atomic<qor_uint32> m_refCount{0};
    LiveObject m_live;
};

// Hands a new object to an out-parameter with one reference.
template <class I, class T>
platform::DriverResult HandOut(T* object, I** out) {
    object->Acquire();
    *out = object;
    return platform::kDriverOk;
}

// Answers an extension query whose header is at header; fills the call's
// header and input bytes.
platform::DriverResult AnswerExtensionQuery(LoggedCall& call, void* header);

}  // namespace qor::standin::detail
