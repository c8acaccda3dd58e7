// The render-target pool and the test application's allocator.
#include <gtest/gtest.h>

#include "surface_access.h"

using namespace qor;
using host_test::FullContext;

namespace {

// The default context is fetched at each call that omits it. A failed creation is recorded without
// stopping the test.
QORPtr<QORSurfacePool> MakePool(QOR_MEMORY_TYPE memoryType, QORContext* context = FullContext()) {
    QORPtr<QORSurfacePool> pool;
    EXPECT_EQ(QORCreateRenderTargetSurfacePool(QOR_SURFACE_NV12, 36, 20, memoryType, QOR_MEMORY_DX9_COMPUTE, context,
                                               &pool),
              QOR_OK);
    return pool;
}

qor_size PoolSize(QORSurfacePool* pool) {
    // The count covers surfaces that are handed out as well as idle ones: two acquired and still
    // held give 2.
    QORStandinPoolInfo info{};
    EXPECT_EQ(QORStandinGetPoolInfo(pool, &info), QOR_OK);
    return info.surfaceCount;
}

TEST(SurfacePool, ReusesOnlySurfacesNoOneElseHolds) {
    auto pool = MakePool(QOR_MEMORY_DX9);
    QORStandinPoolInfo info{};
    ASSERT_EQ(QORStandinGetPoolInfo(pool.Get(), &info), QOR_OK);
    EXPECT_EQ(info.format, QOR_SURFACE_NV12);
    EXPECT_EQ(info.width, 36);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.memoryType, QOR_MEMORY_DX9);
    EXPECT_EQ(info.computeMemoryType, QOR_MEMORY_DX9_COMPUTE);

    QORPtr<QORSurface> a, b;
    ASSERT_EQ(pool->AcquireSurface(&a), QOR_OK);
    ASSERT_EQ(pool->AcquireSurface(&b), QOR_OK);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetMemoryType(), QOR_MEMORY_DX9);
    EXPECT_EQ(a->GetFormat(), QOR_SURFACE_NV12);
    EXPECT_EQ(a->GetPlaneByIndex(0)->GetWidth(), 36);
    EXPECT_EQ(PoolSize(pool.Get()), 2u);

    // Kept to compare identity. The pool still has its own reference after the Reset, so the
    // address cannot be reused by a new object.
    QORSurface* released = a.Get();
    a.Reset();
    QORPtr<QORSurface> c;
    ASSERT_EQ(pool->AcquireSurface(&c), QOR_OK);
    EXPECT_EQ(c.Get(), released);
    // Release returns the references left, so this pair reads the count without changing it: 2
    // becomes 3, then 2 again.
    c->Acquire();
    EXPECT_EQ(c->Release(), 2u);  // the caller's and the pool's
    QORPtr<QORSurface> d;
    // Both b and c are held here, so no surface is idle and the pool has to grow from 2 to 3.
    ASSERT_EQ(pool->AcquireSurface(&d), QOR_OK);
    EXPECT_NE(d.Get(), b.Get());
    EXPECT_NE(d.Get(), c.Get());
    EXPECT_EQ(PoolSize(pool.Get()), 3u);
}

TEST(SurfacePool, ASurfaceGivenBackInItsComputeTypeReturnsToThePoolType) {
    auto pool = MakePool(QOR_MEMORY_DX9);
    QORPtr<QORSurface> a;
    ASSERT_EQ(pool->AcquireSurface(&a), QOR_OK);
    // The surface goes back to the pool while still in compute memory; the next acquire must hand
    // out the same object, moved back to the pool's own type.
    ASSERT_EQ(QORQuery<QORSurfaceEx>(a.Get())->Interop(QOR_MEMORY_DX9_COMPUTE), QOR_OK);
    QORSurface* released = a.Get();
    a.Reset();
    ASSERT_EQ(pool->AcquireSurface(&a), QOR_OK);
    EXPECT_EQ(a.Get(), released);
    EXPECT_EQ(a->GetMemoryType(), QOR_MEMORY_DX9);
}

