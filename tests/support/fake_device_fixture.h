// A device over the fake compute stack, initialised for OpenCL memory, with a
// counter group and a kernel table of the test's own.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "oxa/device_impl.h"
#include "support/fake_compute.h"

namespace testing_support {

class FakeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The framework kernel that a built Oxa kernel id got.
    FakeKernel* FrameworkKernel(oxa::oxa_uint64 id) const;
    // Samples and sum of a device counter so far.
    qor::qor_uint64 Samples(const char* counter) const;
    FakeCompute& Compute() const { return context->Compute(); }

    // The kernels Init builds (none unless a test sets them before SetUp).
    oxa::OxaKernelTable table{nullptr, 0};
    qor::QORPtr<FakeContext> context;
    qor::QORPtr<qor::QORPerformanceCounterGroup> counters;
    std::unique_ptr<oxa::OxaDeviceImpl> device;
};

}  // namespace testing_support
