/*
 * Carries out buffer and image copies and fills on byte vectors in host memory, so their effect is
 * complete when the call returns. FakeContext hands out buffers and surfaces whose native pointer
 * is a FakeMemory; FakeCompute gets those pointers back as void*, converts them with MemoryOf,
 * checks the range and then moves the bytes. Kernels compute nothing: they record arguments and
 * executions, and a test supplies an effect through onExecute. Objects returned through an out
 * pointer carry one reference for the caller. Tests steer failures and read counts through public
 * members.
 */
#include "support/fake_compute.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testing_support {

using namespace qor;

namespace {

class FakeBuffer : public QORInterfaceImpl<QORBuffer> {
public:
    // Width and height stay 0 for a buffer, so an image call with a non-empty region on its handle
    // fails RectInside.
    FakeBuffer(QOR_MEMORY_TYPE memoryType, qor_size size) : m_memoryType(memoryType) { m_mem.bytes.resize(size); }
    QOR_MEMORY_TYPE GetMemoryType() override { return m_memoryType; }
    qor_int64 GetPts() override { return 0; }
    void SetPts(qor_int64) override {}
    qor_int64 GetDuration() override { return 0; }
    void SetDuration(qor_int64) override {}
    // The handle points into this object, so it is valid only as long as the buffer lives.
    void* GetNative() override { return &m_mem; }
    qor_size GetSize() override { return m_mem.bytes.size(); }

private:
    QOR_MEMORY_TYPE m_memoryType;
    FakeMemory m_mem;
};

class FakePlane : public QORInterfaceImpl<QORPlane, QORComputePlane> {
public:
    explicit FakePlane(const FakePlaneShape& shape) : m_type(shape.type) {
        m_mem.width = shape.width;
        m_mem.height = shape.height;
        m_mem.pixelSize = shape.pixelSize;
        const qor_int32 a = shape.pitchAlignment;
        // Rounds the row length up to a multiple of the alignment, which must not be 0. With width
        // 100, pixel size 2 and alignment 64: (200 + 63) / 64 = 4, so the pitch is 256. A row of
        // exactly 64 bytes stays at 64.
        m_mem.pitch = (shape.width * shape.pixelSize + a - 1) / a * a;
        // The last row has its padding too, so pitch * height bytes can be read or written.
        m_mem.bytes.resize(static_cast<qor_size>(m_mem.pitch) * static_cast<qor_size>(shape.height));
    }
    void* GetNative() override { return &m_mem; }
    qor_uint32 GetPixelSize() override { return static_cast<qor_uint32>(m_mem.pixelSize); }
    qor_int32 GetOriginX() override { return 0; }
    qor_int32 GetOriginY() override { return 0; }
    qor_int32 GetWidth() override { return m_mem.width; }
    qor_int32 GetHeight() override { return m_mem.height; }
    qor_int32 GetRowPitch() override { return m_mem.pitch; }
    qor_int32 GetRowCount() override { return m_mem.height; }
    QOR_PLANE_TYPE GetType() override { return m_type; }
    qor_int32 GetComputePitch() override { return m_mem.pitch; }
    qor_uint32 GetComputeKind() override { return QOR_COMPUTE_KIND_BUFFER; }

private:
    QOR_PLANE_TYPE m_type;
    FakeMemory m_mem;
};

class FakeSurface : public QORInterfaceImpl<QORSurface> {
public:
    FakeSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, const std::vector<FakePlaneShape>& planes)
        : m_memoryType(memoryType), m_format(format) {
        for (const FakePlaneShape& shape : planes) m_planes.emplace_back(new FakePlane(shape));
    }
    QOR_MEMORY_TYPE GetMemoryType() override { return m_memoryType; }
    qor_int64 GetPts() override { return 0; }
    void SetPts(qor_int64) override {}
    qor_int64 GetDuration() override { return 0; }
    void SetDuration(qor_int64) override {}
    QOR_SURFACE_FORMAT GetFormat() override { return m_format; }
    QOR_FRAME_TYPE GetFrameType() override { return QOR_FRAME_PROGRESSIVE; }
    void SetFrameType(QOR_FRAME_TYPE) override {}
    qor_uint32 GetPlaneCount() override { return static_cast<qor_uint32>(m_planes.size()); }
    // The plane is lent without an added reference; the surface keeps it alive. An index past the
    // end gives null.
    QORPlane* GetPlaneByIndex(qor_uint32 index) override {
        return index < m_planes.size() ? m_planes[index].Get() : nullptr;
    }

private:
    QOR_MEMORY_TYPE m_memoryType;
    QOR_SURFACE_FORMAT m_format;
    std::vector<QORPtr<FakePlane>> m_planes;
};

