// Device Init, Terminate, queues, counters and the pool report.
#include <vector>

#include "oxa/perf_scope.h"
#include "qor/runtime.h"
#include "support/fake_device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::FakeContext;
using testing_support::FakeDeviceTest;
using testing_support::TraceCapture;

namespace {

TEST(DeviceInit, WithoutComputeDeviceFailsSilently) {
    // The false argument gives a context without a compute device.
    qor::QORPtr<FakeContext> context(new FakeContext(false));
    OxaDeviceImpl device(context.Get());
    TraceCapture traces;
    EXPECT_EQ(device.Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr), OxaResult::Fail);
    // The memory type is stored even though Init failed. Terminate still succeeds on such a device
    // and sets the type back to 0.
    EXPECT_EQ(device.GetMemoryType(), qor::QOR_MEMORY_OPENCL);
    EXPECT_EQ(device.Terminate(), OxaResult::Ok);
    EXPECT_EQ(device.GetMemoryType(), 0u);
    EXPECT_TRUE(traces.Records().empty());
}

using DeviceLifecycle = FakeDeviceTest;

TEST_F(DeviceLifecycle, InitRegistersTheTwentyCountersInOrder) {
    // A fresh group numbers its counters from 1 in registration order.
    for (oxa_uint32 i = 0; i < static_cast<oxa_uint32>(DeviceCounter::Count); ++i) {
        qor::qor_uint64 id = 0;
        // The device has registered these names already, and registering a known name returns its
        // existing id. A counter registered out of order would therefore show a number other than
        // i + 1.
        counters->RegisterCounter(DeviceCounterName(static_cast<DeviceCounter>(i)), &id);
        EXPECT_EQ(id, i + 1) << DeviceCounterName(static_cast<DeviceCounter>(i));
    }
    EXPECT_STREQ(DeviceCounterName(DeviceCounter::InitFrame), "InitFrame");
    EXPECT_STREQ(DeviceCounterName(DeviceCounter::FillImage), "FillImage");
    // The device holds one reference while initialised.
    counters->Acquire();
    // Release returns the references that are left, so an Acquire and Release pair reads the count
    // without changing it. Here that is the fixture's and the device's; after Terminate the
    // fixture's remains.
    EXPECT_EQ(counters->Release(), 2u);
    device->Terminate();
    counters->Acquire();
    EXPECT_EQ(counters->Release(), 1u);
}

TEST_F(DeviceLifecycle, QueuesReachTheFramework) {
    EXPECT_EQ(device->FlushQueue(), OxaResult::Ok);
    EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
    EXPECT_EQ(Compute().flushes, 1);
    EXPECT_EQ(Compute().finishes, 1);
    EXPECT_EQ(Samples("FlushQueue"), 1u);
    EXPECT_EQ(Samples("FinishQueue"), 1u);
}

TEST_F(DeviceLifecycle, TerminateReportsTheFreePools) {
    {
        // The inner scope hands the objects back to the free pools before Terminate, which reports
        // what lies in those pools.
        OxaInterfacePtr<OxaBuffer> a, b;
        OxaInterfacePtr<OxaImage> image;
        ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 1000, &a), OxaResult::Ok);
        ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 24, &b), OxaResult::Ok);
        ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, 256, 64, &image),
                  OxaResult::Ok);
        // The expected total depends on this pitch: 256 * 64 = 16384 bytes for the image, plus
        // 1000 and 24 for the buffers, gives 17408. The buffers count with the sizes asked for,
        // without rounding.
        ASSERT_EQ(image->GetPitch(), 256);
    }
    TraceCapture traces;
    device->Terminate();
    ASSERT_EQ(traces.Records().size(), 1u);
    const qor::QORTraceRecord& r = traces.Records()[0];
    // The L and the quotes are part of the traced text itself.
    EXPECT_EQ(r.text, L"L\"Total cache size used : 17408 bytes\"");
    EXPECT_EQ(r.level, qor::QOR_TRACE_INFO);
    EXPECT_EQ(r.facility, L"QOR_FACILITY");
    EXPECT_EQ(r.file, L"impl/components/VideoProcessor/oxa/sources/src/oxadeviceimpl");
    EXPECT_EQ(device->GetFreeBufferCount() + device->GetFreeImageCount(), 0u);
    traces.Clear();
    // The pools are empty by now, and an empty pool is not reported.
    device->Terminate();
    EXPECT_TRUE(traces.Records().empty());
}

