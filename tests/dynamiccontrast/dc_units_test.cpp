// The histogram, table and chroma-gain units: kernel against host twin on the
// same planes, the dither's values, and what each leaves alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "features/dynamiccontrast/dynamic_contrast_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

class DcUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // The copy is blocking, so the caller's bytes may go away once this returns; Gain relies on
    // that when it passes the address of its own parameter. Helpers that return a value use
    // EXPECT, because a failing ASSERT needs a function returning void.
    OxaInterfacePtr<OxaBuffer> NewBuffer(qor_size size, const void* bytes) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
        return buffer;
    }
    std::vector<oxa_uint32> Histogram(GatherHistogramUnit& unit, OxaImage* plane, oxa_uint32 startX, oxa_uint32 startY) {
        // The buffer starts with 7 in each bin, so a unit that adds to old contents instead of
        // starting from zero ends up 7 too high.
        std::vector<oxa_uint32> h(256, 7);
        OxaInterfacePtr<OxaBuffer> out = NewBuffer(1024, h.data());
        EXPECT_EQ(unit.GatherHistogram(plane, out.Get(), startX, startY), OxaResult::Ok);
        EXPECT_EQ(out->CopyToHost(OxaSync::Blocking, 1024, h.data()), OxaResult::Ok);
        return h;
    }
    // The luma bytes the unit writes over a guard-filled plane.
    Bytes Table(FloatLUTUnit& unit, int width, int height, const Bytes& in, const std::vector<float>& table,
                oxa_uint32 startX = 0, oxa_uint32 startY = 0) {
        OxaInterfacePtr<OxaImage> src = NewPlaneWith(device, width, height, in);
        OxaInterfacePtr<OxaImage> dst = NewPlaneWith(device, width, height, Bytes(in.size(), 0xA5));
        OxaInterfacePtr<OxaBuffer> lut = NewBuffer(1024, table.data());
        EXPECT_EQ(unit.FloatLUT(lut.Get(), src.Get(), dst.Get(), startX, startY), OxaResult::Ok);
        // The unit may leave its work in the queue, so the queue is drained before the plane is
        // read and the local buffers are released.
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return ReadPlane(dst.Get());
    }
    // The width is in UV pairs, so in holds uvWidth x 2 x uvHeight bytes. The start column counts
    // bytes and the start row counts chroma rows: 8, 1 begins at the fifth pair of the second row.
    Bytes Gain(GainUVUnit& unit, int uvWidth, int uvHeight, const Bytes& in, float gain, oxa_uint32 startX = 0,
               oxa_uint32 startY = 0) {
        OxaInterfacePtr<OxaImage> src = NewPlaneWith(device, uvWidth, uvHeight, in, OxaChannelOrder::RG);
        OxaInterfacePtr<OxaImage> dst =
            NewPlaneWith(device, uvWidth, uvHeight, Bytes(in.size(), 0xA5), OxaChannelOrder::RG);
        OxaInterfacePtr<OxaBuffer> g = NewBuffer(4, &gain);
        EXPECT_EQ(unit.GainUV(src.Get(), dst.Get(), g.Get(), startX, startY), OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return ReadPlane(dst.Get());
    }
    OxaDeviceImpl* device = nullptr;
};

Bytes RandomBytes(std::mt19937& random, std::size_t n) {
    Bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
}

TEST_F(DcUnits, HistogramsCountEveryByteOfTheRegionOnce) {
    std::mt19937 random(1);
    GatherHistogramUnitCL cl(device, 0);
    GatherHistogramUnitCPU cpu(device, 0);
    // Widths that are no multiple of 4 leave padding in the last texel; heights of
    // one band of rows, of several, and (narrow: 16 groups) of bands longer than
    // the least; starts on whole texels (where both units agree).
    const struct {
        // Padding must not be counted: at 13 x 3 a row takes 4 texels, 16 places for 13 bytes, and
        // the bins must still add up to 39. The start 68, 8 in 70 x 9 leaves two bytes of the last
        // row, both in a partly filled texel.
        int width, height;
        oxa_uint32 startX, startY;
    } cases[] = {{1366, 10, 0, 0}, {1366, 300, 0, 0}, {13, 3, 0, 0}, {1, 1, 0, 0}, {64, 130, 8, 5}, {70, 9, 68, 8},
                   {20, 700, 0, 3}};
    for (const auto& c : cases) {
        const Bytes in = RandomBytes(random, static_cast<std::size_t>(c.width) * c.height);
        OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, c.width, c.height, in);
        // The reference is a plain count over the host bytes, independent of both units, so an
        // error they share would still show.
        std::vector<oxa_uint32> expected(256, 0);
        for (int y = static_cast<int>(c.startY); y < c.height; ++y)
            for (int x = static_cast<int>(c.startX); x < c.width; ++x) ++expected[in[y * c.width + x]];
        EXPECT_EQ(Histogram(cl, plane.Get(), c.startX, c.startY), expected) << c.width << "x" << c.height << " CL";
        EXPECT_EQ(Histogram(cpu, plane.Get(), c.startX, c.startY), expected) << c.width << "x" << c.height << " CPU";
    }
}

