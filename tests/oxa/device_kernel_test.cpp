// Kernel slots, the argument cache and kernel building at Init.
#include <cstring>
#include <vector>

#include "oxa/kernel_registry.h"
#include "support/fake_device_fixture.h"
#include "support/recording_progress.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::FakeDeviceTest;
using testing_support::TraceCapture;

namespace {

const char kSource[] = "__kernel void k() {}";

OxaKernelDesc MakeDesc(const wchar_t* idName) {
    // The length leaves out the terminating null: sizeof gives 21 and 20 is passed.
    return OxaKernelDesc{idName, "k", kSource, sizeof(kSource) - 1, ""};
}

// The descriptors are not const, because their id is filled in by registration and read by the
// tests afterwards.
OxaKernelDesc kernelA = MakeDesc(L"CacheKernelA");
OxaKernelDesc kernelB = MakeDesc(L"CacheKernelB");
OxaKernelDesc* const kCacheRows[] = {&kernelA, &kernelB};

class KernelTest : public FakeDeviceTest {
protected:
    void SetUp() override {
        // The table has to be in place before the base SetUp, which brings up the device and
        // builds the kernels listed in it. After that kernelA.id can be used.
        table = OxaKernelTable{kCacheRows, 2};
        FakeDeviceTest::SetUp();
        kernel = device->GetKernel(kernelA.id);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(kernel, nullptr);
    }
    // Counts the arguments that got through to the framework kernel behind kernelA. An argument
    // the cache holds back does not raise it, which is how the tests below see the cache at work.
    qor::qor_size SentCount() const { return FrameworkKernel(kernelA.id)->sent.size(); }

    OxaKernel* kernel = nullptr;
};

TEST_F(KernelTest, IdsOutsideTheSlotsGiveNoKernel) {
    TraceCapture traces;
    // An id past the slots is traced, while id 0 gives null without a trace.
    EXPECT_EQ(device->GetKernel(1024), nullptr);
    EXPECT_TRUE(traces.Has(L"Assertion failed:Kernel ID is out of range 1024"));
    traces.Clear();
    EXPECT_EQ(device->GetKernel(0), nullptr);
    EXPECT_TRUE(traces.Records().empty());
}

TEST_F(KernelTest, InitBuildsEveryKernelOfTheTableOnce) {
    EXPECT_NE(FrameworkKernel(kernelB.id), nullptr);
    EXPECT_EQ(device->GetKernel(kernelA.id), kernel);
    // Two rows make two framework calls. The GetKernel in SetUp and the one above find the built
    // kernel and add none.
    EXPECT_EQ(Compute().getKernelCalls, 2);
}

TEST_F(KernelTest, BuildFailureIsTriedAgainAtTheNextGetKernel) {
    // This descriptor is not in the fixture's table, so Init did not build it. OxaKernelIdOf gives
    // it an id, and the first GetKernel has to build it on demand.
    static OxaKernelDesc late = MakeDesc(L"LateKernel");
    const oxa_uint64 id = OxaKernelIdOf(late);
    // One failure is scripted, so the first build fails and the second goes through. A failed
    // build must not mark the slot as done, or the later call could not succeed.
    Compute().getKernelFailures = 1;
    TraceCapture traces;
    EXPECT_EQ(device->GetKernel(id), nullptr);
    EXPECT_TRUE(traces.Has(L"Assertion failed:m_pQORDeviceCompute->GetKernel( qorKernelID, "
                           L"&m_kernels[id].m_pQORKernel) == QOR_OK"));
    EXPECT_NE(device->GetKernel(id), nullptr);
}

TEST_F(KernelTest, UnchangedScalarIsSentOnce) {
    EXPECT_EQ(kernel->SetArgInt(3, 7), OxaResult::Ok);
    EXPECT_EQ(kernel->SetArgInt(3, 7), OxaResult::Ok);
    EXPECT_EQ(SentCount(), 1u);
    // The skipped second call is counted under its own counter, so reuse can be told from a real
    // send.
    EXPECT_EQ(Samples("SetKernelArgReuse"), 1u);
    EXPECT_EQ(kernel->SetArgInt(3, 8), OxaResult::Ok);
    // This has to be fatal, since back() on an empty list is undefined.
    ASSERT_EQ(SentCount(), 2u);
    const auto& last = FrameworkKernel(kernelA.id)->sent.back();
    oxa_int32 value = 0;
    std::memcpy(&value, last.bytes.data(), sizeof(value));
    EXPECT_EQ(last.index, 3u);
    EXPECT_EQ(value, 8);
}

TEST_F(KernelTest, AttachedImagesAreAlwaysSentPooledOnlyWhenChanged) {
    qor::QORPtr<qor::QORSurface> surface(
        testing_support::MakeFakeSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_R8, {{qor::QOR_PLANE_R, 64, 16, 1}}),
        false);
    OxaImageImpl* attached = nullptr;
    ASSERT_EQ(device->AttachSurfacePlane(surface.Get(), 0, &attached), OxaResult::Ok);
    OxaInterfacePtr<OxaImage> pooled;
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, 64, 16, &pooled),
              OxaResult::Ok);
    kernel->SetArgImage(0, attached);
    kernel->SetArgImage(0, attached);
    // Both sends of the attached image go out although index and image are the same. The pooled
    // image below adds one for two calls, which makes 3.
    EXPECT_EQ(SentCount(), 2u);
    kernel->SetArgImage(1, pooled);
    kernel->SetArgImage(1, pooled);
    EXPECT_EQ(SentCount(), 3u);
    // Viewing the image in another format and passing it as a buffer go through the cache too.
    // Each pair uses an index of its own and adds one send, so the count goes from 3 to 5.
    kernel->SetArgImageAs(2, pooled, OxaChannelOrder::R, OxaChannelType::UnsignedInt32);
    kernel->SetArgImageAs(2, pooled, OxaChannelOrder::R, OxaChannelType::UnsignedInt32);
    kernel->SetArgImageAsBuffer(3, pooled);
    kernel->SetArgImageAsBuffer(3, pooled);
    EXPECT_EQ(SentCount(), 5u);
    // The attached image is held by a raw pointer, so its reference is given back by hand. The
    // pooled one is released by its smart pointer.
    attached->Release();
}

