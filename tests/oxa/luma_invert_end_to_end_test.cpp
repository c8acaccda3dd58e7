// A filter with a CL and a CPU unit run through the processor over host
// surfaces on the OpenCL device: both units give the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "oxa/execution_unit.h"
#include "oxa/features_factory.h"
#include "oxa/filter_impl.h"
#include "oxa/kernel_registry.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_impl.h"
#include "oxa/trace.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

// The kernel's id, registered once per test binary; 0 when it cannot be.
oxa_uint64 LumaInvertKernel() {
    // Read once, on the first call. A file that cannot be opened gives an empty string and not an
    // exception, which the id below turns into 0.
    static const std::string source = [] {
        std::ifstream file(std::string(PIXMILL_SOURCE_DIR) + "/tests/oxa/luma_invert.cl");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    // Depends on source being initialised first. The text is static too, so the pointer given to
    // RegisterKernel stays valid for the rest of the run.
    static const oxa_uint64 id =
        source.empty() ? 0
                       : RegisterKernel(L"LumaInvert", "LumaInvert", source.size(),
                                        reinterpret_cast<const oxa_uint8*>(source.data()), "");
    return id;
}

class LumaInvertUnit : public OxaExecutionUnit {
public:
    // Both implementations are registered under this name, and it is also the name of the feature
    // property that selects between them.
    static const wchar_t* UnitName() { return L"LumaInvertUnit"; }
    virtual OxaResult Invert(OxaImage* src, OxaImage* dst) = 0;
};

class LumaInvertCL : public OxaExecutionUnitImpl_T<LumaInvertUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Invert(OxaImage* src, OxaImage* dst) override {
        OxaKernel* kernel = m_pDevice->GetKernel(LumaInvertKernel());
        if (!kernel) return OxaResult::Fail;
        // The first failure wins: the second argument is set after the first succeeds, and the
        // kernel runs when both are bound.
        OxaResult result = kernel->SetArgImage(0, src, OxaInOut::In);
        if (result == OxaResult::Ok) result = kernel->SetArgImage(1, dst, OxaInOut::Out);
        // The work size follows the destination, one work item per pixel: an 8 x 4 plane gives 32.
        const qor_size global[2] = {static_cast<qor_size>(dst->GetWidth()), static_cast<qor_size>(dst->GetHeight())};
        return result == OxaResult::Ok ? kernel->Execute(2, nullptr, global, nullptr) : result;
    }
};

class LumaInvertCPU : public OxaExecutionUnitImpl_T<LumaInvertUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    // Copies the whole plane to host memory before writing, so it also works when src and dst
    // share storage, as the in-place output allows. A byte of 200 becomes 55, and 255 - b stays
    // within a byte for any input.
    OxaResult Invert(OxaImage* src, OxaImage* dst) override {
        std::vector<std::uint8_t> bytes = ReadPlane(src);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(255 - b);
        WritePlane(dst, bytes);
        return OxaResult::Ok;
    }
};

// Writes the inverted luma over the storage of its input's Y; UV passes by.
class LumaInvertFilter : public OxaFilterImpl {
public:
    explicit LumaInvertFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    // Registers CL before CPU, in line with the numbers the tests select: 0 for CL and 1 for CPU.
    OxaResult DeclareProperties() override {
        RegisterExecutionUnit(LumaInvertUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<LumaInvertCL>);
        RegisterExecutionUnit(LumaInvertUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<LumaInvertCPU>);
        return OxaResult::Ok;
    }
    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override {
        if (!pInMeta) return OxaResult::InvalidPointer;
        pInMeta->format = OxaFrameFormat::NV12;
        // Asks for Y alone. UV is not requested, so it has to reach the output without this
        // filter's help.
        pInMeta->planes = OxaPlaneBit(OxaPlaneId::PlaneY);
        return OxaResult::Ok;
    }
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override {
        if (!pInMeta || !pOutMeta) return OxaResult::InvalidPointer;
        // The cast limits the copy to the base part, so the output takes over the negotiated
        // input. The fields that the output type adds are filled in below.
        static_cast<OxaFrameMeta&>(*pOutMeta) = *pInMeta;
        // Marks Y as both produced and in place, so the result may go into the storage that holds
        // the input's Y.
        pOutMeta->planes = pOutMeta->inPlace = OxaPlaneBit(OxaPlaneId::PlaneY);
        pOutMeta->attachable = OxaPlanesSet::None;
        return OxaResult::Ok;
    }
    // Looks the unit up by its interface type, so the filter does not know which implementation
    // runs. A selection without a unit gives null here, and that Fail is what EndFrame later
    // reports.
    OxaResult Process(OxaPropertyStorage*, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override {
        LumaInvertUnit* unit = ExecutionUnit<LumaInvertUnit>();
        if (!unit) {
            OxaTraceNull(L"test", __LINE__, L"LumaInvertFilter", L"pUnit = ExecutionUnit<LumaInvertUnit>()");
            return OxaResult::Fail;
        }
        return unit->Invert(pSrcFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneY));
    }
};

