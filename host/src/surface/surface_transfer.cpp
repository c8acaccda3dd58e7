// Moving a surface's pixels: Convert, Interop and CopySurfaceRegion.
//
// Every plane buffer of a device is host memory too (mapped for its life), so
// a surface of a host type (0, 2, 3, 5) keeps its planes on its home device
// when there is one. A move between host types, or between a host type and
// the compute type of the device its planes are on, only changes the tag;
// leaving a compute type first waits for the device's work. A move to another
// device copies every plane there.
#include <algorithm>
#include <memory>
#include <vector>

#include "surface/surface_impl.h"

namespace qor::detail {

namespace {

// The type that shares surfaces with t (a graphics type's compute type and
// back), or t itself.
QOR_MEMORY_TYPE InteropPartner(QOR_MEMORY_TYPE t) {
    switch (t) {
        case QOR_MEMORY_DX9: return QOR_MEMORY_DX9_COMPUTE;
        case QOR_MEMORY_DX9_COMPUTE: return QOR_MEMORY_DX9;
        case QOR_MEMORY_DX11: return QOR_MEMORY_DX11_COMPUTE;
        case QOR_MEMORY_DX11_COMPUTE: return QOR_MEMORY_DX11;
        default: return t;
    }
}

bool Fits(qor_int64 at, qor_int64 size, qor_int64 limit) { return at >= 0 && at + size <= limit; }

}  // namespace

ClDevice* SurfaceImpl::HomeDevice(ContextImpl* context, QOR_MEMORY_TYPE hostType) {
    ClDevice* device = nullptr;
    const QOR_MEMORY_TYPE partner = InteropPartner(hostType);
    if (partner != hostType && context->ResolveMemoryType(partner, &device) == QOR_OK) return device;
    return context->ResolveMemoryType(QOR_MEMORY_OPENCL, &device) == QOR_OK ? device : nullptr;
}

QOR_RESULT SurfaceImpl::CopyPlanesTo(ClDevice* device) {
    const auto elsewhere = [&](const QORPtr<PlaneImpl>& p) { return p->Memory().Device() != device; };
    if (std::none_of(m_planes.begin(), m_planes.end(), elsewhere)) return QOR_OK;
    std::vector<std::unique_ptr<PlaneMemory>> moved(m_planes.size());
    for (qor_size i = 0; i < m_planes.size(); ++i) {
        if (!elsewhere(m_planes[i])) continue;
        const QOR_RESULT r = m_planes[i]->CopyToNewMemory(device, &moved[i]);
        if (r != QOR_OK) return r;
    }
    for (qor_size i = 0; i < m_planes.size(); ++i)
        if (moved[i]) m_planes[i]->ReplaceMemory(std::move(moved[i]));
    return QOR_OK;
}

QOR_RESULT SurfaceImpl::MoveTo(QOR_MEMORY_TYPE t) {
    ClDevice* device = nullptr;
    const QOR_RESULT resolved = m_context->ResolveMemoryType(t, &device);
    if (resolved != QOR_OK) return resolved;
    if (device) {
        const QOR_RESULT r = CopyPlanesTo(device);
        if (r != QOR_OK) return r;
    } else if (QORIsComputeMemory(m_memoryType)) {
        for (const QORPtr<PlaneImpl>& p : m_planes) {
            const QOR_RESULT r = p->Memory().FinishDeviceWork();
            if (r != QOR_OK) return r;
        }
    }
    for (const QORPtr<PlaneImpl>& p : m_planes) p->SetOnDevice(device != nullptr);
    m_memoryType = t;
    return QOR_OK;
}

QOR_RESULT SurfaceImpl::Convert(QOR_MEMORY_TYPE t) { return t == m_memoryType ? QOR_OK : MoveTo(t); }

// A graphics type and its compute type share surfaces, and so do the two
// types a shared surface was made for.
bool SurfaceImpl::SharesWith(QOR_MEMORY_TYPE t) const {
    if (InteropPartner(m_memoryType) == t) return true;
    return m_sharedCompute != 0 && ((m_memoryType == m_sharedHost && t == m_sharedCompute) ||
                                    (m_memoryType == m_sharedCompute && t == m_sharedHost));
}

// Sharing needs the compute device to exist.
QOR_RESULT SurfaceImpl::Interop(QOR_MEMORY_TYPE t) {
    if (t == m_memoryType) return QOR_OK;
    if (!SharesWith(t)) return QOR_UNSUPPORTED;
    const QOR_MEMORY_TYPE compute = QORIsComputeMemory(t) ? t : m_memoryType;
    if (!m_context->GetDeviceCompute(compute)) return QOR_UNSUPPORTED;
    return MoveTo(t);
}

// The rectangle is in pixels of plane 0 and must lie inside both surfaces.
// A subsampled plane copies the rectangle with origins halved (rounded down)
// and the smaller of the two sides' halved extents: a chroma sample goes
// with the odd luma column and row of the pair it covers.
QOR_RESULT SurfaceImpl::CopySurfaceRegion(QORSurface* dst, qor_int32 srcX, qor_int32 srcY, qor_int32 dstX,
                                          qor_int32 dstY, qor_int32 w, qor_int32 h) {
    if (!dst) return QOR_INVALID_POINTER;
    auto* target = dynamic_cast<SurfaceImpl*>(dst);
    if (!target) return QOR_INVALID_ARGUMENT;
    if (target->m_format != m_format) return QOR_INVALID_FORMAT;
    const PlaneWindow& from = m_planes[0]->Window();
    const PlaneWindow& to = target->m_planes[0]->Window();
    if (w < 0 || h < 0 || !Fits(srcX, w, from.width) || !Fits(srcY, h, from.height) || !Fits(dstX, w, to.width) ||
        !Fits(dstY, h, to.height))
        return QOR_OUT_OF_RANGE;
    for (qor_size i = 0; i < m_planes.size(); ++i) {
        const PlaneImpl& s = *m_planes[i].Get();
        const PlaneImpl& d = *target->m_planes[i].Get();
        const bool onDevice = s.OnDevice() && d.OnDevice() && s.Memory().Device() == d.Memory().Device();
        const qor_int32 k = s.Layout().subsampling;
        const qor_int32 pw = std::min((srcX + w) / k - srcX / k, (dstX + w) / k - dstX / k);
        const qor_int32 ph = std::min((srcY + h) / k - srcY / k, (dstY + h) / k - dstY / k);
        const QOR_RESULT r =
            CopyPlaneRect(s.Memory(), s.Window().originX + srcX / k, s.Window().originY + srcY / k, d.Memory(),
                          d.Window().originX + dstX / k, d.Window().originY + dstY / k, pw, ph, onDevice);
        if (r != QOR_OK) return r;
    }
    return QOR_OK;
}

}  // namespace qor::detail
