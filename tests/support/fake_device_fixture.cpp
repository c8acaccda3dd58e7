/*
 * Builds a device for each test on a fresh fake context and counter group, and translates kernel
 * ids and counter names for lookups.
 */
#include "support/fake_device_fixture.h"

#include "oxa/kernel_registry.h"

namespace testing_support {

void FakeDeviceTest::SetUp() {
    context = qor::QORPtr<FakeContext>(new FakeContext);
    ASSERT_EQ(qor::QORPerformanceMonitor::CreateCounterGroup("device", &counters), qor::QOR_OK);
    device = std::make_unique<oxa::OxaDeviceImpl>(context.Get(), table);
    ASSERT_EQ(device->Init(qor::QOR_MEMORY_OPENCL, counters.Get(), nullptr), oxa::OxaResult::Ok);
}

// Destroys the device while the context and counters it was given still exist.
void FakeDeviceTest::TearDown() { device.reset(); }

FakeKernel* FakeDeviceTest::FrameworkKernel(oxa::oxa_uint64 id) const {
    return Compute().Kernel(oxa::GetQORKernelId(id));
}

qor::qor_uint64 FakeDeviceTest::Samples(const char* counter) const {
    qor::qor_uint64 id = 0, samples = 0;
    qor::qor_int64 sum = 0;
    counters->RegisterCounter(counter, &id);
    // The sum is required by the call but dropped.
    counters->GetCounterStats(id, &samples, &sum);
    return samples;
}

}  // namespace testing_support
