// The stabilisation stage: its settings, its negotiation and its pass-through.
#include <gtest/gtest.h>

#include "features/velmovideo2/velmovideo2_filter.h"
#include "oxa/frame_impl.h"
#include "oxa/features_factory.h"
#include "oxa/property_storage_ex_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::TraceCapture;

namespace {

// An NV12 frame over two planes of any sizes.
class PlaneFrame : public OxaFrame {
public:
    // MakeFrame's own image pointers are gone before the frame is used, so these two members are
    // what keeps the planes reachable for the rest of the test.
    PlaneFrame(OxaImage* y, OxaImage* uv) : m_y(y), m_uv(uv) {}
    OxaFrameFormat GetFormat() override { return OxaFrameFormat::NV12; }
    OxaFrameType GetType() override { return OxaFrameType::Progressive; }
    // The size reported is the luma plane's. A frame whose chroma plane does not match it still
    // looks well formed from outside, which is how the copy failure tests get their mismatched
    // planes.
    oxa_int32 GetWidth() override { return m_y->GetWidth(); }
    oxa_int32 GetHeight() override { return m_y->GetHeight(); }
    // Any id other than PlaneY gets the UV plane, so this frame cannot stand for one that lacks a
    // plane.
    OxaImage* GetPlane(const OxaPlaneId& id) override { return id == OxaPlaneId::PlaneY ? m_y.Get() : m_uv.Get(); }
    oxa_uint32 GetPlanesCount() override { return 2; }
    OxaPlanesSet GetPlanesSet() override { return OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV); }
    OxaResult AttachPlane(const OxaPlaneId&, OxaImage*) override { return OxaResult::Fail; }

private:
    OxaInterfacePtr<OxaImage> m_y, m_uv;
};

class VelmoVideo2 : public testing::Test {
protected:
    // The params hold a pointer to the storage and the filter gets a pointer to the params, so all
    // three are fixture members and are filled in this order. A missing device fails the test here
    // instead of skipping it.
    void SetUp() override {
        device = testing_support::SharedDevice();
        ASSERT_NE(device, nullptr);
        params = OxaFilterParams{device, &storage, OXA_FEATURE_ID(VelmoVideo2)};
        filter = std::make_unique<VelmoVideo2Filter>(&params);
        ASSERT_EQ(filter->Init(), OxaResult::Ok);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the filter may still be
    // null when no device was found.
    void TearDown() override {
        if (filter) filter->Terminate();
    }
    // The check is an EXPECT because the ASSERT macros can't be used in a function that returns a
    // value.
    OxaInterfacePtr<OxaImage> Plane(OxaChannelOrder order, int w, int h) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, w, h, &image),
                  OxaResult::Ok);
        return image;
    }
    // An NV12 frame whose planes have the given sizes, filled with the seed's pattern.
    std::unique_ptr<PlaneFrame> MakeFrame(int w, int h, int uvW, int uvH, int seed) {
        // Luma and chroma take neighbouring seeds. Callers give the source 1 and the destination
        // 7, so the four planes of a pair use seeds 1, 2, 7 and 8 and no two share one.
        OxaInterfacePtr<OxaImage> y = Plane(OxaChannelOrder::R, w, h), uv = Plane(OxaChannelOrder::RG, uvW, uvH);
        testing_support::WritePlane(y, testing_support::PatternFor(y, seed));
        testing_support::WritePlane(uv, testing_support::PatternFor(uv, seed + 1));
        return std::make_unique<PlaneFrame>(y, uv);
    }
    static std::vector<std::uint8_t> Bytes(PlaneFrame& frame, OxaPlaneId id) {
        return testing_support::ReadPlane(frame.GetPlane(id));
    }

    OxaDeviceImpl* device = nullptr;
    OxaPropertyStorageExImpl storage;
    OxaFilterParams params{};
    // Declared last so that it is destroyed first, before the storage and params it was built on.
    std::unique_ptr<VelmoVideo2Filter> filter;
};

