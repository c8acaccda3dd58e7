// Internal: the OpenCL compute device and the pitched plane buffers it owns.
// Surfaces keep their planes here, in host memory types too: a plane buffer is
// host-visible and mapped for its life, so the host reads and writes its rows
// in place (after FinishQueue when the device has written them). That holds on
// a device whose memory is the host's, as PoCL's CPU device.
#pragma once

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

#include "qor/compute.h"

namespace qor::detail {

// The descriptor at the head of every plane buffer; the prelude reads it.
// All fields are 32-bit, in this order.
struct PlaneDescriptor {
    qor_uint32 width;          // pixels
    qor_uint32 height;         // rows in use
    qor_uint32 bytesPerPixel;
    qor_uint32 rowBytes;       // width * bytesPerPixel
    qor_uint32 rowsAllocated;
    qor_uint32 pitch;          // bytes between rows: multiple of 64, >= rowBytes rounded up to 4
    qor_uint32 order;          // QOR_CHANNEL_ORDER_* of the plane itself
    qor_uint32 type;           // QOR_CHANNEL_TYPE_* of the plane itself
};

// Shape of a plane to allocate.
struct PlaneShape {
    qor_uint32 width;
    qor_uint32 height;
    qor_uint32 bytesPerPixel;
    qor_uint32 rowsAllocated;  // >= height
    qor_uint32 order;
    qor_uint32 type;
};

// A window of a plane in pixels: the part that copies, fills and host reads
// through a window handle reach.
struct PlaneWindowRect {
    qor_uint32 x;
    qor_uint32 y;
    qor_uint32 width;
    qor_uint32 height;
};

// One OpenCL context and one in-order queue for its commands (a second one only
// maps new plane buffers). Implements QORDeviceCompute.
class ClDevice : public virtual QORDeviceCompute {
public:
    // Opens the first OpenCL device (a GPU if any, else any); null on failure.
    static QOR_RESULT Create(QOR_MEMORY_TYPE memoryType, ClDevice** out);

    virtual cl_context GetClContext() = 0;
    // Bytes before the first pixel of a plane buffer (>= the device's base
    // address alignment, at least 128).
    virtual qor_size GetPlaneHeaderBytes() = 0;

    // A zero-filled plane buffer with its descriptor written, mapped until
    // ReleasePlane; one reference to the cl_mem.
    virtual QOR_RESULT CreatePlane(const PlaneShape& shape, cl_mem* out, PlaneDescriptor* desc) = 0;
    // The same plane holding pixels: all its rows at its pitch (its descriptor's),
    // written in place of the zero fill.
    virtual QOR_RESULT CreatePlaneFrom(const PlaneShape& shape, const void* pixels, cl_mem* out,
                                       PlaneDescriptor* desc) = 0;
    virtual QOR_RESULT CreateBuffer(qor_size size, cl_mem* out) = 0;
    // A handle of a window of a plane this device created: a distinct
    // sub-buffer of the whole plane buffer, so a kernel given it sees the whole
    // plane from its descriptor on, as do its views; copies, fills and host
    // reads through it address the window, (0, 0) at its first pixel. One
    // reference to the cl_mem; QOR_OUT_OF_RANGE when the window leaves the plane.
    virtual QOR_RESULT CreatePlaneWindow(cl_mem plane, const PlaneWindowRect& window, cl_mem* out) = 0;
    // The descriptor of a plane this device created (or of one of its views or windows); false otherwise.
    virtual bool FindPlane(cl_mem plane, PlaneDescriptor* desc) = 0;
    // The host address of row 0 of that plane (the whole plane's, also for a
    // view or window); null for anything else.
    virtual unsigned char* PlaneRows(cl_mem plane) = 0;
    // Takes the owner's reference of a plane or window handle this device
    // made. A plane buffer no one else holds stays mapped for the next plane of
    // its size; any other plane's mapping ends here.
    virtual void ReleasePlane(cl_mem plane) = 0;
};

}  // namespace qor::detail
