// One plane of a stand-in surface: a width x height window at an origin of
// its memory. The surface's memory type decides how the plane is seen: in a
// compute type through its device handle, else through its host address.
// Converting a surface to another device gives its planes new memory; the
// plane objects stay.
#pragma once

#include <memory>

#include "qor/surface.h"
#include "surface/surface_formats.h"
#include "surface/plane_memory.h"

namespace qor::detail {

class PlaneImpl : public QORInterfaceImpl<QORPlane, QORComputePlane> {
public:
    // shared makes the plane report QOR_COMPUTE_KIND_SHARED in every memory type.
    PlaneImpl(const PlaneLayout& layout, const PlaneWindow& window, std::unique_ptr<PlaneMemory> memory, bool shared,
              bool onDevice);

    void* GetNative() override;
    qor_uint32 GetPixelSize() override { return m_layout.pixelSize; }
    qor_int32 GetOriginX() override { return m_window.originX; }
    qor_int32 GetOriginY() override { return m_window.originY; }
    qor_int32 GetWidth() override { return m_window.width; }
    qor_int32 GetHeight() override { return m_window.height; }
    qor_int32 GetRowPitch() override { return m_memory->Pitch(); }
    qor_int32 GetRowCount() override { return m_memory->Extent().rowsAllocated; }
    QOR_PLANE_TYPE GetType() override { return m_layout.type; }
    // The pitch is the same in host and device memory types.
    qor_int32 GetComputePitch() override { return m_memory->Pitch(); }
    qor_uint32 GetComputeKind() override;

    const PlaneLayout& Layout() const { return m_layout; }
    const PlaneWindow& Window() const { return m_window; }
    const PlaneMemory& Memory() const { return *m_memory; }
    // Seen through the device handle (a compute memory type) or the host address.
    bool OnDevice() const { return m_onDevice; }
    void SetOnDevice(bool onDevice) { m_onDevice = onDevice; }
    // New memory of the same extent on device, holding a copy of the pixels.
    QOR_RESULT CopyToNewMemory(ClDevice* device, std::unique_ptr<PlaneMemory>* out) const;
    void ReplaceMemory(std::unique_ptr<PlaneMemory> memory) { m_memory = std::move(memory); }

private:
    const PlaneLayout m_layout;
    const PlaneWindow m_window;
    std::unique_ptr<PlaneMemory> m_memory;
    const bool m_shared;
    bool m_onDevice;
};

}  // namespace qor::detail