// Subtracts instead of adding so that a huge size cannot wrap. With offset 8 and limit 16, the
// largest qor_size would make offset + size 7, but here it is compared with 8 and refused. An
// empty range at the very end passes.
bool RangeInside(qor_size offset, qor_size size, qor_size limit) { return offset <= limit && size <= limit - offset; }

// Origin and region count pixels and rows, not bytes, so the padding at the end of a row is
// outside. The third entry is not looked at.
bool RectInside(const FakeMemory& m, const qor_size origin[3], const qor_size region[3]) {
    return RangeInside(origin[0], region[0], static_cast<qor_size>(m.width)) &&
           RangeInside(origin[1], region[1], static_cast<qor_size>(m.height));
}

// x is in pixels and y in rows: with pitch 256 and pixel size 2, (3, 1) is byte 256 + 6 = 262.
std::uint8_t* At(FakeMemory& m, qor_size x, qor_size y) {
    return m.bytes.data() + y * static_cast<qor_size>(m.pitch) + x * static_cast<qor_size>(m.pixelSize);
}

}  // namespace

QOR_RESULT FakeKernel::SetArg(qor_uint32 index, qor_size size, const void* data) {
    if (setArgResult != QOR_OK) return setArgResult;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, so the caller may reuse its storage. Setting an index again adds an entry
    // instead of replacing the old one, which lets a test see repeated sets in order. A call
    // refused by setArgResult leaves no entry.
    sent.push_back(Sent{index, std::vector<std::uint8_t>(p, p + size)});
    return QOR_OK;
}

QOR_RESULT FakeKernel::GetCompileWorkgroupSize(qor_size local[3]) {
    std::copy(compileSize, compileSize + 3, local);
    return QOR_OK;
}

QOR_RESULT FakeKernel::Execute(qor_uint32, const qor_size*, const qor_size*, const qor_size*) {
    // Counted before the callback, which therefore sees its own launch in the count. The callback
    // also runs when executeResult is a failure.
    ++executions;
    if (onExecute) onExecute();
    return executeResult;
}

// The view is a separate heap object with no link to the image. It exists so that creations and
// releases can be balanced through liveViews; a null image is refused before either counter or the
// out pointer changes.
QOR_RESULT FakeCompute::CreateImageView(void* image, void** view, qor_uint32, qor_uint32) {
    if (!image) return QOR_INVALID_POINTER;
    *view = new int(0);
    ++liveViews;
    ++viewsCreated;
    return QOR_OK;
}

QOR_RESULT FakeCompute::ReleaseImageView(void* view) {
    delete static_cast<int*>(view);
    --liveViews;
    return QOR_OK;
}

// Buffer views share the image views' counters, so liveViews covers both kinds.
QOR_RESULT FakeCompute::CreateBufferView(void* image, void** view) { return CreateImageView(image, view, 0, 0); }
QOR_RESULT FakeCompute::ReleaseBufferView(void* view) { return ReleaseImageView(view); }

QOR_RESULT FakeCompute::CopyBuffer(void* dst, qor_size dstOffset, void* src, qor_size srcOffset, qor_size size) {
    if (failCopies) return QOR_FAIL;
    FakeMemory& d = MemoryOf(dst);
    FakeMemory& s = MemoryOf(src);
    // Both ranges are checked before the first byte moves, so a refused copy leaves the
    // destination as it was.
    if (!RangeInside(dstOffset, size, d.bytes.size()) || !RangeInside(srcOffset, size, s.bytes.size()))
        return QOR_OUT_OF_RANGE;
    // memmove, because both handles may name the same buffer with overlapping ranges.
    std::memmove(d.bytes.data() + dstOffset, s.bytes.data() + srcOffset, size);
    return QOR_OK;
}