TEST_F(KernelTest, EverythingIsSentAgainAfterTerminateAndInit) {
    kernel->SetArgInt(3, 7);
    kernel->SetArgFloat(4, 0.5f);
    device->Terminate();
    ASSERT_EQ(device->Init(qor::QOR_MEMORY_OPENCL, counters.Get(), nullptr), OxaResult::Ok);
    // The kernel is looked up again after Init instead of using the pointer from SetUp. The same
    // values are then set at the same indices, which a cache kept across Terminate would hold
    // back.
    kernel = device->GetKernel(kernelA.id);
    kernel->SetArgInt(3, 7);
    kernel->SetArgFloat(4, 0.5f);
    EXPECT_EQ(SentCount(), 2u);
}

TEST_F(KernelTest, ArgumentTheFrameworkRefusedIsSentAgain) {
    FrameworkKernel(kernelA.id)->setArgResult = qor::QOR_FAIL;
    TraceCapture traces;
    EXPECT_EQ(kernel->SetArgInt(3, 7), OxaResult::Fail);
    // One refusal leaves two traces, one from the generic argument path and one from the typed
    // setter that called it.
    EXPECT_TRUE(traces.Has(L"Assertion failed:SetArg() - QOR operation failed"));
    EXPECT_TRUE(traces.Has(L"Assertion failed:SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(data), "
                           L"&data, true) == QOR_OK"));
    FrameworkKernel(kernelA.id)->setArgResult = qor::QOR_OK;
    // Index and value are the same as in the refused call. Had the cache stored 7 before the
    // framework accepted it, this call would be skipped and the kernel would run without the
    // argument.
    EXPECT_EQ(kernel->SetArgInt(3, 7), OxaResult::Ok);
    EXPECT_EQ(SentCount(), 1u);
}

TEST_F(KernelTest, ArgumentsBeyondTheCacheAreSentEveryTime) {
    struct Case {
        oxa_uint32 index;
        qor::qor_size size;
    };
    // The buffer is as long as the largest size below, so no case reads past its end.
    const std::vector<oxa_uint8> bytes(300, 0x5A);
    // The first two cases exceed the cache by index and the last two by size. Both calls of a pair
    // carry the same bytes, and both must go out.
    for (const Case c : {Case{256, 4}, Case{1000, 8}, Case{2, 257}, Case{5, 300}}) {
        const qor::qor_size before = SentCount();
        EXPECT_EQ(kernel->SetArg(c.index, c.size, bytes.data()), OxaResult::Ok);
        EXPECT_EQ(kernel->SetArg(c.index, c.size, bytes.data()), OxaResult::Ok);
        EXPECT_EQ(SentCount(), before + 2) << c.index << " " << c.size;
    }
    // A size of 256 bytes still fits, so the pair adds one send: 4 * 2 + 1 = 9.
    EXPECT_EQ(kernel->SetArg(7, 256, bytes.data()), OxaResult::Ok);
    EXPECT_EQ(kernel->SetArg(7, 256, bytes.data()), OxaResult::Ok);
    EXPECT_EQ(SentCount(), 9u);
}

