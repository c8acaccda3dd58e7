// The stand-in driver's loader and its answers to extension query records.
#include <gtest/gtest.h>

#include <cstring>

#include "qor/driver_dx11_video.h"
#include "qor/driver_dx9_video.h"
#include "qor/standin_driver.h"

namespace {

using namespace qor;
using namespace qor::platform;

class StandinDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The address of the char member serves as the device handle. The script lists the handles
        // that the driver will accept.
        script.dx11Devices = {&device};
        script.rateConversions = {{2, 0}};
        // The driver reads its answers from the script, so it has to be set before a module is
        // loaded or a device opened.
        standin::SetDriverScript(script);
    }
    // The script is global to the driver, so an empty one is set to keep this test's devices and
    // answers out of the next.
    void TearDown() override { standin::SetDriverScript({}); }

    standin::DriverScript script;
    char device = 0;
};

TEST_F(StandinDriverTest, OnlyTheKnownModuleLoads) {
    // A path in front, a missing extension or something after it is enough for a refusal: the name
    // is compared as a whole and not searched for.
    for (const wchar_t* name : {L"other.dll", L"dxva2", L"./dxva2.dll", L"/usr/lib/dxva2.dll", L"dxva2.dll.so", L""})
        EXPECT_EQ(LoadLibraryW(name), nullptr) << name;
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    Module* a = LoadLibraryW(L"dxva2.dll");
    // Case is ignored, and a second load gives the same module with one more reference, so each
    // load needs its own FreeLibrary.
    Module* b = LoadLibraryW(L"DXVA2.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(standin::DriverModuleReferences(), 2);
    EXPECT_NE(GetProcAddress(a, "DXVA2CreateVideoService"), nullptr);
    EXPECT_EQ(GetProcAddress(a, "DXVA2CreateDirect3DDeviceManager9"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "DXVA2CreateVideoService"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
    // The count went from 2 to 0 in the two calls above. A third call fails and does not take the
    // count below zero.
    EXPECT_FALSE(FreeLibrary(b));
    EXPECT_EQ(standin::DriverModuleReferences(), 0);
    // The pointer is unchanged, but with no references left the module answers no lookups.
    EXPECT_EQ(GetProcAddress(a, "DXVA2CreateVideoService"), nullptr);  // unloaded
}

TEST_F(StandinDriverTest, ScriptCanWithholdTheModuleOrItsExport) {
    script.dxva2HasCreateVideoService = false;
    // Changes to the fixture's script are handed over again for the driver to go by them.
    standin::SetDriverScript(script);
    Module* m = LoadLibraryW(L"dxva2.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetProcAddress(m, "DXVA2CreateVideoService"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    script.dxva2Loadable = false;
    standin::SetDriverScript(script);
    EXPECT_EQ(LoadLibraryW(L"dxva2.dll"), nullptr);
}

// A Direct3D 11 video context and processor over the scripted device.
struct ExtensionPath {
    QORPtr<ID3D11VideoContext> context;
    QORPtr<ID3D11VideoProcessor> processor;
};

// Goes from the device handle to a video context and processor. When a step fails, the members not
// yet reached stay null, so callers must test both before use.
ExtensionPath OpenExtension(void* handle) {
    ExtensionPath path;
    // False makes the pointer take over the reference that came with the device, without adding
    // one.
    QORPtr<ID3D11Device> device(D3D11DeviceFromHandle(handle), false);
    if (!device) return path;
    QORPtr<QORInterface> immediate;
    // The context comes out as the base interface, so the video interface has to be queried from
    // it below.
    device->GetImmediateContext(&immediate);
    auto video = QORQuery<ID3D11VideoDevice>(device.Get());
    path.context = QORQuery<ID3D11VideoContext>(immediate.Get());
    // Progressive input at 60/1 frames per second, 64 by 64 on both sides, so no scaling is asked
    // for.
    const D3D11VideoProcessorContentDesc desc{kFrameFormatProgressive, {60, 1}, 64, 64, {60, 1}, 64, 64, 0};
    QORPtr<ID3D11VideoProcessorEnumerator> enumerator;
    // The enumerator is used only if creating it succeeded, where zero or more means success.
    // Index 0 selects the single rate conversion that the fixture's script provides.
    if (video && video->CreateVideoProcessorEnumerator(&desc, &enumerator) >= 0)
        video->CreateVideoProcessor(enumerator.Get(), 0, &path.processor);
    return path;
}

// Header and input laid out by hand, as bytes.
struct QueryBytes {
    std::uint8_t header[32]{};
    std::uint8_t input[44]{};
    // Fields are copied byte by byte because some offsets do not suit their type: the 64-bit
    // address at header + 20 is not on an 8-byte boundary.
    template <class T>
    static void Put(std::uint8_t* at, T v) {
        std::memcpy(at, &v, sizeof v);
    }
    // The header has its own size at 0, the query type at 12, the input's size at 16 and its
    // address at 20. The input has the offered size at 28, the needed size at 32, which the driver
    // fills in, and the output address at 36. The header points into this same object, so a copy
    // would still refer to the input of the original.
    QueryBytes(std::uint32_t type, std::uint32_t offered, void* output) {
        Put<std::uint32_t>(header + 0, 32);
        Put<std::uint32_t>(header + 4, 2);
        Put<std::uint32_t>(header + 8, 1);
        Put<std::uint32_t>(header + 12, type);
        Put<std::uint32_t>(header + 16, 44);
        Put<std::uint64_t>(header + 20, reinterpret_cast<std::uintptr_t>(input));
        Put<std::uint32_t>(input + 28, offered);
        Put<std::uint64_t>(input + 36, reinterpret_cast<std::uintptr_t>(output));
    }
    std::uint32_t Needed() const {
        std::uint32_t v;
        std::memcpy(&v, input + 32, sizeof v);
        return v;
    }
};

TEST_F(StandinDriverTest, ExtensionWritesTheNeededSizeAndCopiesWhatWasOffered) {
    // A query of type 4 is answered from answers[3], 16 bytes here.
    script.answers[3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    standin::SetDriverScript(script);
    ExtensionPath path = OpenExtension(&device);
    ASSERT_TRUE(path.context && path.processor);

    // Offering 0 bytes with no buffer is a valid way to ask for the size first.
    QueryBytes ask(4, 0, nullptr);
    EXPECT_EQ(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &standin::kDriverExtensionGuid, 32,
                                                              ask.header),
              kDriverOk);
    EXPECT_EQ(ask.Needed(), 16u);

    std::uint8_t out[16]{};
    // Offers 8 of the 16 bytes. The call still succeeds, copies the first 8 and reports 16 as
    // needed, so a caller finds a short answer by comparing sizes, not from the result.
    QueryBytes fill(4, 8, out);
    EXPECT_EQ(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &standin::kDriverExtensionGuid, 32,
                                                              fill.header),
              kDriverOk);
    EXPECT_EQ(fill.Needed(), 16u);
    EXPECT_EQ(out[7], 8u);
    EXPECT_EQ(out[8], 0u);  // beyond what was offered

    const auto calls = standin::DriverCalls();
    ASSERT_FALSE(calls.empty());
    // The log has its own copy of the bytes. In the copied input the needed size is still 0,
    // although the caller's input already says 16.
    EXPECT_EQ(calls.back().header, std::vector<std::uint8_t>(fill.header, fill.header + 32));
    EXPECT_EQ(calls.back().input.size(), 44u);
    EXPECT_EQ(calls.back().input[32], 0u);  // logged as received, before the driver wrote
}

TEST_F(StandinDriverTest, MalformedQueriesAndForeignExtensionsFail) {
    ExtensionPath path = OpenExtension(&device);
    ASSERT_TRUE(path.context && path.processor);
    const QORGuid other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The query offers nothing and is kept the same for three calls, each with one other argument
    // wrong: the extension id, the size of 31 instead of 32, and the null processor.
    QueryBytes good(2, 0, nullptr);
    EXPECT_LT(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &other, 32, good.header), 0);
    EXPECT_LT(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &standin::kDriverExtensionGuid, 31,
                                                              good.header),
              0);
    EXPECT_LT(path.context->VideoProcessorSetOutputExtension(nullptr, &standin::kDriverExtensionGuid, 32, good.header),
              0);
    for (std::uint32_t type : {0u, 6u}) {
        QueryBytes bad(type, 0, nullptr);
        EXPECT_LT(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &standin::kDriverExtensionGuid,
                                                                  32, bad.header),
                  0)
            << type;
    }
    // A null output is fine when 0 bytes are offered, but here 8 are, so the driver would have
    // nowhere to write.
    QueryBytes noBuffer(2, 8, nullptr);
    EXPECT_LT(path.context->VideoProcessorSetOutputExtension(path.processor.Get(), &standin::kDriverExtensionGuid, 32,
                                                              noBuffer.header),
              0);
}

TEST_F(StandinDriverTest, UnknownDeviceHandlesAreNotDriven) {
    // A real address that the script does not list, so it is refused for being unknown and not for
    // being null.
    char stranger = 0;
    EXPECT_EQ(D3D11DeviceFromHandle(&stranger), nullptr);
    EXPECT_EQ(D3D11DeviceFromHandle(nullptr), nullptr);
    Module* m = LoadLibraryW(L"dxva2.dll");
    ASSERT_NE(m, nullptr);
    // The lookup returns a generic pointer, which must be cast to the function's real type before
    // the call.
    auto create = reinterpret_cast<DXVA2CreateVideoServiceFn>(GetProcAddress(m, "DXVA2CreateVideoService"));
    void* service = nullptr;
    EXPECT_LT(create(&stranger, IDirectXVideoProcessorService::IID(), &service), 0);
    EXPECT_EQ(service, nullptr);
    FreeLibrary(m);
    // The refused calls must not leave a half-built device or service behind.
    EXPECT_EQ(standin::DriverLiveObjects(), 0);
}

}  // namespace
