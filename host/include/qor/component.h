// The framework's component interfaces, as a host sees a processing component.
#pragma once

#include "qor/context.h"
#include "qor/property.h"
#include "qor/surface.h"

namespace qor {

// Declares the abstract interfaces between a host and a processing component: the component
// itself, its private controls, and the objects describing its limits. A host gets a QORComponent
// from the exported factory, and from QORVideoProcessorCaps it gets separate QORIOCaps objects for
// input and output. Most interfaces carry their own IID for QueryInterface. The order of the
// virtual methods fixes the call layout, so host and library must be built from the same
// declarations.
class QORComponent : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x8B51E5E4, 0x455D, 0x4034, {0xA7, 0x46, 0xDE, 0x1B, 0xED, 0xC3, 0xC4, 0x06}};
        return id;
    }
    virtual QOR_RESULT Init(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height) = 0;
    virtual QOR_RESULT Restart(qor_int32 width, qor_int32 height) = 0;
    virtual QOR_RESULT Shutdown() = 0;
    virtual QOR_RESULT SignalEndOfInput() = 0;
    virtual QOR_RESULT DiscardQueued() = 0;
    virtual QOR_RESULT SubmitInput(QORData* input) = 0;
    virtual QOR_RESULT QueryOutput(QORData** out) = 0;
    virtual QORContext* GetContext() = 0;
    virtual QOR_RESULT SetOutputAllocator(QORDataAllocatorCB* allocator) = 0;
    virtual qor_uint32 RefCount() = 0;
};

// Told how far OptimizeComponent has come, in percent.
class QORComponentOptimizationCallback {
public:
    // Public and virtual, so a callback may be deleted through this type, unlike
    // QORComponentPrivate.
    virtual ~QORComponentOptimizationCallback() = default;
    virtual QOR_RESULT ReportProgress(qor_uint32 percent) = 0;
};

// Does not derive from QORInterface, so a pointer of this type has no Acquire or Release; the
// component must be kept alive through another interface.
class QORComponentPrivate {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x810416BC, 0x76AA, 0x40D5, {0xB6, 0xE1, 0x54, 0xCC, 0x52, 0x54, 0x85, 0x93}};
        return id;
    }
    virtual void SetInstanceName(const wchar_t* name) = 0;
    virtual QOR_RESULT OptimizeComponent(QORComponentOptimizationCallback* callback) = 0;

protected:
    // Protected and not virtual: code holding this interface cannot delete the object through it.
    ~QORComponentPrivate() = default;
};

// Size, alignment, format and memory-type limits of a component's input or output.
class QORIOCaps : public virtual QORInterface {
public:
    // The function-local static is built once, on first use, and the returned reference stays
    // valid until the process ends its statics.
    static const QORGuid& IID() {
        static const QORGuid id{0x4C9A2D71, 0xE05B, 0x4683, {0xAF, 0x17, 0x62, 0x3B, 0xD8, 0x0E, 0x95, 0x4A}};
        return id;
    }
    virtual QOR_RESULT GetWidthRange(qor_int32* minimum, qor_int32* maximum) = 0;
    virtual QOR_RESULT GetHeightRange(qor_int32* minimum, qor_int32* maximum) = 0;
    virtual qor_int32 GetVertAlign() = 0;
    virtual qor_uint32 GetNumOfFormats() = 0;
    virtual QOR_RESULT GetFormatAt(qor_uint32 index, QOR_SURFACE_FORMAT* format) = 0;
    virtual qor_uint32 GetNumOfMemoryTypes() = 0;
    virtual QOR_RESULT GetMemoryTypeAt(qor_uint32 index, QOR_MEMORY_TYPE* memoryType) = 0;
    virtual bool IsInterlacedSupported() = 0;
};

// A forward declaration is enough, since the type is used below only through a pointer.
class QORVideoProcessorFeaturesCaps;

// Declares no IID of its own, so QORCaps::IID() names the one inherited from QORInterface.
class QORCaps : public virtual QORInterface {
public:
    virtual qor_int32 GetAccelerationKind() = 0;
};

// The virtual base rules out a static_cast from QORInterface down to this type; use QueryInterface
// with this IID or a dynamic_cast.
class QORVideoProcessorCaps : public virtual QORCaps {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0xF6B69DE2, 0xEA38, 0x4FA9, {0x9A, 0x38, 0xD2, 0x10, 0x91, 0x69, 0x93, 0xDD}};
        return id;
    }
    virtual QOR_RESULT GetInputCapabilities(QORIOCaps** out) = 0;
    virtual QOR_RESULT GetOutputCapabilities(QORIOCaps** out) = 0;
    virtual QOR_RESULT GetFeatureCapabilities(QORVideoProcessorFeaturesCaps** out) = 0;
};

class QORVideoProcessorCapsPrivate : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x367247F4, 0x25A0, 0x47D1, {0x9D, 0x5B, 0x90, 0x01, 0x78, 0x97, 0xEA, 0xDC}};
        return id;
    }
    // Releases the object p points at, if any.
    virtual QOR_RESULT ReleaseObject(QORInterface* p) = 0;
};

// The component factory the library exports (C linkage).
using QORCreateComponentFn = QOR_RESULT (*)(QORContext* context, void* reserved, QORComponent** out);

}  // namespace qor

// Declared outside the namespace with C linkage, so its exported name is not mangled with its C++
// types and can be looked up by plain name. Its parameters must stay equal to those of
// QORCreateComponentFn, because a looked-up address is called through that type with no check by
// the compiler.
extern "C" qor::QOR_RESULT QORCreateComponentInt(qor::QORContext* context, void* reserved,
                                                 qor::QORComponent** out);
