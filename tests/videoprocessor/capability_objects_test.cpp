// The component's capability objects as a host reads them: the library loaded
// with dlopen, over a stand-in context and the scripted driver.
#include "driver_fixture.h"
#include "qor/features_caps.h"
#include "support/component_library.h"

namespace {

using namespace qor;
using testing_support::CountOf;
using testing_support::TypeTwoAnswer;

// Each test starts with a context that has no graphics device configured, a component over it and
// that component's caps interface. Tests that need a device call StartComponent again with other
// flags. Changes to script are followed by Apply() before the call under test.
class CapabilityObjectsTest : public testing_support::DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        ASSERT_NE(library.Create(), nullptr) << dlerror();
        StartComponent(QORContextConfig{});
    }
    // The pointers are emptied from the most dependent object to the least, before the base class
    // takes the driver down.
    void TearDown() override {
        caps = QORPtr<QORVideoProcessorCaps>();
        component = QORPtr<QORComponent>();
        context = QORPtr<QORContext>();
        DriverTest::TearDown();
    }
    // A new context and component; the driver serves the context's devices.
    void StartComponent(const QORContextConfig& config) {
        // On a restart the old caps and component must go before the context they were built over
        // is replaced.
        caps = QORPtr<QORVideoProcessorCaps>();
        component = QORPtr<QORComponent>();
        ASSERT_EQ(QORCreateContext(config, &context), QOR_OK);
        ASSERT_EQ(library.Create()(context.Get(), nullptr, &component), QOR_OK);
        caps = QORQuery<QORVideoProcessorCaps>(component.Get());
        ASSERT_TRUE(caps);
        script.dx9Devices = {context->GetDX9Device(90)};
        script.dx11Devices = {context->GetDX11Device(110)};
        Apply();
    }
    static QORContextConfig WithDevices(bool dx9, bool dx11) {
        QORContextConfig config;
        // Both flags move together, so a device is either present and ready or absent altogether.
        config.hasDX9 = config.dx9Ready = dx9;
        config.hasDX11 = config.dx11Ready = dx11;
        return config;
    }
    QORPtr<QORVideoProcessorFeaturesCaps> NewFeatureCaps() {
        QORPtr<QORVideoProcessorFeaturesCaps> features;
        // A function that returns a value cannot use ASSERT_EQ, so a failed call is recorded here
        // and the pointer still goes back to the test.
        EXPECT_EQ(caps->GetFeatureCapabilities(&features), QOR_OK);
        return features;
    }

    // Members are destroyed in reverse order, so being declared first keeps the library loaded
    // until the pointers below, whose objects come from it, are gone.
    testing_support::ComponentLibrary library;
    QORPtr<QORContext> context;
    QORPtr<QORComponent> component;
    QORPtr<QORVideoProcessorCaps> caps;
};