// A start column inside a texel: the kernel starts at the next whole texel, the
// host twin at the column itself.
TEST_F(DcUnits, AStartInsideATexelStartsTheKernelAtTheNextTexel) {
    // With all bytes at 50, bin 50 is the size of the region. From column 5 the kernel counts
    // columns 8 .. 15, 8 in each of 2 rows, and the host twin columns 5 .. 15, 11 in each.
    const Bytes in(16 * 2, 50);
    OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, 16, 2, in);
    GatherHistogramUnitCL cl(device, 0);
    GatherHistogramUnitCPU cpu(device, 0);
    EXPECT_EQ(Histogram(cl, plane.Get(), 5, 0)[50], 2u * 8);
    EXPECT_EQ(Histogram(cpu, plane.Get(), 5, 0)[50], 2u * 11);
}

TEST_F(DcUnits, TheDitherAddsItsFixedFractions) {
    // The height has to exceed 256, because rows 128 and 256 are both compared with row 0.
    constexpr int kWidth = 1920, kHeight = 260;
    std::vector<float> table(256);
    // Entries halfway between two levels make the dither visible: input 100 looks up 100.5 and
    // comes out as 100 or 101, depending on the fraction added at that position.
    for (int i = 0; i < 256; ++i) table[i] = i + 0.5f;
    FloatLUTUnitCL cl(device, 0);
    FloatLUTUnitCPU cpu(device, 0);
    for (FloatLUTUnit* unit : {static_cast<FloatLUTUnit*>(&cl), static_cast<FloatLUTUnit*>(&cpu)}) {
        SCOPED_TRACE(unit == &cl ? "CL" : "CPU");
        const Bytes out = Table(*unit, kWidth, kHeight, Bytes(kWidth * kHeight, 100), table);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{100, 100, 100, 100, 101, 100, 100, 100}));
        for (const int y : {128, 256})
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + kWidth, out.begin() + y * kWidth)) << y;
        // Neighbouring rows must differ, or a dither that ignores the row would pass the check for
        // repeats.
        EXPECT_FALSE(std::equal(out.begin(), out.begin() + kWidth, out.begin() + kWidth));
    }
}

