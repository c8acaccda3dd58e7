// Every device call of a frame that makes all of the compensator's steps
// (fallback analysis, interpolation, static gain) failed in turn, after
// frames that fill its history: the failure is reported and the next frame
// gives the picture of a run that never failed. Every frame sees the same
// references and vectors, so a history that a failed frame moved on holds
// the same pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "features/framerateconversion/frc_compensator.h"
#include "features/motionestimation/vectors_me2.h"
#include "oxa/property_storage_impl.h"
#include "oxa/pyramid_storage.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Repeats one identical frame so that any difference in the output can only come from a failed
// device call. A run owns its compensator, context and source, fills the history in its
// constructor, and then offers Frame and Output to the fault walk, which gets new runs from the
// factory that WalkLevel passes it. The random content comes from fixed seeds, because pictures of
// separate runs are compared and must agree byte for byte. The walk is repeated for three
// compensator classes and, for one of them, two blur units.
constexpr int kW = 64, kH = 32;

template <class Level>
class FrcRun : public FaultWalkRun {
public:
    FrcRun(OxaDeviceImpl* device, const char* name, oxa_int32 blurUnit) : m_device(device), m_harness(device, name) {
        Level& f = m_harness.filter;
        EXPECT_EQ(f.SetProperty(L"FrcVIBlurImage", blurUnit), OxaResult::Ok);
        // Both flags are set once and stay set, so each frame of the run goes through the fallback
        // analysis as well.
        EXPECT_EQ(f.SetProperty(L"MakeFallbackProcessing", true), OxaResult::Ok);
        EXPECT_EQ(f.SetProperty(L"MakeReferenceProc", true), OxaResult::Ok);
        const FaultWalkPicture older = VariedPicture(kW, kH, 31), newer = VariedPicture(kW, kH, 37);
        EXPECT_EQ(OxaCircularBuffer::Create(4, &m_ringY), OxaResult::Ok);
        EXPECT_EQ(OxaCircularBuffer::Create(4, &m_ringUV), OxaResult::Ok);
        // Pushed in this order, ages 3 and 2 hold the older picture and ages 1 and 0 the newer.
        // The neighbours at ages 2 and 1 therefore differ, and a blend of them is unlike either
        // one.
        for (const FaultWalkPicture* p : {&older, &older, &newer, &newer}) {
            m_ringY->Push(Plane(OxaChannelOrder::R, kW, kH, p->y).Get());
            m_ringUV->Push(Plane(OxaChannelOrder::RG, kW / 2, kH / 2, p->uv).Get());
        }
        m_context.SetProperty(L"FrcReferenceYFramesQueue", static_cast<OxaInterface*>(m_ringY.Get()));
        m_context.SetProperty(L"FrcReferenceUVFramesQueue", static_cast<OxaInterface*>(m_ringUV.Get()));
        // Vectors of a few pixels either way, companions of varied costs.
        std::mt19937 random(41);
        // Both fields draw from the one generator, so they differ from each other but are the same
        // in every run.
        for (const wchar_t* key : {L"ME2_VectorsPyramid_FWD", L"ME2_VectorsPyramid_BWD"}) {
            OxaInterfacePtr<OxaPyramidStorage> pyramid;
            EXPECT_EQ(OxaPyramidStorage::Create(1, &pyramid), OxaResult::Ok);
            OxaInterfacePtr<VectorsME2> level0;
            EXPECT_EQ(VectorsME2::Create(device, kW / 8, kH / 8, 8, 8, 2.0f, &level0), OxaResult::Ok);
            std::vector<MEVector> vectors(kW / 8 * kH / 8);
            for (MEVector& v : vectors)
                v = {static_cast<oxa_int16>(static_cast<int>(random() % 9) - 4),
                     static_cast<oxa_int16>(static_cast<int>(random() % 5) - 2)};
            std::vector<std::uint8_t> bytes(vectors.size() * sizeof(MEVector)), info(bytes.size());
            std::memcpy(bytes.data(), vectors.data(), bytes.size());
            // Companion bytes stay within 0 to 63.
            for (std::uint8_t& b : info) b = static_cast<std::uint8_t>(random() % 64);
            WritePlane(level0->GetVectorsImage(), bytes);
            WritePlane(level0->GetAddInfoImage(), info);
            pyramid->Set(0, level0.Get());
            m_context.SetProperty(key, static_cast<OxaInterface*>(pyramid.Get()));
        }
        OxaInterfacePtr<OxaPyramidStorage> luma;
        EXPECT_EQ(OxaPyramidStorage::Create(3, &luma), OxaResult::Ok);
        // Levels of 64x32, 32x16 and 8 rows of 16 are all filled, so that one setup serves each of
        // the compensator classes walked below.
        for (oxa_uint32 k = 0; k < 3; ++k)
            luma->Set(k, Plane(OxaChannelOrder::R, kW >> k, kH >> k, VariedPicture(kW >> k, kH >> k, 43 + k).y).Get());
        m_context.SetProperty(L"PyramidScalerData", static_cast<OxaInterface*>(luma.Get()));
        m_source.SetAllowedPlanes(OxaNv12Planes());
        m_source.AttachPlane(OxaPlaneId::PlaneY, Plane(OxaChannelOrder::R, kW, kH, newer.y).Get());
        m_source.AttachPlane(OxaPlaneId::PlaneUV, Plane(OxaChannelOrder::RG, kW / 2, kH / 2, newer.uv).Get());
        // Enough frames for both vector rings and the blurred ring to be full.
        for (int n = 0; n < 3; ++n) EXPECT_EQ(Frame(), OxaResult::Ok) << "history frame " << n;
    }
    // A new output frame per call keeps planes attached by an earlier or failed frame out of the
    // picture that Output reads.
    OxaResult Frame() override {
        m_out = std::make_unique<OxaFrameImpl>(OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH);
        m_out->SetAllowedPlanes(OxaNv12Planes());
        return m_harness.filter.Process(&m_context, &m_source, m_out.get());
    }
    // Luma comes first, then chroma: 2048 + 1024 = 3072 bytes for 64x32. An absent plane is
    // recorded as a test failure and adds no bytes, so the reading goes on without a null access.
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes;
        for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
            OxaImage* plane = m_out->GetPlane(id);
            EXPECT_NE(plane, nullptr);
            if (!plane) continue;
            const std::vector<std::uint8_t> b = ReadPlane(plane);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        return bytes;
    }

