// The denoise units, CL and CPU, on the same planes: they agree up to the
// rounding of exact halves (CL to even, CPU up), the field unit's horizontal
// clamp starts above a span of 12, and the strength mapping's values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "features/temporaldenoise/temporal_denoise_support.h"
#include "features/temporaldenoise/temporal_denoise_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks that the CL and CPU units blend a plane with its previous output alike, and that
// strengths map to the right slope. The parameterised tests draw a current plane and a previous
// one close to it, run both through each unit on one shared device, and recompute the blend
// wherever the two results differ. The later tests set single bytes by hand to reach the field
// unit's row clamp, and pass unsuitable images to check the refusals. Without an OpenCL device the
// plane tests are skipped, those of the CPU units too.
TEST(MapTemporalDenoiseStrength, GivesTheSlopeOfEachStrength) {
    // Only at strength 64 does the flag change the slope; at 1 and 100 both settings give the same
    // value.
    const struct {
        float strength;
        bool progressiveOrHd;
        float coeff;
    } cases[] = {{1, true, 1.8f},      {1, false, 1.8f},      {64, true, 0.10645f},
                 {64, false, 0.06703f}, {100, true, 0.02951f}, {100, false, 0.02951f}};
    // The tolerance is half a unit of the fifth decimal, the last one that the table gives.
    for (const auto& c : cases)
        EXPECT_NEAR(MapTemporalDenoiseStrength(c.strength, c.progressiveOrHd), c.coeff, 5e-6)
            << c.strength << " " << c.progressiveOrHd;
}

struct PlaneCase {
    int width;  // pixels
    int height;
    bool chroma;
    float coeff;
};

// The index keeps names unique. The slope stays out because a test name may not hold its decimal
// point. The first case becomes 1366x9Y_0.
std::string CaseName(const ::testing::TestParamInfo<PlaneCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
           (info.param.chroma ? "UV" : "Y") + "_" + std::to_string(info.index);
}

class DenoiseUnits : public ::testing::TestWithParam<PlaneCase> {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // A chroma pixel holds two bytes, so a plane 683 pixels wide has 1366 bytes in a row.
    int RowBytes() const { return GetParam().width * (GetParam().chroma ? 2 : 1); }
    OxaInterfacePtr<OxaImage> NewPlane(const Bytes& bytes) {
        return NewPlaneWith(device, GetParam().width, GetParam().height, bytes,
                            GetParam().chroma ? OxaChannelOrder::RG : OxaChannelOrder::R);
    }
    // Bytes near base: small differences, so that blends and clamps both matter.
    Bytes Near(const Bytes& base, int spread) {
        Bytes out(base.size());
        for (std::size_t i = 0; i < base.size(); ++i)
            out[i] = static_cast<std::uint8_t>(std::clamp(int{base[i]} + int(random() % (2 * spread + 1)) - spread, 0, 255));
        return out;
    }
    Bytes Random() {
        Bytes out(static_cast<std::size_t>(RowBytes()) * GetParam().height);
        for (auto& b : out) b = static_cast<std::uint8_t>(64 + random() % 128);
        return out;
    }
    // The unit's bytes for cur and prev.
    template <class Unit>
    Bytes Run(Unit& unit, const Bytes& cur, const Bytes& prev) {
        // The destination starts as 0xA5, so a byte that the unit leaves unwritten shows up unless
        // 165 happens to be its right value.
        OxaInterfacePtr<OxaImage> src = NewPlane(cur), previous = NewPlane(prev), dst = NewPlane(Bytes(cur.size(), 0xA5));
        EXPECT_EQ(unit.Denoise(src.Get(), previous.Get(), dst.Get(), GetParam().coeff), OxaResult::Ok);
        // The queue must be finished before the read, since Denoise may return with its work only
        // queued.
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return ReadPlane(dst.Get());
    }
    // CL and CPU bytes differ only where the blend is an exact half, and then by one.
    void ExpectAgree(const Bytes& cl, const Bytes& cpu, const Bytes& cur, const Bytes& prev) {
        ASSERT_EQ(cl.size(), cpu.size());
        const float coeff = GetParam().coeff;
        for (std::size_t i = 0; i < cl.size(); ++i) {
            // Not every half makes a difference: 102.5 gives 102 on CL and 103 on the CPU, but
            // 101.5 gives 102 on both.
            if (cl[i] == cpu[i]) continue;
            const float d = float(cur[i]) - float(prev[i]);
            // The weight of the new byte is 0.1 up to a difference of 1.5, then rises by coeff per
            // step until it reaches 1. That is at a difference of 2 for coeff 1.8 and at about 32
            // for 0.02951.
            const float alpha = std::min(std::max(std::fabs(d) * coeff + (0.1f - 1.5f * coeff), 0.1f), 1.0f);
            const float blended = float(prev[i]) + alpha * d;
            ASSERT_EQ(blended - std::floor(blended), 0.5f) << "byte " << i % RowBytes() << " of row " << i / RowBytes();
            ASSERT_EQ(cpu[i], cl[i] + 1) << "byte " << i % RowBytes() << " of row " << i / RowBytes();
        }
    }

