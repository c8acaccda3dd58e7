/*
 * Builds one context and device on demand and keeps them in a function-local static that both
 * accessors read. A gtest environment, registered once the device is ready, releases them after
 * the tests.
 */
#include "support/device_fixture.h"

#include <memory>

#include <gtest/gtest.h>

namespace testing_support {
namespace {

struct Shared {
    qor::QORPtr<qor::QORContextEx> context;
    std::unique_ptr<oxa::OxaDeviceImpl> device;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

class SharedDeviceEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The device goes first, as it was built on the context.
        TheShared().device.reset();
        TheShared().context.Reset();
    }
};

void Create(Shared& s) {
    qor::QORPtr<qor::QORContext> context;
    if (qor::QORCreateContext(qor::QORContextConfig{}, &context) != qor::QOR_OK) return;
    s.context = qor::QORQuery<qor::QORContextEx>(context.Get());
    if (!s.context || s.context->InitOpenCL(nullptr) != qor::QOR_OK) return;
    auto device = std::make_unique<oxa::OxaDeviceImpl>(s.context.Get());
    if (device->Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr) != oxa::OxaResult::Ok) return;
    s.device = std::move(device);
    ::testing::AddGlobalTestEnvironment(new SharedDeviceEnvironment);
}

}  // namespace

oxa::OxaDeviceImpl* SharedDevice() {
    Shared& s = TheShared();
    // A context without a device marks a failed OpenCL setup, which is not tried again.
    if (!s.device && !s.context) Create(s);
    return s.device.get();
}

qor::QORContextEx* SharedContext() {
    SharedDevice();
    return TheShared().context.Get();
}

}  // namespace testing_support