QOR_RESULT FakeCompute::CopyBufferToHost(void* dst, void* src, qor_size srcOffset, qor_size size, bool) {
    FakeMemory& s = MemoryOf(src);
    if (!RangeInside(srcOffset, size, s.bytes.size())) return QOR_OUT_OF_RANGE;
    // memcpy must not get a null pointer even for zero bytes, and an empty vector's data() may be
    // null.
    if (size) std::memcpy(dst, s.bytes.data() + srcOffset, size);
    return QOR_OK;
}

QOR_RESULT FakeCompute::CopyBufferFromHost(void* dst, qor_size dstOffset, const void* src, qor_size size, bool) {
    // Recorded before any check, so an upload refused for its range is listed as well.
    bufferUploads.push_back(size);
    if (bufferUploadFailures > 0) {
        --bufferUploadFailures;
        return QOR_FAIL;
    }
    FakeMemory& d = MemoryOf(dst);
    if (!RangeInside(dstOffset, size, d.bytes.size())) return QOR_OUT_OF_RANGE;
    if (size) std::memcpy(d.bytes.data() + dstOffset, src, size);
    return QOR_OK;
}

QOR_RESULT FakeCompute::FillBuffer(void* dst, qor_size dstOffset, qor_size size, const void* pattern,
                                   qor_size patternSize) {
    FakeMemory& d = MemoryOf(dst);
    // The zero test must come before the remainder, which would otherwise divide by zero. The size
    // must be a whole number of patterns: 10 bytes with a 4-byte pattern is refused.
    if (!RangeInside(dstOffset, size, d.bytes.size()) || patternSize == 0 || size % patternSize) return QOR_OUT_OF_RANGE;
    // The pattern starts at dstOffset, not at the start of the buffer.
    for (qor_size i = 0; i < size; ++i) d.bytes[dstOffset + i] = static_cast<const std::uint8_t*>(pattern)[i % patternSize];
    return QOR_OK;
}

QOR_RESULT FakeCompute::CopyImage(void* dst, const qor_size dstOrigin[3], void* src, const qor_size srcOrigin[3],
                                  const qor_size region[3]) {
    if (failCopies) return QOR_FAIL;
    FakeMemory& d = MemoryOf(dst);
    FakeMemory& s = MemoryOf(src);
    if (!RectInside(d, dstOrigin, region) || !RectInside(s, srcOrigin, region)) return QOR_OUT_OF_RANGE;
    // Goes row by row because the two pitches can differ. The row length comes from the source's
    // pixel size, so both images need the same one.
    for (qor_size y = 0; y < region[1]; ++y)
        std::memmove(At(d, dstOrigin[0], dstOrigin[1] + y), At(s, srcOrigin[0], srcOrigin[1] + y),
                     region[0] * static_cast<qor_size>(s.pixelSize));
    return QOR_OK;
}

QOR_RESULT FakeCompute::CopyImageToHost(void* dst, void* src, const qor_size origin[3], const qor_size region[3],
                                        qor_size pitch, bool) {
    FakeMemory& s = MemoryOf(src);
    if (!RectInside(s, origin, region)) return QOR_OUT_OF_RANGE;
    // pitch is the host side's row step in bytes and is independent of the image's own. Copying 3
    // one-byte pixels by 2 rows with pitch 16 writes at 0 and 16 and leaves bytes 3 to 15 alone.
    for (qor_size y = 0; y < region[1]; ++y)
        std::memcpy(static_cast<std::uint8_t*>(dst) + y * pitch, At(s, origin[0], origin[1] + y),
                    region[0] * static_cast<qor_size>(s.pixelSize));
    return QOR_OK;
}

QOR_RESULT FakeCompute::CopyImageFromHost(void* dst, const qor_size origin[3], const void* src,
                                          const qor_size region[3], qor_size pitch, bool) {
    FakeMemory& d = MemoryOf(dst);
    if (!RectInside(d, origin, region)) return QOR_OUT_OF_RANGE;
    for (qor_size y = 0; y < region[1]; ++y)
        std::memcpy(At(d, origin[0], origin[1] + y), static_cast<const std::uint8_t*>(src) + y * pitch,
                    region[0] * static_cast<qor_size>(d.pixelSize));
    return QOR_OK;
}

