// Data objects of the framework: buffers, surfaces, planes and their pools.
#pragma once

#include "qor/interface.h"
#include "qor/property.h"

namespace qor {

// Anything that lives in a memory type and carries timing.
class QORData : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x6E0B93A1, 0x2D47, 0x4C88, {0x81, 0x5F, 0xA2, 0x3C, 0x90, 0x4E, 0x17, 0xB6}};
        return id;
    }
    virtual QOR_MEMORY_TYPE GetMemoryType() = 0;
    virtual qor_int64 GetPts() = 0;
    virtual void SetPts(qor_int64 pts) = 0;
    virtual qor_int64 GetDuration() = 0;
    virtual void SetDuration(qor_int64 duration) = 0;
};

// A flat block of bytes. In a compute memory type its native handle is a cl_mem,
// otherwise a host pointer.
class QORBuffer : public virtual QORData {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x0C7E51D2, 0x94AB, 0x4E13, {0xB7, 0x60, 0x2F, 0x8D, 0x41, 0xC9, 0x3A, 0x5E}};
        return id;
    }
    virtual void* GetNative() = 0;
    virtual qor_size GetSize() = 0;
};

// One plane of a surface. Getters of a surface's planes carry no reference.
class QORPlane : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x3A9F0E67, 0x5B12, 0x4D2C, {0x8E, 0x44, 0x71, 0x0A, 0xC5, 0x29, 0xEB, 0x93}};
        return id;
    }
    // cl_mem of the pitched plane buffer in a compute memory type; the first
    // pixel's host address otherwise.
    virtual void* GetNative() = 0;
    virtual qor_uint32 GetPixelSize() = 0;  // bytes per pixel
    virtual qor_int32 GetOriginX() = 0;
    virtual qor_int32 GetOriginY() = 0;
    virtual qor_int32 GetWidth() = 0;   // pixels
    virtual qor_int32 GetHeight() = 0;  // rows
    virtual qor_int32 GetRowPitch() = 0;  // bytes between rows in the plane's memory
    virtual qor_int32 GetRowCount() = 0;  // rows allocated
    virtual QOR_PLANE_TYPE GetType() = 0;
};

// A plane as seen by the compute device.
class QORComputePlane : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0xD4183B5C, 0x6F0A, 0x47E9, {0x93, 0x2B, 0xC0, 0x7D, 0x5E, 0x81, 0x46, 0x1F}};
        return id;
    }
    virtual qor_int32 GetComputePitch() = 0;
    virtual qor_uint32 GetComputeKind() = 0;
};

class QORSurface : public virtual QORData {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x8F25C0A3, 0x1E6D, 0x4A97, {0xBC, 0x08, 0x5A, 0x3E, 0xD2, 0x71, 0x94, 0x0C}};
        return id;
    }
    virtual QOR_SURFACE_FORMAT GetFormat() = 0;
    virtual QOR_FRAME_TYPE GetFrameType() = 0;
    virtual void SetFrameType(QOR_FRAME_TYPE type) = 0;
    virtual qor_uint32 GetPlaneCount() = 0;
    virtual QORPlane* GetPlaneByIndex(qor_uint32 index) = 0;  // null past the last plane
};

// The surface operations that move its pixels between memory types.
class QORSurfaceEx : public virtual QORSurface, public virtual QORPropertyStorage {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0xB71E6D08, 0x3C59, 0x4F21, {0xA6, 0x9D, 0x0E, 0x84, 0x2B, 0xF7, 0x53, 0x6A}};
        return id;
    }
    // Moves the surface's pixels into memory type t; the surface itself then
    // lives in t. Planes keep their objects; their native handles change.
    // Into a host type it waits for the device's work on the surface.
    virtual QOR_RESULT Convert(QOR_MEMORY_TYPE t) = 0;
    // Makes the surface usable in memory type t without moving it. Succeeds
    // only between a graphics type and its compute type (2 <-> 101,
    // 3 <-> 102), between a pool's memory type and its compute memory type
    // for the pool's surfaces, and to its own type; after it, GetMemoryType
    // answers t. Back in a host type the host sees the device's work.
    virtual QOR_RESULT Interop(QOR_MEMORY_TYPE t) = 0;
    // Copies a w x h pixel rectangle into dst (same format, any memory type).
    virtual QOR_RESULT CopySurfaceRegion(QORSurface* dst, qor_int32 srcX, qor_int32 srcY, qor_int32 dstX,
                                         qor_int32 dstY, qor_int32 w, qor_int32 h) = 0;
};

// The application's allocator of output surfaces.
class QORDataAllocatorCB : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x2E6A1F95, 0x0B34, 0x4C7D, {0x98, 0x1A, 0xE5, 0x40, 0x6C, 0x23, 0xBD, 0x71}};
        return id;
    }
    virtual QOR_RESULT AllocSurface(QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format, qor_int32 width,
                                    qor_int32 height, qor_uint32 flags, qor_uint32 reserved, QORSurface** out) = 0;
};

// Render-target surfaces of one format and size, reused once released. They
// are made for the compute memory type too: Interop moves them there and back
// without a copy.
class QORSurfacePool : public virtual QORInterface {
public:
    static const QORGuid& IID() {
        static const QORGuid id{0x7C03B2E8, 0x4A91, 0x4E56, {0x85, 0xD7, 0x19, 0x6F, 0x3B, 0xA0, 0xC4, 0x2D}};
        return id;
    }
    // A surface no one else holds, or a new one; the caller owns one reference.
    virtual QOR_RESULT AcquireSurface(QORSurface** out) = 0;
};

class QORContext;
QOR_RESULT QORCreateRenderTargetSurfacePool(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                                            QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeMemoryType,
                                            QORContext* context, QORSurfacePool** out);

}  // namespace qor