TEST_F(VelmoVideo2, DeclaresItsThreeSettingsInOrderWithTheirDefaults) {
    struct Setting {
        const wchar_t* name;
        const wchar_t* description;
        oxa_int32 defaultValue, minimum, maximum;
    };
    // The rows must stand in the order in which the filter declares its settings, because the loop
    // below matches them by index.
    const Setting settings[] = {{L"VelmoVideoStrength", L"Velmo Video Strength", 1, 1, 3},
                                {L"VelmoVideoDelay", L"Velmo Video Delay", 1, 0, 5},
                                {L"VelmoVideoZoom", L"Velmo Video Zoom", 95, 100, 100}};
    ASSERT_EQ(storage.GetPropertyInfoCount(), 3u);
    for (qor::qor_size i = 0; i < 3; ++i) {
        const OxaPropertyInfo* info = storage.GetPropertyInfoAt(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, settings[i].name);
        EXPECT_STREQ(info->description, settings[i].description);
        EXPECT_EQ(info->type, OxaVariantType::Int32);
        EXPECT_EQ(info->defaultValue.value.int32Value, settings[i].defaultValue);
        EXPECT_EQ(info->minValue.value.int32Value, settings[i].minimum);
        EXPECT_EQ(info->maxValue.value.int32Value, settings[i].maximum);
        EXPECT_EQ(info->runtime, 1u);
        EXPECT_EQ(info->enumList, nullptr);
    }
    // Read before anything was set, the property gives the declared default as it is, not a value
    // moved into the minimum and maximum.
    oxa_int32 zoom = 0;
    ASSERT_EQ(filter->GetProperty(L"VelmoVideoZoom", &zoom), OxaResult::Ok);
    EXPECT_EQ(zoom, 95);
}

TEST_F(VelmoVideo2, NegotiatesProgressiveNV12AndAnOutputOfTheInputSize) {
    // Format, type and planes start out different from what is expected, so the checks prove that
    // negotiation overwrites them. The size is the caller's and has to survive.
    OxaFrameMeta in{OxaFrameFormat::BGRA, OxaFrameType::Field, 640, 360, OxaPlanesSet::None};
    ASSERT_EQ(filter->NegotiateInput(&in), OxaResult::Ok);
    EXPECT_EQ(in.format, OxaFrameFormat::NV12);
    EXPECT_EQ(in.type, OxaFrameType::Progressive);
    EXPECT_EQ(in.planes, OxaPlaneBit(OxaPlaneId::PlaneY) | OxaPlaneBit(OxaPlaneId::PlaneUV));
    EXPECT_EQ(in.width, 640);

    OxaFrameOutputMeta out{};
    // Both sets are filled beforehand to tell clearing from leaving alone: inPlace must come back
    // empty, while attachable must keep its PlaneUV bit.
    out.inPlace = OxaPlaneBit(OxaPlaneId::PlaneY);
    out.attachable = OxaPlaneBit(OxaPlaneId::PlaneUV);
    ASSERT_EQ(filter->NegotiateOutput(&in, &out), OxaResult::Ok);
    EXPECT_EQ(out.format, OxaFrameFormat::NV12);
    EXPECT_EQ(out.type, OxaFrameType::Progressive);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.height, 360);
    EXPECT_EQ(out.planes, in.planes);
    EXPECT_EQ(out.inPlace, OxaPlanesSet::None);
    EXPECT_EQ(out.attachable, OxaPlaneBit(OxaPlaneId::PlaneUV));

    // The expected traces quote the null check down to its parameter names, so rewording that
    // check in the filter also means changing these strings.
    TraceCapture traces;
    EXPECT_EQ(filter->NegotiateInput(nullptr), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0) failed\n"));
    EXPECT_EQ(filter->NegotiateOutput(&in, nullptr), OxaResult::InvalidArgument);
    EXPECT_EQ(filter->NegotiateOutput(nullptr, &out), OxaResult::InvalidArgument);
    EXPECT_TRUE(traces.Has(L"(pInMeta != 0 && pOutMeta != 0) failed\n"));
}

