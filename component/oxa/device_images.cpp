/*
 * Creates images over surface planes, recycles them and keeps the views through which compute code
 * reaches them. AllocImage makes a surface of its own or reuses a free image, while
 * AttachSurfacePlane wraps a plane of an existing surface; both build through BuildImage and list
 * the result in m_imagesInUse. ReleaseImage then pools the first kind and destroys the second.
 * Views are made on first request, stored in the image's handle and given back by
 * ReleaseImageInternal. Copies and fills go straight to the compute device with the planes' native
 * handles.
 */
#include <algorithm>
#include <new>

#include "oxa/device_impl.h"
#include "oxa/device_trace.h"
#include "oxa/perf_scope.h"
#include "oxa/pointer_list.h"

namespace oxa {
namespace {

// Only 8-bit unsigned channels have a surface format here, so AllocImage refuses the other types,
// unless a matching image is already in the pool.
qor::QOR_SURFACE_FORMAT SurfaceFormatOf(OxaChannelOrder order, OxaChannelType type) {
    if (type != OxaChannelType::UnsignedInt8) return qor::QOR_SURFACE_UNKNOWN;
    switch (order) {
        case OxaChannelOrder::R: return qor::QOR_SURFACE_R8;
        case OxaChannelOrder::RG: return qor::QOR_SURFACE_R8G8;
        case OxaChannelOrder::BGRA: return qor::QOR_SURFACE_BGRA;
        case OxaChannelOrder::RGBA: return qor::QOR_SURFACE_RGBA;
    }
    return qor::QOR_SURFACE_UNKNOWN;
}

// The channel order an attached plane is seen in; false when it has none.
bool AttachedOrderOf(qor::QOR_PLANE_TYPE planeType, qor::QOR_SURFACE_FORMAT format, OxaChannelOrder* order) {
    switch (planeType) {
        case qor::QOR_PLANE_PACKED32:
            *order = OxaChannelOrder::BGRA;
            // The plane type alone does not settle the channel order, so the surface format
            // decides. The order is already written when this returns false, and callers must use
            // it only on true.
            return format == qor::QOR_SURFACE_BGRA;
        case qor::QOR_PLANE_LUMA:
        case qor::QOR_PLANE_R:
        case 5:  // another 8-bit single-channel plane
            *order = OxaChannelOrder::R;
            return true;
        case qor::QOR_PLANE_RG:
            *order = OxaChannelOrder::RG;
            return true;
    }
    return false;
}

// The enum's number is passed on as the code, so values 1 to 5 must agree with the numbering
// CreateImageView expects. Anything else becomes 0, for example 6.
oxa_uint32 ViewOrderCode(OxaChannelOrder order) {
    const auto v = static_cast<oxa_uint32>(order);
    return v >= 1 && v <= 5 ? v : 0;
}

// Works like ViewOrderCode, but with 6 as the highest code passed through.
oxa_uint32 ViewTypeCode(OxaChannelType type) {
    const auto v = static_cast<oxa_uint32>(type);
    return v >= 1 && v <= 6 ? v : 0;
}

}  // namespace

OxaResult OxaDeviceImpl::AllocImage(const OxaChannelOrder& order, const OxaChannelType& type, const OxaTilingMode&,
                                    const OxaMemoryFlags&, oxa_int width, oxa_int height, OxaImage** out) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::AllocImage));
    if (!out) return OxaResult::InvalidPointer;
    OxaImageImpl* image = nullptr;
    // All four properties must be equal, so a free 1920x1088 image does not serve a request for
    // 1920x1080. The tiling mode and memory flags play no part in the match, and a reused image
    // keeps its old pixels.
    const auto pooled = std::find_if(m_freeImages.begin(), m_freeImages.end(), [&](OxaImageImpl* i) {
        return i->GetChannelOrder() == order && i->GetChannelType() == type && i->GetWidth() == width &&
               i->GetHeight() == height;
    });
    if (pooled != m_freeImages.end()) {
        // A failed join leaves the image in the pool.
        const OxaResult joined = JoinBeforeReuse((*pooled)->ReleasedDuring());
        if (joined != OxaResult::Ok) return joined;
        image = *pooled;
        m_freeImages.erase(pooled);
    } else {
        const qor::QOR_SURFACE_FORMAT format = SurfaceFormatOf(order, type);
        if (format == qor::QOR_SURFACE_UNKNOWN) {
            OXA_DEVICE_ASSERT(L"AllocateResources() - invalid format");
            return OxaResult::Fail;
        }
        // This pointer gives up its reference at the end of the block. The surface lives on
        // through the Acquire in BuildImage, and if BuildImage fails it is released here.
        qor::QORPtr<qor::QORSurface> pQORSurface;
        if (GetContext()->AllocSurface(m_memoryType, format, width, height, &pQORSurface) != qor::QOR_OK ||
            !pQORSurface) {
            OXA_DEVICE_ASSERT(L"GetContext()->AllocSurface( m_memoryType, format, width, height, &pQORSurface) == "
                              L"QOR_OK");
            return OxaResult::Fail;
        }
        // The new surface is used through its plane 0. Passing false for attached is what later
        // sends the image to the pool instead of destroying it.
        const OxaResult built = BuildImage(order, type, pQORSurface.Get(), 0, false, &image);
        if (built != OxaResult::Ok) return built;
    }
    *out = image;
    image->Acquire();
    m_imagesInUse.push_back(image);
    return OxaResult::Ok;
}