TEST_F(CapabilityObjectsTest, InputAndOutputCarryTheSizeLimits) {
    using Getter = QOR_RESULT (QORVideoProcessorCaps::*)(QORIOCaps**);
    // One loop runs the same checks through both getters, since input and output are expected to
    // report identical limits.
    for (Getter get : {&QORVideoProcessorCaps::GetInputCapabilities, &QORVideoProcessorCaps::GetOutputCapabilities}) {
        QORPtr<QORIOCaps> io;
        ASSERT_EQ((caps.Get()->*get)(&io), QOR_OK);
        ASSERT_TRUE(io);
        EXPECT_EQ(CountOf(io.Get()), 1u);
        qor_int32 lo = 0, hi = 0;
        ASSERT_EQ(io->GetWidthRange(&lo, &hi), QOR_OK);
        EXPECT_EQ(lo, 256);
        EXPECT_EQ(hi, 1920);
        ASSERT_EQ(io->GetHeightRange(&lo, &hi), QOR_OK);
        EXPECT_EQ(lo, 256);
        EXPECT_EQ(hi, 1080);
        EXPECT_EQ(io->GetVertAlign(), 32);
        EXPECT_EQ(io->GetNumOfFormats(), 0u);
        EXPECT_EQ(io->GetNumOfMemoryTypes(), 0u);
        EXPECT_FALSE(io->IsInterlacedSupported());
        EXPECT_EQ((caps.Get()->*get)(nullptr), QOR_INVALID_ARGUMENT);
    }
    EXPECT_EQ(caps->GetFeatureCapabilities(nullptr), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(caps->GetAccelerationKind(), -1);
}

TEST_F(CapabilityObjectsTest, IOCapsKeepTheComponentUntilReleased) {
    // The count is taken as a baseline because the fixture's component and caps pointers already
    // hold references to the same object.
    const qor_uint32 before = CountOf(component.Get());
    QORPtr<QORIOCaps> first, second;
    ASSERT_EQ(caps->GetInputCapabilities(&first), QOR_OK);
    ASSERT_EQ(caps->GetOutputCapabilities(&second), QOR_OK);
    EXPECT_EQ(CountOf(component.Get()), before + 2);
    QORPtr<QORIOCaps> third;
    ASSERT_EQ(caps->GetInputCapabilities(&third), QOR_OK);
    // The getter makes a new object on each call, and each one holds its own reference to the
    // component.
    EXPECT_NE(first.Get(), third.Get());
    EXPECT_EQ(CountOf(component.Get()), before + 3);
    first.Reset();
    EXPECT_EQ(CountOf(component.Get()), before + 2);
    // The private interface releases what it is given.
    auto releaser = QORQuery<QORVideoProcessorCapsPrivate>(component.Get());
    ASSERT_TRUE(releaser);
    // Detach gives up the pointer without releasing it, so ReleaseObject drops the only reference.
    // The count goes from before + 2 to + 3 with the releaser, then back to + 2 once second is
    // destroyed.
    EXPECT_EQ(releaser->ReleaseObject(second.Detach()), QOR_OK);
    EXPECT_EQ(CountOf(component.Get()), before + 2);  // third and the releaser
    third.Reset();
    releaser.Reset();
    EXPECT_EQ(CountOf(component.Get()), before);
}

TEST_F(CapabilityObjectsTest, UpdateWithoutAGraphicsDeviceAsksNothing) {
    auto features = NewFeatureCaps();
    ASSERT_TRUE(features);
    EXPECT_EQ(features->RefCount(), 1u);
    EXPECT_EQ(features->Update(720, 480, false, 0), QOR_NO_DEVICE);
    EXPECT_TRUE(standin::DriverCalls().empty());
    // The name is known even though Update failed; only support for it is missing.
    EXPECT_TRUE(features->HasCapability(L"DeinterlacingMode"));
    EXPECT_FALSE(features->IsCapabilitySupported(L"DeinterlacingMode"));
}

TEST_F(CapabilityObjectsTest, UpdateGivesTheManagersResult) {
    StartComponent(WithDevices(false, true));
    script.answers[1] = TypeTwoAnswer({{1, 4}});
    Apply();
    auto features = NewFeatureCaps();
    // The scripted answer has no effect until Update has queried the driver.
    EXPECT_FALSE(features->IsCapabilitySupported(L"DeinterlacingMode"));
    EXPECT_EQ(features->Update(1920, 1080, true, 1), QOR_OK);
    EXPECT_TRUE(features->IsCapabilitySupported(L"DeinterlacingMode"));
    // The last argument is range checked: 1 is accepted above, 6 is refused.
    EXPECT_EQ(features->Update(1920, 1080, true, 6), QOR_INVALID_ARGUMENT);
    // The status has its top bit set, so it is negative as a signed 32-bit value; braces would
    // reject the narrowing without the cast.
    script.queryFailures = {{{3, standin::QueryCall::Size}, static_cast<std::int32_t>(0x80000001u)}};
    Apply();
    EXPECT_EQ(features->Update(1920, 1080, true, 1), QOR_FAIL);
}

TEST_F(CapabilityObjectsTest, Direct3D9IsUsedWhenTheContextHasIt) {
    StartComponent(WithDevices(true, true));
    auto features = NewFeatureCaps();
    ASSERT_EQ(features->Update(720, 576, true, 2), QOR_OK);
    const auto created = CallsNamed("DXVA2CreateVideoService");
    ASSERT_EQ(created.size(), 1u);
    // The driver log stores arguments as integers, so the device pointer is converted to compare
    // it. It must be the context's own device.
    EXPECT_EQ(created[0].values.at(0), reinterpret_cast<std::uintptr_t>(context->GetDX9Device(90)));
    EXPECT_TRUE(CallsNamed("D3D11DeviceFromHandle").empty());
    EXPECT_EQ(QueryCalls().size(), 10u);
}

TEST_F(CapabilityObjectsTest, EachFeatureObjectHasItsOwnManager) {
    StartComponent(WithDevices(false, true));
    script.answers[1] = TypeTwoAnswer({{5, 1}});
    Apply();
    auto a = NewFeatureCaps();
    auto b = NewFeatureCaps();
    ASSERT_NE(a.Get(), b.Get());
    ASSERT_EQ(a->Update(1280, 720, false, 0), QOR_OK);
    // One successful Update leaves two driver objects alive for its feature object. The count then
    // goes to 4 with b and back to 2 when a is released, which shows that nothing is shared.
    EXPECT_EQ(standin::DriverLiveObjects(), 2);
    EXPECT_TRUE(a->IsCapabilitySupported(L"ColorVibranceEnable"));
    // Results stay with the object that was updated, so b still reports no support.
    EXPECT_FALSE(b->IsCapabilitySupported(L"ColorVibranceEnable"));
    ASSERT_EQ(b->Update(1280, 720, false, 0), QOR_OK);
    EXPECT_EQ(standin::DriverLiveObjects(), 4);
    a.Reset();
    EXPECT_EQ(standin::DriverLiveObjects(), 2);
    EXPECT_TRUE(b->IsCapabilitySupported(L"ColorVibranceEnable"));
}

TEST_F(CapabilityObjectsTest, FeatureObjectsAnswerOnlyTheBaseInterface) {
    const qor_uint32 contextBefore = CountOf(context.Get());
    auto features = NewFeatureCaps();
    // A feature object holds a reference to the context, which the last check sees returned.
    EXPECT_EQ(CountOf(context.Get()), contextBefore + 1);
    void* out = nullptr;
    ASSERT_EQ(features->QueryInterface(QORInterface::IID(), &out), QOR_OK);
    EXPECT_EQ(out, static_cast<QORInterface*>(features.Get()));
    EXPECT_EQ(features->RefCount(), 2u);
    static_cast<QORInterface*>(out)->Release();
    // Cleared so that the null check after the refused query cannot be confused by the earlier
    // pointer.
    out = nullptr;
    EXPECT_EQ(features->QueryInterface(QORIOCaps::IID(), &out), QOR_NO_INTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(features->RefCount(), 1u);
    features.Reset();
    EXPECT_EQ(CountOf(context.Get()), contextBefore);
}

}  // namespace
