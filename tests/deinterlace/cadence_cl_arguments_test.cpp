// The cadence CL units over the fake compute stack: an argument the device
// refuses fails the unit, and the kernel does not run on what was set before.
#include <gtest/gtest.h>

#include <functional>

#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "support/fake_device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

OxaKernelDesc* const kRows[] = {&kernels::CalcDiffAndWave, &kernels::ReconstructWeave};

class CadenceArguments : public FakeDeviceTest {
protected:
    void SetUp() override {
        table = OxaKernelTable{kRows, 2};
        FakeDeviceTest::SetUp();
        ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::None, 64, 16, &field),
                  OxaResult::Ok);
        ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::None, 64, 32, &frame),
                  OxaResult::Ok);
        ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::None, 16, &statistics), OxaResult::Ok);
    }

    // The images and the buffer go before the device.
    void TearDown() override {
        field.Release();
        frame.Release();
        statistics.Release();
        FakeDeviceTest::TearDown();
    }

    OxaInterfacePtr<OxaImage> field, frame;
    OxaInterfacePtr<OxaBuffer> statistics;
};

TEST_F(CadenceArguments, ARefusedArgumentFailsTheUnit) {
    CadenceDetectCL detect(device.get(), 0);
    CadenceReconstructCL weave(device.get(), 0);
    struct Case {
        OxaKernelDesc* kernel;
        std::function<OxaResult(oxa_int32)> run;  // with a scalar argument of that value
    } const cases[] = {
        {&kernels::CalcDiffAndWave,
         [&](oxa_int32 v) {
             return detect.CadenceFeatureExtracting(field.Get(), field.Get(), field.Get(), v, statistics.Get());
         }},
        {&kernels::ReconstructWeave,
         [&](oxa_int32 v) { return weave.ReconstructWeave(field.Get(), field.Get(), frame.Get(), v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kernel->entryName);
        FakeKernel* kernel = FrameworkKernel(c.kernel->id);
        ASSERT_NE(kernel, nullptr);
        ASSERT_EQ(c.run(0), OxaResult::Ok);
        EXPECT_EQ(kernel->executions, 1);
        kernel->setArgResult = qor::QOR_FAIL;
        TraceCapture traces;
        EXPECT_NE(c.run(1), OxaResult::Ok);  // a changed scalar is sent again, and refused
        EXPECT_EQ(kernel->executions, 1);
        EXPECT_FALSE(traces.Records().empty());
    }
}

}  // namespace
