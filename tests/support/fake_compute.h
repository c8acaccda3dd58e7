// A host-memory compute stack that counts what the device asks of it: a
// context, its compute device, kernels, buffers, surfaces and planes. Native
// handles are FakeMemory pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qor/context.h"

namespace testing_support {

struct FakeMemory {
    std::vector<std::uint8_t> bytes;
    qor::qor_int32 width = 0;  // images only
    qor::qor_int32 height = 0;
    qor::qor_int32 pixelSize = 1;
    qor::qor_int32 pitch = 0;
};

class FakeKernel : public qor::QORInterfaceImpl<qor::QORComputeKernel> {
public:
    explicit FakeKernel(std::wstring idName) : idName(std::move(idName)) {}
    qor::QOR_RESULT SetArg(qor::qor_uint32 index, qor::qor_size size, const void* data) override;
    qor::QOR_RESULT GetCompileWorkgroupSize(qor::qor_size local[3]) override;
    qor::QOR_RESULT Execute(qor::qor_uint32 dims, const qor::qor_size* offset, const qor::qor_size* global,
                            const qor::qor_size* local) override;
    const wchar_t* GetIdName() override { return idName.c_str(); }

    struct Sent {
        qor::qor_uint32 index;
        std::vector<std::uint8_t> bytes;
    };
    std::wstring idName;
    std::vector<Sent> sent;
    int executions = 0;
    std::function<void()> onExecute;  // runs inside Execute
    qor::QOR_RESULT setArgResult = qor::QOR_OK;
    qor::QOR_RESULT executeResult = qor::QOR_OK;
    qor::qor_size compileSize[3] = {16, 8, 1};
};

class FakeCompute : public qor::QORInterfaceImpl<qor::QORDeviceCompute> {
public:
    qor::QOR_MEMORY_TYPE GetMemoryType() override { return qor::QOR_MEMORY_OPENCL; }
    qor::QOR_RESULT CreateImageView(void* image, void** view, qor::qor_uint32 order, qor::qor_uint32 type) override;
    qor::QOR_RESULT ReleaseImageView(void* view) override;
    qor::QOR_RESULT CreateBufferView(void* image, void** view) override;
    qor::QOR_RESULT ReleaseBufferView(void* view) override;
    qor::QOR_RESULT CopyBuffer(void* dst, qor::qor_size dstOffset, void* src, qor::qor_size srcOffset,
                               qor::qor_size size) override;
    qor::QOR_RESULT CopyBufferToHost(void* dst, void* src, qor::qor_size srcOffset, qor::qor_size size,
                                     bool blocking) override;
    // Its copies complete when they are made.
    qor::QOR_RESULT WaitForCopiesToHost(const void*) override { return qor::QOR_OK; }
    qor::QOR_RESULT CopyBufferFromHost(void* dst, qor::qor_size dstOffset, const void* src, qor::qor_size size,
                                       bool blocking) override;
    qor::QOR_RESULT FillBuffer(void* dst, qor::qor_size dstOffset, qor::qor_size size, const void* pattern,
                               qor::qor_size patternSize) override;
    qor::QOR_RESULT CopyImage(void* dst, const qor::qor_size dstOrigin[3], void* src, const qor::qor_size srcOrigin[3],
                              const qor::qor_size region[3]) override;
    qor::QOR_RESULT CopyImageToHost(void* dst, void* src, const qor::qor_size origin[3],
                                    const qor::qor_size region[3], qor::qor_size pitch, bool blocking) override;
    qor::QOR_RESULT CopyImageFromHost(void* dst, const qor::qor_size origin[3], const void* src,
                                      const qor::qor_size region[3], qor::qor_size pitch, bool blocking) override;
    qor::QOR_RESULT FillImage(void* dst, const qor::qor_size origin[3], const qor::qor_size region[3],
                              const void* color) override;
    qor::QOR_RESULT GetKernel(qor::qor_uint64 kernelId, qor::QORComputeKernel** out) override;
    qor::QOR_RESULT PrepareKernels(const qor::qor_uint64* kernelIds, qor::qor_size count) override {
        prepared.push_back({kernelIds, kernelIds + count});
        preparedAfterGetKernelCalls.push_back(getKernelCalls);
        return qor::QOR_OK;
    }
    qor::QOR_RESULT FlushQueue() override { ++flushes; return qor::QOR_OK; }
    qor::QOR_RESULT FinishQueue() override { ++finishes; return qor::QOR_OK; }
    qor::QOR_RESULT BeginSideWork() override { return failBegins ? qor::QOR_DEVICE_FAILED : qor::QOR_OK; }
    qor::QOR_RESULT EndSideWork() override { return qor::QOR_OK; }
    qor::QOR_RESULT JoinSideWork() override {
        ++joins;
        return failJoins ? qor::QOR_DEVICE_FAILED : qor::QOR_OK;
    }