TEST_F(VelmoVideo2, OutputEqualsInputForEverySetting) {
    // The delay follows the strength, giving the pairs 1 with 3 and 3 with 5, all inside the
    // declared ranges. The settings change between frames on one initialised filter.
    for (const oxa_int32 strength : {1, 3}) {
        ASSERT_EQ(filter->SetPropertyVariant(L"VelmoVideoStrength", OxaVariant(strength)), OxaResult::Ok);
        ASSERT_EQ(filter->SetPropertyVariant(L"VelmoVideoDelay", OxaVariant(strength + 2)), OxaResult::Ok);
        // The destination starts with another pattern, so a Process that wrote nothing could not
        // pass the comparison.
        auto src = MakeFrame(32, 16, 16, 8, 1), dst = MakeFrame(32, 16, 16, 8, 7);
        ASSERT_EQ(filter->Process(nullptr, src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(Bytes(*dst, OxaPlaneId::PlaneY), Bytes(*src, OxaPlaneId::PlaneY));
        EXPECT_EQ(Bytes(*dst, OxaPlaneId::PlaneUV), Bytes(*src, OxaPlaneId::PlaneUV));
    }
}

TEST_F(VelmoVideo2, ALargerDestinationPlaneFailsTheCopyAndIsTraced) {
    // The traces carry the source text of the failing copy call, so these strings must follow any
    // edit of the two calls in Process.
    const std::wstring yCall = L"pSrcFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneY))";
    const std::wstring uvCall =
        L"pSrcFrame->GetPlane(OxaPlaneId::PlaneUV)->Copy(pDstFrame->GetPlane(OxaPlaneId::PlaneUV))";
    {
        // The destination luma has 18 rows against 16 in the source, so the first copy fails.
        // Process must stop there: no chroma trace appears and the destination chroma keeps the
        // bytes saved in uvBefore.
        auto src = MakeFrame(32, 16, 16, 8, 1), dst = MakeFrame(32, 18, 16, 8, 7);
        const auto uvBefore = Bytes(*dst, OxaPlaneId::PlaneUV);
        TraceCapture traces;
        EXPECT_EQ(filter->Process(nullptr, src.get(), dst.get()), OxaResult::Fail);
        EXPECT_TRUE(traces.Has(L"1 : " + yCall + L"\n"));
        EXPECT_FALSE(traces.Contains(uvCall));
        EXPECT_EQ(Bytes(*dst, OxaPlaneId::PlaneUV), uvBefore);
    }
    // Here luma matches and the chroma does not, 4 source rows against 8. Luma is copied first, so
    // a failed Process can leave a destination with new luma and old chroma.
    auto src = MakeFrame(32, 16, 16, 4, 1), dst = MakeFrame(32, 16, 16, 8, 7);
    TraceCapture traces;
    EXPECT_EQ(filter->Process(nullptr, src.get(), dst.get()), OxaResult::Fail);
    EXPECT_TRUE(traces.Has(L"1 : " + uvCall + L"\n"));
    EXPECT_EQ(Bytes(*dst, OxaPlaneId::PlaneY), Bytes(*src, OxaPlaneId::PlaneY));
}

// A frame that lacks a plane (an input surface whose UV plane did not fit)
// is refused, never dereferenced.
TEST_F(VelmoVideo2, AMissingPlaneOrFrameIsRefused) {
    // A real OxaFrameImpl is used because it can be given just its Y plane.
    OxaFrameImpl lumaOnly(OxaFrameFormat::NV12, OxaFrameType::Progressive, 32, 16);
    ASSERT_EQ(lumaOnly.AllocatePlanes(device, OxaPlaneBit(OxaPlaneId::PlaneY)), OxaResult::Ok);
    auto whole = MakeFrame(32, 16, 16, 8, 1);
    // The incomplete frame is tried as source and as destination, then null in both places. The
    // result is InvalidPointer, distinct from the Fail of a copy and the InvalidArgument of
    // negotiation.
    EXPECT_EQ(filter->Process(nullptr, &lumaOnly, whole.get()), OxaResult::InvalidPointer);
    EXPECT_EQ(filter->Process(nullptr, whole.get(), &lumaOnly), OxaResult::InvalidPointer);
    EXPECT_EQ(filter->Process(nullptr, nullptr, whole.get()), OxaResult::InvalidPointer);
    EXPECT_EQ(filter->Process(nullptr, whole.get(), nullptr), OxaResult::InvalidPointer);
}

}  // namespace