TEST_F(KernelTest, ExecuteAndWorkgroupSizeReachTheFrameworkKernel) {
    qor::qor_size local[3] = {};
    EXPECT_EQ(kernel->GetCompileWorkgroupSize(local), OxaResult::Ok);
    EXPECT_EQ(local[0], 16u);
    EXPECT_EQ(local[1], 8u);
    const qor::qor_size global[2] = {64, 16};
    // The work is two-dimensional, so the third entry of local plays no part. 64 x 16 divided into
    // groups of 16 x 8 gives 4 x 2 groups.
    EXPECT_EQ(kernel->Execute(2, nullptr, global, local), OxaResult::Ok);
    FrameworkKernel(kernelA.id)->executeResult = qor::QOR_FAIL;
    TraceCapture traces;
    EXPECT_EQ(kernel->Execute(2, nullptr, global, local), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"Assertion failed:Execute() - QOR operation failed"));
    // The failed run counts as well: it reached the framework and was timed like the first.
    EXPECT_EQ(FrameworkKernel(kernelA.id)->executions, 2);
    EXPECT_EQ(Samples("ExecuteKernel"), 2u);
}

// These rows are separate from the fixture's so that their ids are first handed out by the Init in
// this test. The check for consecutive ids relies on that.
OxaKernelDesc progressRows[7] = {MakeDesc(L"P1"), MakeDesc(L"P2"), MakeDesc(L"P3"), MakeDesc(L"P4"),
                                 MakeDesc(L"P5"), MakeDesc(L"P6"), MakeDesc(L"P7")};
OxaKernelDesc* const kProgressTable[] = {&progressRows[0], &progressRows[1], &progressRows[2], &progressRows[3],
                                         &progressRows[4], &progressRows[5], &progressRows[6]};

TEST(PrepareAllKernels, RegistersInTableOrderAndReportsEachKernel) {
    // Declared before the device, so the context is destroyed after it.
    qor::QORPtr<testing_support::FakeContext> context(new testing_support::FakeContext);
    OxaDeviceImpl device(context.Get(), OxaKernelTable{kProgressTable, 7});
    testing_support::RecordingProgress progress;
    ASSERT_EQ(device.Init(qor::QOR_MEMORY_OPENCL, nullptr, &progress), OxaResult::Ok);
    // Each report is the finished share in percent, cut to a whole number: 2 of 7 is 28.57 and
    // gives 28, 4 of 7 is 57.14 and gives 57.
    EXPECT_EQ(progress.reports, (std::vector<oxa_uint32>{14, 28, 42, 57, 71, 85, 100}));
    for (int i = 1; i < 7; ++i) EXPECT_EQ(progressRows[i].id, progressRows[0].id + static_cast<oxa_uint64>(i));
    // The framework is handed every kernel, in table order, before the first is asked for.
    std::vector<qor::qor_uint64> frameworkIds;
    for (const OxaKernelDesc& row : progressRows) frameworkIds.push_back(GetQORKernelId(row.id));
    // The outer list has one entry per prepare call, so this also checks that the seven ids arrive
    // in a single call.
    EXPECT_EQ(context->Compute().prepared, (std::vector<std::vector<qor::qor_uint64>>{frameworkIds}));
    EXPECT_EQ(context->Compute().preparedAfterGetKernelCalls, std::vector<int>{0});
    // A second Init without Terminate builds the kernels anew: seven more reports and seven more
    // framework calls, 14 of each.
    ASSERT_EQ(device.Init(qor::QOR_MEMORY_OPENCL, nullptr, &progress), OxaResult::Ok);
    EXPECT_EQ(progress.reports.size(), 14u);
    EXPECT_EQ(context->Compute().getKernelCalls, 14);
}

}  // namespace