QOR_RESULT FakeCompute::FillImage(void* dst, const qor_size origin[3], const qor_size region[3], const void* color) {
    FakeMemory& d = MemoryOf(dst);
    if (!RectInside(d, origin, region)) return QOR_OUT_OF_RANGE;
    // The colour holds one float per byte of a pixel, on a scale of 0 to 255 and not 0 to 1. Each
    // is rounded and then clamped: 127.6 gives 128, 300 gives 255 and -3 gives 0.
    const auto* c = static_cast<const float*>(color);
    for (qor_size y = 0; y < region[1]; ++y)
        for (qor_size x = 0; x < region[0]; ++x)
            for (qor_int32 ch = 0; ch < d.pixelSize; ++ch)
                At(d, origin[0] + x, origin[1] + y)[ch] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(c[ch]), 0L, 255L));
    return QOR_OK;
}

QOR_RESULT FakeCompute::GetKernel(qor_uint64 kernelId, QORComputeKernel** out) {
    ++getKernelCalls;
    if (getKernelFailures > 0) {
        --getKernelFailures;
        return QOR_FAIL;
    }
    const auto named = idNames.find(kernelId);
    // An id without an entry in idNames gets a name made from its number, such as Kernel7 for 7.
    auto* kernel = new FakeKernel(named != idNames.end() ? named->second : L"Kernel" + std::to_wstring(kernelId));
    // The map's own reference keeps the kernel readable for the test after the device lets go.
    // Asking for the same id again replaces the entry, so a pointer taken earlier from Kernel()
    // may no longer be valid.
    m_kernels[kernelId] = QORPtr<FakeKernel>(kernel);
    kernel->Acquire();
    *out = kernel;
    return QOR_OK;
}

FakeKernel* FakeCompute::Kernel(qor_uint64 kernelId) const {
    const auto it = m_kernels.find(kernelId);
    return it != m_kernels.end() ? it->second.Get() : nullptr;
}

FakeContext::FakeContext(bool withCompute) {
    if (withCompute) m_compute = QORPtr<FakeCompute>(new FakeCompute);
}

void* FakeContext::QueryExtra(const QORGuid& id) {
    // The result travels as void*, so it must be cast to exactly the interface that was asked for.
    return id == QORContext::IID() ? static_cast<QORContext*>(this) : nullptr;
}

QOR_RESULT FakeContext::AllocBuffer(QOR_MEMORY_TYPE memoryType, qor_size size, QORBuffer** out) {
    ++bufferAllocations;
    auto* buffer = new FakeBuffer(memoryType, size);
    buffer->Acquire();
    *out = buffer;
    return QOR_OK;
}

QOR_RESULT FakeContext::AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                                     qor_int32 height, QORSurface** out) {
    ++surfaceAllocations;
    surfaceFormats.push_back(format);
    // Each surface gets a single plane. Formats not named below fall back to one byte per pixel.
    qor_int32 pixelSize = 1;
    QOR_PLANE_TYPE type = QOR_PLANE_R;
    if (format == QOR_SURFACE_R8G8) {
        pixelSize = 2;
        type = QOR_PLANE_RG;
    } else if (format == QOR_SURFACE_BGRA || format == QOR_SURFACE_RGBA) {
        pixelSize = 4;
        type = QOR_PLANE_PACKED32;
    }
    *out = MakeFakeSurface(memoryType, format, {{type, width, height, pixelSize, pitchAlignment}});
    return QOR_OK;
}

QORInterface* FakeContext::GetDeviceCompute(QOR_MEMORY_TYPE memoryType) {
    // Null for other memory types and for a context made without compute. The pointer is lent
    // without an added reference.
    return memoryType == QOR_MEMORY_OPENCL && m_compute ? static_cast<QORInterface*>(m_compute.Get()) : nullptr;
}

QORSurface* MakeFakeSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                            const std::vector<FakePlaneShape>& planes) {
    auto* surface = new FakeSurface(memoryType, format, planes);
    // This is the caller's reference; without it nothing would own the new surface.
    surface->Acquire();
    return surface;
}

}  // namespace testing_support
