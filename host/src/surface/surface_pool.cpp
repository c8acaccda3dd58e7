// The render-target surface pool: surfaces of one format, size and memory
// type, handed out again once only the pool holds them. Over a stand-in
// context they are shared with the compute type: Interop moves them between
// the two in place.
#include <vector>

#include "qor/standin.h"
#include "surface/surface_impl.h"

namespace qor {

namespace {

class SurfacePoolImpl : public QORInterfaceImpl<QORSurfacePool> {
public:
    SurfacePoolImpl(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height, QOR_MEMORY_TYPE memoryType,
                    QOR_MEMORY_TYPE computeMemoryType, QORContext* context)
        : m_format(format), m_width(width), m_height(height), m_memoryType(memoryType),
          m_computeMemoryType(computeMemoryType), m_context(context) {}

    // A surface given back in another memory type (after Interop) returns to the pool's type first.
    QOR_RESULT AcquireSurface(QORSurface** out) override {
        if (!out) return QOR_INVALID_POINTER;
        *out = nullptr;
        QORLock lock(m_lock);
        for (QORPtr<QORSurface>& s : m_surfaces) {
            if (!OnlyPoolHolds(s.Get())) continue;
            if (s->GetMemoryType() != m_memoryType) {
                QORPtr<QORSurfaceEx> ex = QORQuery<QORSurfaceEx>(s.Get());
                const QOR_RESULT r = ex ? ex->Convert(m_memoryType) : QOR_NO_INTERFACE;
                if (r != QOR_OK) return r;
            }
            s->Acquire();
            *out = s.Get();
            return QOR_OK;
        }
        QORPtr<QORSurface> created;
        auto* context = dynamic_cast<detail::ContextImpl*>(m_context.Get());
        const QOR_RESULT r = context ? detail::SurfaceImpl::CreateShared(context, m_memoryType, m_computeMemoryType,
                                                                         m_format, m_width, m_height, &created)
                                     : m_context->AllocSurface(m_memoryType, m_format, m_width, m_height, &created);
        if (r != QOR_OK) return r;
        m_surfaces.push_back(created);
        *out = created.Detach();
        return QOR_OK;
    }

    QORStandinPoolInfo Info() {
        QORLock lock(m_lock);
        return {m_format, m_width, m_height, m_memoryType, m_computeMemoryType, m_surfaces.size()};
    }

private:
    static bool OnlyPoolHolds(QORSurface* s) {
        s->Acquire();
        return s->Release() == 1;
    }

    const QOR_SURFACE_FORMAT m_format;
    const qor_int32 m_width;
    const qor_int32 m_height;
    const QOR_MEMORY_TYPE m_memoryType;
    // The memory type the surfaces' user computes in.
    const QOR_MEMORY_TYPE m_computeMemoryType;
    QORPtr<QORContext> m_context;
    QORCriticalSection m_lock;
    std::vector<QORPtr<QORSurface>> m_surfaces;
};

}  // namespace

QOR_RESULT QORCreateRenderTargetSurfacePool(QOR_SURFACE_FORMAT format, qor_int32 width, qor_int32 height,
                                            QOR_MEMORY_TYPE memoryType, QOR_MEMORY_TYPE computeMemoryType,
                                            QORContext* context, QORSurfacePool** out) {
    if (!out || !context) return QOR_INVALID_POINTER;
    *out = nullptr;
    if (width <= 0 || height <= 0) return QOR_INVALID_ARGUMENT;
    QORPtr<SurfacePoolImpl> pool(
        new SurfacePoolImpl(format, width, height, memoryType, computeMemoryType, context));
    *out = pool.Detach();
    return QOR_OK;
}

QOR_RESULT QORStandinGetPoolInfo(QORSurfacePool* pool, QORStandinPoolInfo* out) {
    auto* impl = dynamic_cast<SurfacePoolImpl*>(pool);
    if (!impl || !out) return QOR_INVALID_POINTER;
    *out = impl->Info();
    return QOR_OK;
}

}  // namespace qor
