// Every device call of a first blit failed in turn, 1:1 and scaled, to NV12
// and to BGRA: the failure is reported and the next frame is that of a run
// that never failed.
#include <gtest/gtest.h>

#include "features/blt/blt_filter.h"
#include "support/device_fixture.h"
#include "support/fault_walk.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Gives the fault walk a blit that it can build from nothing: each object has its own filter,
// context and frames, and shares the device with the others. Prepare writes the picture and a flat
// destination, Frame runs the filter from one to the other, and Output joins the destination's
// planes into one run of bytes for comparison. The test's table picks the path through the filter
// by format, size, scale and adjustment.
struct BltCase {
    const char* name;
    OxaFrameFormat to;
    int width, height;  // of the destination; the source is 48x24
    oxa_int32 scale;
    bool adjust;  // brightness, contrast, hue, saturation and gamma off neutral
};

// The filter from one NV12 picture to a destination set to one value before each frame.
class BltRun : public FaultWalkRun {
public:
    BltRun(OxaDevice* device, const BltCase& c, const FaultWalkPicture& picture)
        : m_harness(device, "Blt"),
          m_picture(picture),
          m_source(NewNv12Frame(device, OxaFrameType::Progressive, picture.width, picture.height)),
          m_destination(std::make_unique<OxaFrameImpl>(c.to, OxaFrameType::Progressive, c.width, c.height)) {
        // The planes are allocated in a step of their own. A constructor cannot use gtest's ASSERT
        // macros, which return from the function, so a failed step is recorded and the set-up goes
        // on.
        EXPECT_EQ(m_destination->AllocatePlanes(device, OxaEnumeratePlanes(c.to, OxaFrameType::Progressive)),
                  OxaResult::Ok);
        BltFilter& f = m_harness.filter;
        EXPECT_EQ(f.SetProperty(PropertyScaling, c.scale), OxaResult::Ok);
        // Cases without adjustment leave the five colour properties unset and run with the
        // filter's defaults.
        if (!c.adjust) return;
        EXPECT_EQ(f.SetProperty(PropertyBrightness, oxa_float{12}), OxaResult::Ok);
        EXPECT_EQ(f.SetProperty(PropertyContrast, oxa_float{1.2f}), OxaResult::Ok);
        EXPECT_EQ(f.SetProperty(PropertyHue, oxa_float{8}), OxaResult::Ok);
        EXPECT_EQ(f.SetProperty(PropertySaturation, oxa_float{1.4f}), OxaResult::Ok);
        EXPECT_EQ(f.SetProperty(PropertyGamma, oxa_float{1.6f}), OxaResult::Ok);
    }
    void Prepare() override {
        WritePlane(m_source->GetPlane(OxaPlaneId::PlaneY), m_picture.y);
        WritePlane(m_source->GetPlane(OxaPlaneId::PlaneUV), m_picture.uv);
        for (OxaPlaneId id : Planes()) {
            OxaImage* plane = m_destination->GetPlane(id);
            // The fill takes its length from reading the plane back, so it fits the format and
            // size of the case.
            WritePlane(plane, std::vector<std::uint8_t>(ReadPlane(plane).size(), 0x5A));
        }
    }
    OxaResult Frame() override { return m_harness.filter.Process(&m_context, m_source.get(), m_destination.get()); }
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes;
        for (OxaPlaneId id : Planes()) {
            const std::vector<std::uint8_t> plane = ReadPlane(m_destination->GetPlane(id));
            bytes.insert(bytes.end(), plane.begin(), plane.end());
        }
        return bytes;
    }

private:
    // A format other than BGRA is taken as NV12, so a new format in the table needs its planes
    // named here for Prepare and Output.
    std::vector<OxaPlaneId> Planes() const {
        if (m_destination->GetFormat() == OxaFrameFormat::BGRA) return {OxaPlaneId::PlaneBGRA};
        return {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV};
    }
    FilterHarness<BltFilter> m_harness;
    FaultWalkPicture m_picture;
    OxaPropertyStorageImpl m_context;
    std::unique_ptr<OxaFrameImpl> m_source, m_destination;
};

TEST(BltFaults, EveryFailedCallIsReportedAndTheNextFrameRecovers) {
    OxaDeviceImpl* device = SharedDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    // The 1:1 cases of the table repeat this size, so the two must change together.
    const FaultWalkPicture picture = VariedPicture(48, 24, 23);
    const BltCase table[] = {
        {"NV12 1:1", OxaFrameFormat::NV12, 48, 24, BltScaleAuto, false},
        {"NV12 1:1 adjusted", OxaFrameFormat::NV12, 48, 24, BltScaleAuto, true},
        {"NV12 bicubic", OxaFrameFormat::NV12, 64, 40, BltScaleBicubic, false},
        {"NV12 Lanczos", OxaFrameFormat::NV12, 32, 16, BltScaleLanczos, false},
        {"BGRA bilinear adjusted", OxaFrameFormat::BGRA, 64, 40, BltScaleBilinear, true},
        {"BGRA Lanczos adjusted", OxaFrameFormat::BGRA, 64, 40, BltScaleLanczos, true},
    };
    for (const BltCase& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(WalkFaults([&] { return std::make_unique<BltRun>(device, c, picture); }), 0);
    }
}

}  // namespace