// A host surface of the pool moves to the pool's compute type and back in
// place; one from the context does not.
TEST(SurfacePool, SurfacesMoveToTheComputeTypeInPlace) {
    QORPtr<QORSurfacePool> pool;
    ASSERT_EQ(QORCreateRenderTargetSurfacePool(QOR_SURFACE_BGRA, 16, 8, QOR_MEMORY_SYSTEM, QOR_MEMORY_OPENCL,
                                               FullContext(), &pool),
              QOR_OK);
    QORPtr<QORSurface> s;
    ASSERT_EQ(pool->AcquireSurface(&s), QOR_OK);
    auto ex = QORQuery<QORSurfaceEx>(s.Get());
    // Remembered so that the way back can be shown to reuse the same host memory rather than a new
    // allocation.
    void* host = s->GetPlaneByIndex(0)->GetNative();
    ASSERT_EQ(ex->Interop(QOR_MEMORY_OPENCL), QOR_OK);
    EXPECT_EQ(s->GetMemoryType(), QOR_MEMORY_OPENCL);
    EXPECT_EQ(QORQuery<QORComputePlane>(s->GetPlaneByIndex(0))->GetComputeKind(), QOR_COMPUTE_KIND_BUFFER);
    ASSERT_EQ(ex->Interop(QOR_MEMORY_SYSTEM), QOR_OK);
    EXPECT_EQ(s->GetPlaneByIndex(0)->GetNative(), host);
    // The shared context does have this compute device, yet the pool was created with OpenCL as
    // its compute type, and no other is accepted.
    EXPECT_EQ(ex->Interop(QOR_MEMORY_DX9_COMPUTE), QOR_UNSUPPORTED);
    QORPtr<QORSurface> plain;
    // Same type, format and size as the pooled surface, so the refusal below comes from its not
    // belonging to a pool.
    ASSERT_EQ(FullContext()->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_BGRA, 16, 8, &plain), QOR_OK);
    EXPECT_EQ(QORQuery<QORSurfaceEx>(plain.Get())->Interop(QOR_MEMORY_OPENCL), QOR_UNSUPPORTED);
}

TEST(SurfacePool, AllocationFailuresAndBadArguments) {
    QORPtr<QORContext> bare;
    ASSERT_EQ(QORCreateContext(QORContextConfig{}, &bare), QOR_OK);
    // Creating the pool succeeds without a DX9 device; the missing device shows up at the first
    // acquire.
    auto pool = MakePool(QOR_MEMORY_DX9, bare.Get());
    QORPtr<QORSurface> s;
    EXPECT_EQ(pool->AcquireSurface(&s), QOR_NO_DEVICE);
    EXPECT_FALSE(s);
    EXPECT_EQ(pool->AcquireSurface(nullptr), QOR_INVALID_POINTER);
    QORPtr<QORSurfacePool> none;
    EXPECT_EQ(QORCreateRenderTargetSurfacePool(QOR_SURFACE_NV12, 16, 16, 0, 4, nullptr, &none), QOR_INVALID_POINTER);
    EXPECT_EQ(QORCreateRenderTargetSurfacePool(QOR_SURFACE_NV12, 0, 16, 0, 4, bare.Get(), &none),
              QOR_INVALID_ARGUMENT);
    EXPECT_FALSE(none);
}

TEST(StandinAllocator, ServesFromTheContextOrAnswersItsFailure) {
    QORPtr<QORStandinAllocator> allocator(new QORStandinAllocator(FullContext()));
    QORPtr<QORSurface> s;
    ASSERT_EQ(allocator->AllocSurface(QOR_MEMORY_OPENCL, QOR_SURFACE_BGRA, 12, 7, 0, 0, &s), QOR_OK);
    EXPECT_EQ(s->GetMemoryType(), QOR_MEMORY_OPENCL);
    EXPECT_EQ(s->GetPlaneByIndex(0)->GetHeight(), 7);
    // From here the allocator answers with this result. The out pointer must end up empty although
    // it held the first surface, and the failed call is counted too, giving 2.
    allocator->failResult = QOR_OUT_OF_MEMORY;
    EXPECT_EQ(allocator->AllocSurface(QOR_MEMORY_OPENCL, QOR_SURFACE_BGRA, 12, 7, 0, 0, &s), QOR_OUT_OF_MEMORY);
    EXPECT_FALSE(s);
    EXPECT_EQ(allocator->calls, 2u);
}

}  // namespace