    // The kernel made for a framework id (the latest one), or null.
    FakeKernel* Kernel(qor::qor_uint64 kernelId) const;

    int getKernelFailures = 0;  // the next GetKernel calls that fail
    bool failCopies = false;    // CopyBuffer and CopyImage fail
    bool failBegins = false;    // BeginSideWork fails
    bool failJoins = false;     // JoinSideWork fails
    int joins = 0;              // JoinSideWork calls
    int bufferUploadFailures = 0;  // the next CopyBufferFromHost calls that fail
    int getKernelCalls = 0;
    std::vector<std::vector<qor::qor_uint64>> prepared;  // the ids of each PrepareKernels
    std::vector<int> preparedAfterGetKernelCalls;       // getKernelCalls at each PrepareKernels
    int liveViews = 0;
    int viewsCreated = 0;
    int flushes = 0;
    int finishes = 0;
    std::vector<qor::qor_size> bufferUploads;  // the size of each CopyBufferFromHost, failed ones too
    std::map<qor::qor_uint64, std::wstring> idNames;  // framework id -> kernel id name

private:
    std::map<qor::qor_uint64, qor::QORPtr<FakeKernel>> m_kernels;
};

// A context whose only compute device is memory type 4 (present unless told otherwise).
class FakeContext : public qor::QORInterfaceImpl<qor::QORContextEx> {
public:
    explicit FakeContext(bool withCompute = true);
    void* GetDX9Device(qor::qor_int32) override { return nullptr; }
    qor::QOR_RESULT InitDX9(void*) override { return qor::QOR_FAIL; }
    void* GetDX11Device(qor::qor_int32) override { return nullptr; }
    qor::QOR_RESULT InitDX11(void*, qor::qor_int32) override { return qor::QOR_FAIL; }
    void* GetOpenGLContext() override { return nullptr; }
    void* GetOpenCLContext() override { return nullptr; }
    qor::QOR_RESULT InitOpenCL(void*) override { return qor::QOR_OK; }
    qor::QOR_RESULT AllocBuffer(qor::QOR_MEMORY_TYPE memoryType, qor::qor_size size, qor::QORBuffer** out) override;
    qor::QOR_RESULT AllocSurface(qor::QOR_MEMORY_TYPE memoryType, qor::QOR_SURFACE_FORMAT format,
                                 qor::qor_int32 width, qor::qor_int32 height, qor::QORSurface** out) override;
    qor::QOR_RESULT InitDX9ComputeDevice() override { return qor::QOR_FAIL; }
    qor::QOR_RESULT InitDX11ComputeDevice() override { return qor::QOR_FAIL; }
    qor::QORInterface* GetDeviceCompute(qor::QOR_MEMORY_TYPE memoryType) override;

    FakeCompute& Compute() { return *m_compute.Get(); }
    qor::qor_int32 pitchAlignment = 64;  // of the surfaces AllocSurface makes
    int bufferAllocations = 0;
    int surfaceAllocations = 0;
    std::vector<qor::QOR_SURFACE_FORMAT> surfaceFormats;

protected:
    void* QueryExtra(const qor::QORGuid& id) override;

private:
    qor::QORPtr<FakeCompute> m_compute;
};

// A surface of the fake context with one plane per (type, width, height, pixel size);
// the caller owns one reference.
struct FakePlaneShape {
    qor::QOR_PLANE_TYPE type;
    qor::qor_int32 width;
    qor::qor_int32 height;
    qor::qor_int32 pixelSize;
    qor::qor_int32 pitchAlignment = 64;
};
qor::QORSurface* MakeFakeSurface(qor::QOR_MEMORY_TYPE memoryType, qor::QOR_SURFACE_FORMAT format,
                                 const std::vector<FakePlaneShape>& planes);

// The bytes behind a native handle.
inline FakeMemory& MemoryOf(void* native) { return *static_cast<FakeMemory*>(native); }

}  // namespace testing_support