TEST_F(DcUnits, TableKernelAndHostTwinWriteTheSameBytes) {
    std::mt19937 random(2);
    FloatLUTUnitCL cl(device, 0);
    FloatLUTUnitCPU cpu(device, 0);
    // The 140 rows of the first case go past the 128 after which the dither repeats, and widths
    // 1366 and 5 end in a partly filled texel.
    const struct {
        int width, height;
        oxa_uint32 startX, startY;
    } cases[] = {{1366, 140, 0, 0}, {5, 3, 0, 0}, {64, 20, 8, 3}};
    for (const auto& c : cases) {
        std::vector<float> table(256);
        // Each entry is up to 10 levels away from its index, so the table can reach from -10 to
        // 265. Both units have to bring entries outside 0 .. 255 into a byte in the same way.
        for (int i = 0; i < 256; ++i) table[i] = i + (random() % 2001) / 100.0f - 10.0f;
        const Bytes in = RandomBytes(random, static_cast<std::size_t>(c.width) * c.height);
        const Bytes a = Table(cl, c.width, c.height, in, table, c.startX, c.startY);
        const Bytes b = Table(cpu, c.width, c.height, in, table, c.startX, c.startY);
        // The kernel seeds its dither from positions within the region, the host
        // twin from absolute ones: the same bytes for a start of 0, 0, else within
        // one level. Outside the region the guard stays.
        const bool origin = c.startX == 0 && c.startY == 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int i = y * c.width + x;
                // The unit itself leaves bytes outside the region alone; it does not copy the
                // source there.
                if (y < static_cast<int>(c.startY) || x < static_cast<int>(c.startX)) {
                    ASSERT_EQ(a[i], 0xA5);
                    ASSERT_EQ(b[i], 0xA5);
                } else {
                    ASSERT_LE(std::abs(a[i] - b[i]), origin ? 0 : 1) << c.width << "x" << c.height << " " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(DcUnits, ChromaGainKernelAndHostTwinWriteTheSameBytes) {
    std::mt19937 random(4);
    GainUVUnitCL cl(device, 0);
    GainUVUnitCPU cpu(device, 0);
    for (const float gain : {1.0f, 0.8f, 1.2f, 1.0371f}) {
        for (const int uvWidth : {683, 2, 32}) {
            // Random bytes include extremes that a gain drives out of range: at 1.2, 0 gives -25.1
            // and 255 gives 280.9 by the formula below, so both units must limit them alike.
            const Bytes in = RandomBytes(random, static_cast<std::size_t>(uvWidth) * 2 * 9);
            const Bytes a = Gain(cl, uvWidth, 9, in, gain);
            EXPECT_EQ(a, Gain(cpu, uvWidth, 9, in, gain)) << gain << " " << uvWidth;
            // A gain of 1 must return the input exactly: 200 becomes 72 + 128.5 = 200.5, and
            // dropping the fraction gives 200 again.
            if (gain == 1.0f) {
                EXPECT_EQ(a, in);
            }
        }
    }
    // Rows are 64 bytes long, so out[64 + 8] is the first byte of the region started at 8, 1, and
    // out[64 + 7] is the guard just before it.
    const Bytes in(32 * 2 * 4, 200);
    for (GainUVUnit* unit : {static_cast<GainUVUnit*>(&cl), static_cast<GainUVUnit*>(&cpu)}) {
        const Bytes out = Gain(*unit, 32, 4, in, 1.2f, 8, 1);
        EXPECT_EQ(out[0], 0xA5);
        EXPECT_EQ(out[64 + 7], 0xA5);
        // The fraction of 214.9 is dropped; rounding to nearest would give 215.
        EXPECT_EQ(out[64 + 8], 214);  // 72 x 1.2 + 128.5
    }
}

TEST_F(DcUnits, BadArgumentsAreRefusedAndTraced) {
    OxaInterfacePtr<OxaImage> a = NewPlaneWith(device, 8, 4, Bytes(32, 1));
    // Same height as a but 12 columns instead of 8, so the pair is refused for its differing
    // sizes.
    OxaInterfacePtr<OxaImage> b = NewPlaneWith(device, 12, 4, Bytes(48, 1));
    std::vector<float> table(256, 0.0f);
    OxaInterfacePtr<OxaBuffer> lut = NewBuffer(1024, table.data());
    FloatLUTUnitCL lutCl(device, 0);
    FloatLUTUnitCPU lutCpu(device, 0);
    GainUVUnitCL gainCl(device, 0);
    GainUVUnitCPU gainCpu(device, 0);
    GatherHistogramUnitCL histCl(device, 0);
    AdjustHistogramUnitCL adjustCl(device, 0);
    // Set up after the planes, buffers and units, right before the refused calls, because the
    // records are counted at the end.
    TraceCapture traces;
    EXPECT_NE(lutCl.FloatLUT(lut.Get(), a.Get(), b.Get(), 0, 0), OxaResult::Ok);
    EXPECT_NE(lutCpu.FloatLUT(lut.Get(), a.Get(), b.Get(), 0, 0), OxaResult::Ok);
    EXPECT_NE(gainCl.GainUV(a.Get(), b.Get(), lut.Get(), 0, 0), OxaResult::Ok);
    EXPECT_NE(gainCpu.GainUV(a.Get(), nullptr, lut.Get(), 0, 0), OxaResult::Ok);
    EXPECT_NE(histCl.GatherHistogram(nullptr, lut.Get(), 0, 0), OxaResult::Ok);
    EXPECT_NE(adjustCl.AdjustHistogram(lut.Get(), lut.Get(), lut.Get(), 1, 1.0f, 1.0f, true, nullptr), OxaResult::Ok);
    // Six refused calls, six records: a refusal without a trace, or one that is traced twice,
    // changes the count.
    EXPECT_EQ(traces.Records().size(), 6u);
}

}  // namespace