    OxaDeviceImpl* device = nullptr;
    // The seed is fixed and each test gets a new fixture, so a failing case repeats with the same
    // bytes.
    std::mt19937 random{20261218};
};

TEST_P(DenoiseUnits, FrameUnitsAgree) {
    // A spread of 40 goes past the difference of about 32 where even the smallest slope reaches
    // full weight, so the planes can hold both partial and full blends.
    const Bytes cur = Random(), prev = Near(cur, 40);
    FrameTemporalDenoiseCL cl(device, 0);
    FrameTemporalDenoiseCPU cpu(device, 0);
    ExpectAgree(Run(cl, cur, prev), Run(cpu, cur, prev), cur, prev);
}

TEST_P(DenoiseUnits, FieldUnitsAgree) {
    const Bytes cur = Random(), prev = Near(cur, 40);
    FieldTemporalDenoiseCL cl(device, 0);
    FieldTemporalDenoiseCPU cpu(device, 0);
    ExpectAgree(Run(cl, cur, prev), Run(cpu, cur, prev), cur, prev);
}

// Equal source and previous output: the output is the source.
TEST_P(DenoiseUnits, APreviousOutputEqualToTheSourceGivesTheSource) {
    const Bytes cur = Random();
    FrameTemporalDenoiseCL frameCl(device, 0);
    FrameTemporalDenoiseCPU frameCpu(device, 0);
    FieldTemporalDenoiseCL fieldCl(device, 0);
    FieldTemporalDenoiseCPU fieldCpu(device, 0);
    // With no difference the blend is the same byte whatever the weight, so equality is exact
    // here, with no allowance for halves.
    EXPECT_EQ(Run(frameCl, cur, cur), cur);
    EXPECT_EQ(Run(frameCpu, cur, cur), cur);
    EXPECT_EQ(Run(fieldCl, cur, cur), cur);
    EXPECT_EQ(Run(fieldCpu, cur, cur), cur);
}

// The slopes are those of the strength table. The sizes go down to a single pixel, which has no
// neighbour in its row or column.
INSTANTIATE_TEST_SUITE_P(Planes, DenoiseUnits,
                         ::testing::Values(PlaneCase{1366, 9, false, 0.02951f}, PlaneCase{683, 7, true, 0.10645f},
                                           PlaneCase{13, 5, false, 0.06703f}, PlaneCase{3, 3, true, 0.02951f},
                                           PlaneCase{1, 1, false, 1.8f}, PlaneCase{70, 20, false, 0.06703f},
                                           PlaneCase{66, 15, true, 0.02951f}, PlaneCase{64, 6, false, 0.10645f},
                                           PlaneCase{33, 8, true, 0.06703f}),
                         CaseName);

class FieldClamp : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> NewPlane(const Bytes& bytes) { return NewPlaneWith(device, kWidth, kRows, bytes); }
    // Row 6 shares its field with rows 4, 8 and 12, and 13 rows make row 12 the last one.
    static constexpr int kWidth = 16, kRows = 13, kX = 8, kY = 6;
    OxaDeviceImpl* device = nullptr;
};

