// Views of a plane buffer. An image view is a sub-buffer of the whole plane
// buffer (origin 0, so it starts at the descriptor and the prelude reads it
// like the plane); every request makes a distinct one. A buffer view is a
// sub-buffer that starts at the first pixel. The device holds each view until
// it is released. A window is such a sub-buffer too, whose record carries
// the window that copies and fills address; views of a window are views of
// the whole plane.
#include "compute/cl_device_impl.h"
#include "compute/compute_trace.h"
#include "compute/plane_layout.h"

namespace qor::detail {

QOR_RESULT ClDeviceImpl::NewSubBuffer(cl_mem base, qor_size origin, qor_size size, ClMem* out) {
    const cl_buffer_region region{origin, size};
    cl_int err = CL_SUCCESS;
    ClMem mem(clCreateSubBuffer(base, CL_MEM_READ_WRITE, CL_BUFFER_CREATE_TYPE_REGION, &region, &err));
    if (ClFailed(err, "clCreateSubBuffer")) return QOR_DEVICE_FAILED;
    *out = std::move(mem);
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CreateImageView(void* image, void** view, qor_uint32 order, qor_uint32 type) {
    if (!view) return QOR_INVALID_POINTER;
    *view = nullptr;
    PlaneTable::Record record{};
    if (!m_planes.FindImage(static_cast<cl_mem>(image), &record)) return QOR_INVALID_ARGUMENT;
    if (ViewTexelBytes(order, type) == 0) return QOR_INVALID_FORMAT;
    ClMem mem;
    const QOR_RESULT r = NewSubBuffer(record.base, 0, PlaneBufferBytes(record.desc, m_headerBytes), &mem);
    if (r != QOR_OK) return r;
    *view = mem.Get();
    m_planes.Add(PlaneTable::Kind::ImageView, std::move(mem), PlaneTable::Whole(record));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::ReleaseImageView(void* view) {
    return m_planes.Remove(PlaneTable::Kind::ImageView, static_cast<cl_mem>(view)) ? QOR_OK : QOR_INVALID_ARGUMENT;
}

QOR_RESULT ClDeviceImpl::CreateBufferView(void* image, void** view) {
    if (!view) return QOR_INVALID_POINTER;
    *view = nullptr;
    PlaneTable::Record record{};
    if (!m_planes.FindImage(static_cast<cl_mem>(image), &record)) return QOR_INVALID_ARGUMENT;
    ClMem mem;
    const QOR_RESULT r = NewSubBuffer(record.base, m_headerBytes,
                                      PlaneBufferBytes(record.desc, m_headerBytes) - m_headerBytes, &mem);
    if (r != QOR_OK) return r;
    *view = mem.Get();
    m_planes.Add(PlaneTable::Kind::BufferView, std::move(mem), PlaneTable::Whole(record));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::ReleaseBufferView(void* view) {
    return m_planes.Remove(PlaneTable::Kind::BufferView, static_cast<cl_mem>(view)) ? QOR_OK : QOR_INVALID_ARGUMENT;
}

QOR_RESULT ClDeviceImpl::CreatePlaneWindow(cl_mem plane, const PlaneWindowRect& window, cl_mem* out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    PlaneTable::Record record{};
    if (!m_planes.FindImage(plane, &record) || window.width == 0 || window.height == 0) return QOR_INVALID_ARGUMENT;
    if (!RangeInside(record.window.width, window.x, window.width) ||
        !RangeInside(record.window.height, window.y, window.height))
        return QOR_OUT_OF_RANGE;
    ClMem mem;
    const QOR_RESULT r = NewSubBuffer(record.base, 0, PlaneBufferBytes(record.desc, m_headerBytes), &mem);
    if (r != QOR_OK) return r;
    const PlaneWindowRect inPlane{record.window.x + window.x, record.window.y + window.y, window.width,
                                  window.height};
    m_planes.Add(PlaneTable::Kind::Window, mem, PlaneTable::Record{record.base, record.desc, inPlane, record.mapped});
    *out = mem.Detach();
    return QOR_OK;
}

}  // namespace qor::detail
