// The framework context: graphics and compute devices, allocation.
#pragma once

#include "qor/compute.h"
#include "qor/surface.h"

namespace qor {

class QORContext : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0xA2F7C415, 0x6B3D, 0x4E08, {0x9F, 0x51, 0x0C, 0xE3, 0x78, 0x2A, 0x16, 0xD9}};
        return id;
    }
    // Device handles are opaque; null when the device does not exist.
    virtual void* GetDX9Device(qor_int32 version) = 0;
    virtual QOR_RESULT InitDX9(void* device) = 0;
    // version 110 is any Direct3D 11 device, 111 one with 11.1.
    virtual void* GetDX11Device(qor_int32 version) = 0;
    virtual QOR_RESULT InitDX11(void* device, qor_int32 version) = 0;
    virtual void* GetOpenGLContext() = 0;
    virtual void* GetOpenCLContext() = 0;  // the cl_context once InitOpenCL succeeded
    virtual QOR_RESULT InitOpenCL(void* context) = 0;
    virtual QOR_RESULT AllocBuffer(QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out) = 0;
    virtual QOR_RESULT AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                                    qor_int32 height, QORSurface** out) = 0;
};

class QORContextEx : public virtual QORContext {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x3BC312DE, 0xC9B4, 0x48ED, {0x92, 0xE8, 0xD2, 0x42, 0xE6, 0x2D, 0xA8, 0xFA}};
        return id;
    }
    // Interop compute devices for Direct3D 9 and 11 (memory types 101, 102):
    // QOR_OK, QOR_ALREADY_INITIALIZED, or the configured failure.
    virtual QOR_RESULT InitDX9ComputeDevice() = 0;
    virtual QOR_RESULT InitDX11ComputeDevice() = 0;
    // The compute device of a memory type (no reference added), null when that
    // type has none yet: 4 after InitOpenCL, 101 and 102 after their Init.
    virtual QORInterface* GetDeviceCompute(QOR_MEMORY_TYPE memoryType) = 0;
};

// What a stand-in context has and what its Init calls answer. Devices that are
// present start uninitialised except where *Ready says otherwise.
struct QORContextConfig {
    bool hasDX9 = false;
    bool hasDX11 = false;
    bool hasDX11_1 = false;  // the Direct3D 11 device also offers 11.1
    bool hasOpenGL = false;
    bool hasOpenCL = true;   // an OpenCL platform can be opened
    bool dx9Ready = false;   // GetDX9Device answers before InitDX9
    bool dx11Ready = false;
    bool openCLReady = false;
    QOR_RESULT initDX9Result = QOR_OK;
    QOR_RESULT initDX11Result = QOR_OK;
    QOR_RESULT initOpenCLResult = QOR_OK;
    QOR_RESULT initDX9ComputeResult = QOR_OK;
    QOR_RESULT initDX11ComputeResult = QOR_OK;
};

// Creates a stand-in context; the caller owns one reference.
QOR_RESULT QORCreateContext(const QORContextConfig& config, QORContext** out);

}  // namespace qor
