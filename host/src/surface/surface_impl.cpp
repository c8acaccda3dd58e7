// Surface creation and getters.
#include "surface/surface_impl.h"

namespace qor {

// Creates surfaces and answers interface and plane queries on them. Plain and shared creation both
// end in Make, which checks the request, picks the device for the planes, allocates them one by
// one and hands over the finished surface last. A null context, or one that is not a ContextImpl,
// gives QOR_INVALID_ARGUMENT.
QOR_RESULT QORStandinAllocSurface(QORContext* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                                  qor_int32 width, qor_int32 height, const QORStandinSurfaceOptions& options,
                                  QORSurface** out) {
    auto* impl = dynamic_cast<detail::ContextImpl*>(context);
    if (!impl) return QOR_INVALID_ARGUMENT;
    return detail::SurfaceImpl::Create(impl, memoryType, format, width, height, options, out);
}

namespace detail {

SurfaceImpl::SurfaceImpl(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format)
    : m_context(context), m_memoryType(memoryType), m_format(format) {}

QOR_RESULT SurfaceImpl::Create(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_SURFACE_FORMAT format,
                               qor_int32 width, qor_int32 height, const QORStandinSurfaceOptions& options,
                               QORSurface** out) {
    return Make(context, memoryType, 0, format, width, height, options, out);
}

QOR_RESULT SurfaceImpl::CreateShared(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeType,
                                     QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                                     QORSurface** out) {
    return Make(context, memoryType, computeType, format, width, height, QORStandinSurfaceOptions{}, out);
}

QOR_RESULT SurfaceImpl::Make(ContextImpl* context, QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeType,
                             QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                             const QORStandinSurfaceOptions& options, QORSurface** out) {
    if (!out) return QOR_INVALID_POINTER;
    *out = nullptr;
    qor_uint32 count = 0;
    const PlaneLayout* layouts = FindPlaneLayouts(format, &count);
    if (!layouts) return QOR_INVALID_FORMAT;
    const qor_int32 minSize = MinSurfaceSize(format);
    // With each value at most 16384, the largest row sum below is 3 x 16384 = 49152, far from
    // overflow.
    const auto inRange = [](qor_int32 v, qor_int32 lo) { return v >= lo && v <= kMaxSurfaceSize; };
    if (!inRange(width, minSize) || !inRange(height, minSize) || !inRange(options.originX, 0) ||
        !inRange(options.originY, 0) || !inRange(options.extraRows, 0))
        return QOR_INVALID_ARGUMENT;
    ClDevice* device = nullptr;
    const QOR_RESULT resolved = context->ResolveMemoryType(memoryType, &device);
    if (resolved != QOR_OK) return resolved;
    ClDevice* shared = nullptr;
    // A compute type that does not resolve is no error: the surface is made unshared, on the home
    // device if there is one.
    if (!device && QORIsComputeMemory(computeType) && context->ResolveMemoryType(computeType, &shared) != QOR_OK)
        shared = nullptr;
    if (!device) device = shared ? shared : HomeDevice(context, memoryType);

    // Owns the surface until Detach, so a failed plane releases it with the planes made so far.
    QORPtr<SurfaceImpl> surface(new SurfaceImpl(context, memoryType, format));
    // Follows the memory type, not device: a host type's planes may sit in a device's buffer and
    // still count as host pixels.
    const bool onDevice = QORIsComputeMemory(memoryType);
    for (qor_uint32 i = 0; i < count; ++i) {
        const PlaneLayout& layout = layouts[i];
        const qor_int32 s = layout.subsampling;
        // Halves round down: in NV12 an originX of 5 and a width of 7 give the chroma plane origin
        // 2 and width 3, so its extent is 5 pixels wide.
        const PlaneWindow window{options.originX / s, options.originY / s, width / s, height / s};
        // extraRows is added undivided, even to a subsampled plane.
        const PlaneExtent extent{window.originX + window.width, window.originY + window.height,
                                 window.originY + window.height + options.extraRows, layout.pixelSize, layout.order};
        std::unique_ptr<PlaneMemory> memory;
        const QOR_RESULT r = CreatePlaneMemory(extent, window, device, true, &memory);
        if (r != QOR_OK) return r;
        surface->m_planes.emplace_back(new PlaneImpl(layout, window, std::move(memory), options.shared, onDevice));
    }
    // The pair is recorded only when the planes are on computeType's device; SharesWith reads it
    // to let Interop move between the two.
    if (shared) {
        surface->m_sharedHost = memoryType;
        surface->m_sharedCompute = computeType;
    }
    *out = surface.Detach();
    return QOR_OK;
}

// The interfaces are different bases whose addresses may differ, so the cast must come before the
// pointer becomes untyped.
void* SurfaceImpl::QueryExtra(const QORGuid& id) {
    if (id == QORSurface::IID()) return static_cast<QORSurface*>(this);
    if (id == QORData::IID()) return static_cast<QORData*>(this);
    if (id == QORPropertyStorage::IID()) return static_cast<QORPropertyStorage*>(this);
    return nullptr;
}

// The pointer is borrowed: no reference is added for the caller, and an index past the end gives
// null.
QORPlane* SurfaceImpl::GetPlaneByIndex(qor_uint32 index) {
    return index < m_planes.size() ? m_planes[index].Get() : nullptr;
}

}  // namespace detail
}  // namespace qor
