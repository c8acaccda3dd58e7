// A stand-in surface: planes of one format in one memory type, timing, frame
// type and its own property list.
#pragma once

#include <vector>

#include "context/context_impl.h"
#include "qor/standin.h"
#include "surface/plane_impl.h"
#include "surface/property_list.h"

namespace qor::detail {

class SurfaceImpl : public QORInterfaceImpl<QORSurfaceEx>, public PropertyListImpl {
public:
    // A zero-filled surface; the caller owns one reference. In a compute type
    // its planes live on that type's device; in a host type on the host
    // type's home device (HomeDevice) when there is one, else in host bytes.
    static QOR_RESULT Create(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                             qor_int32 width, qor_int32 height, const QORStandinSurfaceOptions& options,
                             QORSurface** out);
    // The same with planes on computeType's device when it exists: Interop
    // then moves the surface between memoryType and computeType in place.
    static QOR_RESULT CreateShared(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeType,
                                   QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height, QORSurface** out);

    QOR_MEMORY_TYPE GetMemoryType() override { return m_memoryType; }
    qor_int64 GetPts() override { return m_pts; }
    void SetPts(qor_int64 pts) override { m_pts = pts; }
    qor_int64 GetDuration() override { return m_duration; }
    void SetDuration(qor_int64 duration) override { m_duration = duration; }
    QOR_SURFACE_FORMAT GetFormat() override { return m_format; }
    QOR_FRAME_TYPE GetFrameType() override { return m_frameType; }
    void SetFrameType(QOR_FRAME_TYPE type) override { m_frameType = type; }
    qor_uint32 GetPlaneCount() override { return static_cast<qor_uint32>(m_planes.size()); }
    QORPlane* GetPlaneByIndex(qor_uint32 index) override;

    QOR_RESULT Convert(QOR_MEMORY_TYPE t) override;
    QOR_RESULT Interop(QOR_MEMORY_TYPE t) override;
    QOR_RESULT CopySurfaceRegion(QORSurface* dst, qor_int32 srcX, qor_int32 srcY, qor_int32 dstX, qor_int32 dstY,
                                 qor_int32 w, qor_int32 h) override;

protected:
    void* QueryExtra(const QORGuid& id) override;

private:
    SurfaceImpl(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format);
    // computeType: the compute type a shared surface moves to in place, else 0.
    static QOR_RESULT Make(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeType,
                           QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                           const QORStandinSurfaceOptions& options, QORSurface** out);
    // The device whose plane buffers a host type's surfaces use: the graphics
    // type's compute device, else the OpenCL one; null when neither exists.
    static ClDevice* HomeDevice(ContextImpl* context, QOR_MEMORY_TYPE hostType);
    // True when Interop may move the surface from its type to t.
    bool SharesWith(QOR_MEMORY_TYPE t) const;
    // Gives every plane that is not on device a copy there; nothing changes on failure.
    QOR_RESULT CopyPlanesTo(ClDevice* device);
    // Makes the surface live in t: planes on another device than t's get a
    // copy there; leaving a compute type waits for the device's work on them.
    // Nothing changes on failure.
    QOR_RESULT MoveTo(QOR_MEMORY_TYPE t);

    QORPtr<ContextImpl> m_context;
    QOR_MEMORY_TYPE m_memoryType;
    const QOR_SURFACE_FORMAT m_format;
    QOR_FRAME_TYPE m_frameType = QOR_FRAME_PROGRESSIVE;
    qor_int64 m_pts = 0;
    qor_int64 m_duration = 0;
    std::vector<QORPtr<PlaneImpl>> m_planes;
    // The pair of types a shared surface moves between in place (0, 0: none).
    QOR_MEMORY_TYPE m_sharedHost = 0;
    QOR_MEMORY_TYPE m_sharedCompute = 0;
};

}  // namespace qor::detail