// Skips the pool, since the image is tied to this one surface. A missing plane or one with no
// known channel order returns InvalidArgument without a trace, which InitFrame takes as a plane to
// leave out.
OxaResult OxaDeviceImpl::AttachSurfacePlane(qor::QORSurface* surface, oxa_uint32 index, OxaImageImpl** out) {
    if (!surface || !out) return OxaResult::InvalidPointer;
    qor::QORPlane* plane = surface->GetPlaneByIndex(index);
    if (!plane) return OxaResult::InvalidArgument;
    OxaChannelOrder order;
    if (!AttachedOrderOf(plane->GetType(), surface->GetFormat(), &order)) return OxaResult::InvalidArgument;
    OxaImageImpl* image = nullptr;
    const OxaResult built = BuildImage(order, OxaChannelType::UnsignedInt8, surface, index, true, &image);
    if (built != OxaResult::Ok) return built;
    *out = image;
    image->Acquire();
    m_imagesInUse.push_back(image);
    return OxaResult::Ok;
}

// Makes the image and its handle but takes no image reference and adds it to no list; both callers
// do that after success.
OxaResult OxaDeviceImpl::BuildImage(const OxaChannelOrder& order, const OxaChannelType& type,
                                    qor::QORSurface* surface, oxa_uint32 planeIndex, bool attached,
                                    OxaImageImpl** out) {
    qor::QORPlane* plane = surface->GetPlaneByIndex(planeIndex);
    const qor::QORPtr<qor::QORComputePlane> computePlane = qor::QORQuery<qor::QORComputePlane>(plane);
    if (!computePlane) {
        OXA_DEVICE_ASSERT(L"pComputePlane != NULL");
        return OxaResult::Fail;
    }
    auto handle = std::make_unique<OxaImageHandle>();
    handle->pSurface = surface;
    handle->pPlane = plane;
    // The pitch is the one the compute side sees, and the size passed below is pitch times rows,
    // padding included: a pitch of 2048 with 1080 rows gives 2211840, whatever the visible width.
    const oxa_int32 pitch = computePlane->GetComputePitch();
    // The image gets the raw handle while the unique_ptr still owns it, so a failed allocation
    // frees the handle and leaves the surface's reference count untouched.
    auto* image = new (std::nothrow)
        OxaImageImpl(this, order, type, plane->GetWidth(), plane->GetHeight(), pitch, pitch * plane->GetRowCount(),
                     static_cast<oxa_int32>(plane->GetPixelSize()), handle.get(), attached);
    if (!image) {
        OXA_DEVICE_ASSERT(L"AllocImage() - cannot create object");
        return OxaResult::Fail;
    }
    // Keeps the surface, and with it the plane pointer in the handle, alive as long as the handle.
    // ReleaseImageInternal makes the matching Release.
    surface->Acquire();
    handle.release();
    *out = image;
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::ReleaseImage(OxaImage* image) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::ReleaseImage));
    auto* impl = static_cast<OxaImageImpl*>(image);
    // Leaves the in-use list in both cases, before the image is deleted or becomes available to
    // AllocImage.
    EraseFirst(m_imagesInUse, impl);
    if (impl->IsAttached()) {
        // The handle is reached through impl, so it has to be released before impl is deleted.
        ReleaseImageInternal(impl->GetNative());
        delete impl;
    } else {
        // The handle stays with the pooled image, so views already made are found again after
        // reuse. The mark tells AllocImage which side work to join first.
        impl->SetReleasedDuring(UnjoinedSideWork());
        m_freeImages.push_back(impl);
    }
    return OxaResult::Ok;
}

// Takes the handle apart from the outside in: image views, buffer view, surface reference, then
// the handle itself.
OxaResult OxaDeviceImpl::ReleaseImageInternal(OxaImageHandle* handle) {
    // After Terminate the views go back to the compute device of the surface's memory type.
    qor::QORPtr<qor::QORDeviceCompute> compute = m_pQORDeviceCompute;
    if (!compute && handle->pSurface)
        compute = qor::QORQuery<qor::QORDeviceCompute>(
            m_pQORContextEx->GetDeviceCompute(handle->pSurface->GetMemoryType()));
    // GetImageView fills the table from the front without gaps, so the first empty record ends it.
    for (OxaImageView& record : handle->views) {
        if (!record.view) break;
        if (compute) compute->ReleaseImageView(record.view);
        record = OxaImageView{};
    }
    if (handle->pBuffer && compute) compute->ReleaseBufferView(handle->pBuffer);
    // Comes after the views, because they were created on a plane of this surface and this may be
    // its last reference.
    if (handle->pSurface) handle->pSurface->Release();
    delete handle;
    return OxaResult::Ok;
}