struct Planes {
    std::vector<std::uint8_t> y, uv;
};

class LumaInvertEndToEnd : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A machine without OpenCL skips the test, while a kernel that cannot be registered,
        // checked next, is a real failure.
        if (!device) GTEST_SKIP() << "no OpenCL device";
        ASSERT_NE(LumaInvertKernel(), 0u);
        // Must come before CreateFeature, which finds the filter by this name.
        OxaFeaturesFactory::Instance().RegisterFilter("TestLumaInvert", &OxaFilterFactoryOf<LumaInvertFilter>);
        processor = std::make_unique<OxaProcessorImpl>(device);
        ASSERT_EQ(processor->CreateFeature("TestLumaInvert", &feature), OxaResult::Ok);
    }

    // The local surface pointer is gone when this returns, while the frame's planes stay in use.
    // It returns void because ASSERT macros need that.
    void InitFrame(OxaFrameImpl* frame) {
        qor::QORPtr<qor::QORSurface> surface;
        ASSERT_EQ(SharedContext()->AllocSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12, GetParam().first,
                                                GetParam().second, &surface),
                  qor::QOR_OK);
        ASSERT_EQ(device->InitFrame(frame, surface.Get()), OxaResult::Ok);
        ASSERT_EQ(frame->GetPlanesSet(), OxaPlanesSet{6});
    }

    // Runs one frame of the input planes with the unit implementation selected.
    Planes Run(const Planes& in, oxa_int32 implementation) {
        EXPECT_EQ(feature->SetProperty(L"LumaInvertUnit", implementation), OxaResult::Ok);
        OxaFrameImpl input, output;
        InitFrame(&input);
        InitFrame(&output);
        WritePlane(input.GetPlane(OxaPlaneId::PlaneY), in.y);
        WritePlane(input.GetPlane(OxaPlaneId::PlaneUV), in.uv);
        OxaPropertyStorageImpl context;
        EXPECT_EQ(processor->BeginFrame(&input, &context), OxaResult::Ok);
        EXPECT_EQ(processor->EnqueueFeature(feature), OxaResult::Ok);
        EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
        // Waits for the queued device work, so that the planes are read after the kernel and any
        // copies have finished.
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return {ReadPlane(output.GetPlane(OxaPlaneId::PlaneY)), ReadPlane(output.GetPlane(OxaPlaneId::PlaneUV))};
    }

    OxaDeviceImpl* device = nullptr;
    std::unique_ptr<OxaProcessorImpl> processor;
    // Declared after the processor that creates it, so it is released first.
    OxaInterfacePtr<OxaFeature> feature;
};

TEST_P(LumaInvertEndToEnd, TheCLAndCPUUnitsGiveTheSameBytes) {
    const auto [width, height] = GetParam();
    Planes in;
    in.y.resize(static_cast<std::size_t>(width * height));
    // UV has a quarter of the pixels at two bytes each, half the luma's bytes: 16 against 32 for 8
    // x 4.
    in.uv.resize(static_cast<std::size_t>(width * height / 2));
    // The cast keeps the low byte: at i = 20 the sum is 260 + 2 = 262, stored as 6. The i / 7 term
    // stops the pattern from repeating every 256 bytes.
    for (std::size_t i = 0; i < in.y.size(); ++i) in.y[i] = static_cast<std::uint8_t>(i * 13 + i / 7);
    // From i = 67 on the subtraction wraps, which is well defined for size_t: 200 - 201 is stored
    // as 255.
    for (std::size_t i = 0; i < in.uv.size(); ++i) in.uv[i] = static_cast<std::uint8_t>(200 - i * 3);

    const Planes cl = Run(in, 0);
    const Planes cpu = Run(in, 1);
    EXPECT_EQ(cl.y, cpu.y);
    EXPECT_EQ(cl.uv, cpu.uv);
    // Equal outputs could still both be wrong, so the values are checked against the input as
    // well. One unit is enough, since the two were compared above.
    for (std::size_t i = 0; i < in.y.size(); ++i) ASSERT_EQ(cl.y[i], 255 - in.y[i]) << i;
    EXPECT_EQ(cl.uv, in.uv);
}

TEST_P(LumaInvertEndToEnd, ASelectionWithoutUnitFailsTheFrame) {
    // No unit is registered for 2, yet setting the property and queueing the feature both succeed.
    // The error comes out at EndFrame.
    ASSERT_EQ(feature->SetProperty(L"LumaInvertUnit", oxa_int32{2}), OxaResult::Ok);
    OxaFrameImpl input, output;
    InitFrame(&input);
    InitFrame(&output);
    OxaPropertyStorageImpl context;
    ASSERT_EQ(processor->BeginFrame(&input, &context), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(feature), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::Fail);
}

INSTANTIATE_TEST_SUITE_P(Nv12, LumaInvertEndToEnd, ::testing::Values(std::make_pair(8, 4), std::make_pair(64, 64)),
                         [](const auto& info) {
                             // Gives names such as 8x4, built from letters and digits because
                             // gtest rejects most other characters in test names.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