private:
    OxaInterfacePtr<OxaImage> Plane(OxaChannelOrder order, int width, int height, const std::vector<std::uint8_t>& b) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(m_device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                       OxaMemoryFlags::None, width, height, &image),
                  OxaResult::Ok);
        // The plane just allocated tells how many bytes it takes, and the picture is cut to that
        // length. The vector passed in must hold at least as many, otherwise the end iterator
        // would lie outside it.
        WritePlane(image.Get(), std::vector<std::uint8_t>(b.begin(), b.begin() + ReadPlane(image.Get()).size()));
        return image;
    }
    OxaDeviceImpl* m_device;
    FilterHarness<Level> m_harness;
    OxaPropertyStorageImpl m_context;
    OxaInterfacePtr<OxaCircularBuffer> m_ringY, m_ringUV;
    OxaFrameImpl m_source{OxaFrameFormat::NV12, OxaFrameType::Progressive, kW, kH};
    std::unique_ptr<OxaFrameImpl> m_out;
};

template <class Level>
void WalkLevel(OxaDeviceImpl* device, const char* name, oxa_int32 blurUnit) {
    SCOPED_TRACE(testing::Message() << name << " blur unit " << blurUnit);
    // The factory gives the walk a run with fresh history whenever it asks for one. The result has
    // to be above zero, so a walk that came back with nothing does not pass as a success.
    EXPECT_GT(WalkFaults([&] { return std::make_unique<FrcRun<Level>>(device, name, blurUnit); }), 0);
}

TEST(FrcFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    WalkLevel<FrcVICompensatorHi>(device, "FrcVICompensatorHi", 0);
    WalkLevel<FrcVICompensatorHi>(device, "FrcVICompensatorHi", 1);
    WalkLevel<FrcVICompensatorMiddle>(device, "FrcVICompensatorMiddle", 0);
    WalkLevel<FrcVICompensatorLow>(device, "FrcVICompensatorLow", 0);
}

}  // namespace