// Looks up the view for an order and type and creates it on first use. If R is asked for first and
// RG next with the same type, they take slots 0 and 1, and a second request for R returns the
// pointer in slot 0. The view belongs to the handle, so callers must not release it. Null means
// that no view could be had.
void* OxaDeviceImpl::GetImageView(OxaImageHandle* handle, const OxaChannelOrder& order, const OxaChannelType& type) {
    const auto orderValue = static_cast<oxa_uint32>(order);
    const auto typeValue = static_cast<oxa_uint32>(type);
    oxa_uint32 used = 0;
    // Ends with used at the first empty slot, or at kImageViewCapacity when the table is full.
    for (; used < kImageViewCapacity && handle->views[used].view; ++used) {
        const OxaImageView& record = handle->views[used];
        // Compares the original enum values, not the codes sent to CreateImageView, so two orders
        // that both become code 0 still get separate records.
        if (record.order == orderValue && record.type == typeValue) return record.view;
    }
    // A full table gives null instead of replacing a record, since an earlier caller may still
    // hold that view. Views already stored are returned above even without a compute device.
    if (used == kImageViewCapacity || !m_pQORDeviceCompute) return nullptr;
    void* view = nullptr;
    if (m_pQORDeviceCompute->CreateImageView(handle->pPlane->GetNative(), &view, ViewOrderCode(order),
                                             ViewTypeCode(type)) != qor::QOR_OK ||
        !view)
        return nullptr;
    // Recorded only after success, so a failed creation leaves the slot empty and the next request
    // tries again.
    handle->views[used] = OxaImageView{orderValue, typeValue, view};
    return view;
}

// Each handle has at most one buffer view, made on first use and owned by the handle.
void* OxaDeviceImpl::GetBufferView(OxaImageHandle* handle) {
    if (!handle->pBuffer && m_pQORDeviceCompute &&
        m_pQORDeviceCompute->CreateBufferView(handle->pPlane->GetNative(), &handle->pBuffer) != qor::QOR_OK)
        handle->pBuffer = nullptr;
    return handle->pBuffer;
}

// Copies from plane to plane. Origins and region are passed on without clipping, so the caller
// must keep them inside both planes.
OxaResult OxaDeviceImpl::CopyImage(OxaImageHandle* hDest, const qor_size dstOrigin[3], OxaImageHandle* hSource,
                                   const qor_size srcOrigin[3], const qor_size region[3]) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyImage));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyImage(hDest->pPlane->GetNative(), dstOrigin, hSource->pPlane->GetNative(), srcOrigin,
                                       region) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyImage(hDest->pPlane->GetNative(), dstOrigin, "
                          L"hSource->pPlane->GetNative(), srcOrigin, region) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// The pitch is the caller's and goes through unchanged; the pitch stored with the image is not
// consulted. For a copy that does not block, pDest must stay valid as with CopyBufferToHost.
OxaResult OxaDeviceImpl::CopyImageToHost(void* pDest, OxaImageHandle* hSource, const qor_size origin[3],
                                         const qor_size region[3], qor_size pitch, bool blocking) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyImageToHost));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyImageToHost(pDest, hSource->pPlane->GetNative(), origin, region, pitch, blocking) !=
            qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyImageToHost(pDest, hSource->pPlane->GetNative(), origin, "
                          L"region, pitch, blocking) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// The mirror of CopyImageToHost: origin and region select the part of the destination plane, and
// pSource is passed on as given.
OxaResult OxaDeviceImpl::CopyImageFromHost(OxaImageHandle* hDest, const qor_size origin[3], const void* pSource,
                                           const qor_size region[3], qor_size pitch, bool blocking) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::CopyImageFromHost));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->CopyImageFromHost(hDest->pPlane->GetNative(), origin, pSource, region, pitch,
                                               blocking) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->CopyImageFromHost(hDest->pPlane->GetNative(), origin, pSource, "
                          L"region, pitch, blocking) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// The colour is untyped and no size goes with it, so pColor must already have the layout the
// compute device expects for this plane.
OxaResult OxaDeviceImpl::FillImage(OxaImageHandle* hDest, const qor_size origin[3], const qor_size region[3],
                                   const void* pColor) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::FillImage));
    if (!m_pQORDeviceCompute ||
        m_pQORDeviceCompute->FillImage(hDest->pPlane->GetNative(), origin, region, pColor) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->FillImage(hDest->pPlane->GetNative(), origin, region, pColor) == "
                          L"QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