TEST_F(DeviceLifecycle, ObjectsInUseOutliveTerminateAndReturnToThePool) {
    OxaInterfacePtr<OxaBuffer> held;
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 64, &held), OxaResult::Ok);
    device->Terminate();
    // The buffer outlives Terminate because the caller still holds it. Its release afterwards puts
    // it in the free pool, so a terminated device must still be able to take objects back.
    held.Release();
    EXPECT_EQ(device->GetFreeBufferCount(), 1u);
}

TEST_F(DeviceLifecycle, InitFrameRefusesAnotherMemoryType) {
    qor::QORPtr<qor::QORSurface> surface(
        testing_support::MakeFakeSurface(qor::QOR_MEMORY_DX9, qor::QOR_SURFACE_R8, {{qor::QOR_PLANE_R, 8, 8, 1}}),
        false);
    TraceCapture traces;
    // The first argument is the surface under another type, not a real frame. The memory type must
    // therefore be checked before anything is read through it.
    EXPECT_EQ(device->InitFrame(reinterpret_cast<OxaFrameImpl*>(surface.Get()), surface.Get()), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"Assertion failed:pSurface->GetMemoryType() == m_memoryType"));
}

// A clock that advances by the next scripted step at every reading.
std::vector<qor::qor_int64> g_clockReadings;
// Doubles as the number of readings taken since it was last set to 0.
qor::qor_size g_clockIndex = 0;
// A plain function with global state, since the clock source is set as a function pointer. The
// list holds absolute times and is not bounds-checked, so it needs an entry for each reading.
qor::qor_int64 ScriptedClock() { return g_clockReadings[g_clockIndex++]; }

// Gives the scopes an owner whose counter group can be attached and detached.
class Counted : public qor::QORPerformanceCounted {};

TEST(PerformanceCounterScope, SampleIsElapsedOverTwelveTruncatedTimes1200) {
    qor::QORPtr<qor::QORPerformanceCounterGroup> group;
    ASSERT_EQ(qor::QORPerformanceMonitor::CreateCounterGroup("scope", &group), qor::QOR_OK);
    qor::qor_uint64 id = 0;
    group->RegisterCounter("op", &id);
    Counted owner;
    struct Case {
        qor::qor_int64 elapsed;
        qor::qor_int64 sample;
    };
    // The group reports a running sum, so the expected value grows over the cases: 0, 2400, 3600,
    // 3600.
    qor::qor_int64 total = 0;
    // The division drops the remainder before the multiplication: 25 / 12 = 2 gives 2400, and 11 /
    // 12 = 0 gives 0.
    for (const Case c : {Case{11, 0}, Case{25, 2400}, Case{12, 1200}, Case{0, 0}}) {
        g_clockReadings = {1000, 1000 + c.elapsed};
        g_clockIndex = 0;
        qor::qor_set_clock_source(&ScriptedClock);
        {
            PerformanceCounterScope without(&owner, id);  // no group: reads no clock
        }
        owner.SetPerformanceMonitor(group.Get());
        { PerformanceCounterScope scope(&owner, id); }
        // Detaching the group here is what leaves the first scope of the next case without one.
        owner.SetPerformanceMonitor(nullptr);
        // The scripted clock is removed before the checks, so no later reading runs past the end
        // of its list.
        qor::qor_set_clock_source(nullptr);
        // Two readings belong to the scope with a group, so the one without a group took none.
        EXPECT_EQ(g_clockIndex, 2u);
        total += c.sample;
        qor::qor_uint64 samples = 0;
        qor::qor_int64 sum = 0;
        group->GetCounterStats(id, &samples, &sum);
        EXPECT_EQ(sum, total) << c.elapsed;
    }
}

}  // namespace
