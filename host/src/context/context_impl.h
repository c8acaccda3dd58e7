// The stand-in framework context.
//
// Graphics devices (Direct3D 9, Direct3D 11 with or without 11.1, OpenGL) are
// tokens: a present device answers a non-null opaque handle once it is
// initialised (or from the start when its *Ready flag is set). Their memory
// types are host memory tagged with the type.
//
// Compute memory types each have their own OpenCL device: 4 is made by
// InitOpenCL, 101 and 102 by InitDX9ComputeDevice and InitDX11ComputeDevice,
// which need the matching graphics device (102 the 11.1 one) initialised.
//
// An Init call on an absent device answers the configured result when that
// is a failure, else QOR_NO_DEVICE. On a present device a configured failure
// is answered and nothing changes. Initialising a graphics device or OpenCL
// again answers QOR_OK; a compute interop device again QOR_ALREADY_INITIALIZED.
#pragma once

#include <mutex>

#include "compute/cl_device.h"
#include "qor/context.h"

namespace qor::detail {

class ContextImpl : public QORInterfaceImpl<QORContextEx> {
public:
    explicit ContextImpl(const QORContextConfig& config);
    // Opens the OpenCL device when the config says it is ready.
    QOR_RESULT Start();

    void* GetDX9Device(qor_int32 version) override;
    QOR_RESULT InitDX9(void* device) override;
    void* GetDX11Device(qor_int32 version) override;
    QOR_RESULT InitDX11(void* device, qor_int32 version) override;
    void* GetOpenGLContext() override;
    void* GetOpenCLContext() override;
    QOR_RESULT InitOpenCL(void* context) override;
    QOR_RESULT AllocBuffer(QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out) override;
    QOR_RESULT AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                            qor_int32 height, QORSurface** out) override;

    QOR_RESULT InitDX9ComputeDevice() override;
    QOR_RESULT InitDX11ComputeDevice() override;
    QORInterface* GetDeviceCompute(QOR_MEMORY_TYPE memoryType) override;

    // QOR_OK when memory of that type can be made now; *device is the type's
    // compute device (no reference), null for host memory types. An unknown
    // type gives QOR_INVALID_ARGUMENT, a type whose device is missing or not
    // initialised QOR_NO_DEVICE.
    QOR_RESULT ResolveMemoryType(QOR_MEMORY_TYPE memoryType, ClDevice** device);

protected:
    void* QueryExtra(const QORGuid& id) override;

private:
    QOR_RESULT AbsentDevice(QOR_RESULT configured) const;
    QOR_RESULT InitComputeDevice(bool graphicsReady, QOR_RESULT configured, QOR_MEMORY_TYPE memoryType,
                                 QORPtr<ClDevice>& slot);
    QORPtr<ClDevice>* ComputeSlot(QOR_MEMORY_TYPE memoryType);
    bool HasDX11_1() const { return m_config.hasDX11 && m_config.hasDX11_1; }

    const QORContextConfig m_config;
    std::recursive_mutex m_mutex;
    bool m_dx9Ready;
    bool m_dx11Ready;
    // Distinct addresses that stand for the graphics devices.
    char m_dx9Token = 0;
    char m_dx11Token = 0;
    char m_dx11_1Token = 0;
    char m_openGLToken = 0;
    QORPtr<ClDevice> m_openCL;
    QORPtr<ClDevice> m_dx9Compute;
    QORPtr<ClDevice> m_dx11Compute;
};

}  // namespace qor::detail