// Byte (8, 6) is 100 with 112 below it and in its previous output: blended to
// 107 inside its field's vertical range; row 12 sets the column's span to 12
// or 13, and only 13 also clamps it to its row's neighbours (all 100).
TEST_F(FieldClamp, TheRowClampStartsAboveASpanOfTwelve) {
    for (const int span : {12, 13}) {
        // The parentheses matter: braces would make a vector of two elements, not 208 bytes of
        // 100.
        Bytes cur(kWidth * kRows, 100), prev(kWidth * kRows, 100);
        cur[(kY + 2) * kWidth + kX] = 112;
        cur[12 * kWidth + kX] = static_cast<std::uint8_t>(100 + span);
        // The difference is 100 - 112 = -12, so the weight is 0.1 + 10.5 * 0.02951, about 0.41,
        // and the blend 112 - 4.92, about 107.
        prev[kY * kWidth + kX] = 112;
        FieldTemporalDenoiseCL cl(device, 0);
        FieldTemporalDenoiseCPU cpu(device, 0);
        FieldTemporalDenoise* const units[] = {&cl, &cpu};
        for (FieldTemporalDenoise* unit : units) {
            // The destination starts as a copy of prev, with 112 at the tested byte, so an
            // unwritten result matches neither 107 nor 100.
            OxaInterfacePtr<OxaImage> src = NewPlane(cur), previous = NewPlane(prev), dst = NewPlane(prev);
            ASSERT_EQ(unit->Denoise(src.Get(), previous.Get(), dst.Get(), 0.02951f), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            EXPECT_EQ(int{ReadPlane(dst.Get())[kY * kWidth + kX]}, span == 12 ? 107 : 100)
                << "span " << span << (unit == &cl ? " CL" : " CPU");
        }
    }
}

TEST_F(FieldClamp, ImagesThatDoNotFitAreRefused) {
    const Bytes flat(kWidth * kRows, 100);
    OxaInterfacePtr<OxaImage> a = NewPlane(flat), b = NewPlane(flat), small;
    // One pixel narrower than the other planes, 15 against 16, with the same 13 rows.
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::None, kWidth - 1, kRows, &small),
              OxaResult::Ok);
    FrameTemporalDenoiseCL frameCl(device, 0);
    FrameTemporalDenoiseCPU frameCpu(device, 0);
    FieldTemporalDenoiseCL fieldCl(device, 0);
    FieldTemporalDenoiseCPU fieldCpu(device, 0);
    const std::vector<std::function<OxaResult(OxaImage*, OxaImage*, OxaImage*)>> units = {
        [&](OxaImage* s, OxaImage* p, OxaImage* d) { return frameCl.Denoise(s, p, d, 0.1f); },
        [&](OxaImage* s, OxaImage* p, OxaImage* d) { return frameCpu.Denoise(s, p, d, 0.1f); },
        [&](OxaImage* s, OxaImage* p, OxaImage* d) { return fieldCl.Denoise(s, p, d, 0.1f); },
        [&](OxaImage* s, OxaImage* p, OxaImage* d) { return fieldCpu.Denoise(s, p, d, 0.1f); }};
    for (const auto& denoise : units) {
        // A new capture for each unit, so the count of 3 covers the three refusals of that unit
        // alone.
        TraceCapture traces;
        EXPECT_EQ(denoise(a.Get(), b.Get(), small.Get()), OxaResult::InvalidArgument);
        // The source is also the destination: the sizes match, yet the call is refused, so a unit
        // cannot work in place.
        EXPECT_EQ(denoise(a.Get(), b.Get(), a.Get()), OxaResult::InvalidArgument);
        EXPECT_EQ(denoise(a.Get(), nullptr, b.Get()), OxaResult::InvalidPointer);
        EXPECT_EQ(traces.Records().size(), 3u);
    }
}

}  // namespace
