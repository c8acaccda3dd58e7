// The cadence units, CL and CPU: the statistics of uniform fields, the CL
// kernel against the CPU unit on the rows and columns the kernel measures,
// the weave byte for byte with the row padding untouched, and bad arguments.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "features/deinterlace/cadence_units.h"
#include "support/device_fixture.h"
#include "support/padded_plane.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Statistics = std::array<oxa_uint32, 4>;
constexpr std::uint8_t kGuard = 0xA5;

// A plane of width x rows bytes; rows of width / 2 RG pixels for chroma.
struct HostPlane {
    int width;
    int rows;
    Bytes bytes;
    std::uint8_t At(int x, int y) const { return bytes[static_cast<std::size_t>(y) * width + x]; }
};

HostPlane Uniform(int width, int rows, std::uint8_t value) {
    return {width, rows, Bytes(static_cast<std::size_t>(width) * rows, value)};
}

HostPlane Random(int width, int rows, std::mt19937& random) {
    HostPlane plane{width, rows, Bytes(static_cast<std::size_t>(width) * rows)};
    for (auto& b : plane.bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
    return plane;
}

// Rows firstRow, firstRow + 2, ... and columns firstColumn .. firstColumn + width - 1.
HostPlane Decimated(const HostPlane& plane, int firstRow, int firstColumn, int width) {
    HostPlane out{width, (plane.rows - firstRow + 1) / 2, {}};
    for (int y = firstRow; y < plane.rows; y += 2)
        for (int x = firstColumn; x < firstColumn + width; ++x) out.bytes.push_back(plane.At(x, y));
    return out;
}

class CadenceUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    OxaInterfacePtr<OxaImage> Field(const HostPlane& plane, bool chroma = false) {
        return NewPlaneWith(device, chroma ? plane.width / 2 : plane.width, plane.rows, plane.bytes,
                            chroma ? OxaChannelOrder::RG : OxaChannelOrder::R);
    }

    // The unit's statistics over a buffer that starts as start.
    Statistics Measure(CadenceDetect& unit, const HostPlane& p, const HostPlane& c, const HostPlane& n, int isOdd,
                       Statistics start = {}) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, sizeof(Statistics), &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, sizeof(start), start.data()), OxaResult::Ok);
        auto prev = Field(p), curr = Field(c), next = Field(n);
        EXPECT_EQ(unit.CadenceFeatureExtracting(prev.Get(), curr.Get(), next.Get(), isOdd, buffer.Get()),
                  OxaResult::Ok);
        Statistics result{};
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, sizeof(result), result.data()), OxaResult::Ok);
        return result;
    }

    OxaDeviceImpl* device = nullptr;
};

// Uniform previous, current and next fields of 38 x 14: every measured pixel
// alike. CL measures 7 texels of 4 pixels on 5 rows, CPU 36 pixels on 12 rows.
TEST_F(CadenceUnits, StatisticsOfUniformFields) {
    struct Case {
        std::uint8_t prev, curr, next;
        bool comb, diff;
        oxa_uint32 maxDiff;
    } const cases[] = {
        {0, 0, 100, true, true, 100},   // woven next and current comb, next differs from prev
        {0, 100, 100, false, true, 100},
        {100, 0, 100, false, false, 0},
        {50, 50, 50, false, false, 0},
        {0, 0, 20, false, true, 20},  // |d| = 80: differing, but combing needs more than 80
        {0, 0, 21, true, true, 21},
    };
    CadenceDetectCL cl(device, 0);
    CadenceDetectCPU cpu(device, 0);
    struct Implementation {
        CadenceDetect& unit;
        oxa_uint32 pixels;
    } const implementations[] = {{cl, 28 * 5}, {cpu, 36 * 12}};
    const Statistics start{5, 1, 2, 9};
    for (const Case& c : cases)
        for (const Implementation& impl : implementations)
            for (int isOdd : {0, 1}) {
                SCOPED_TRACE(testing::Message() << int(c.prev) << "/" << int(c.curr) << "/" << int(c.next) << " "
                                                << impl.pixels << " odd " << isOdd);
                const Statistics s = Measure(impl.unit, Uniform(38, 14, c.prev), Uniform(38, 14, c.curr),
                                             Uniform(38, 14, c.next), isOdd, start);
                EXPECT_EQ(s[0], std::max<oxa_uint32>(5, c.maxDiff));
                EXPECT_EQ(s[1], 1 + (c.diff ? impl.pixels : 0));
                EXPECT_EQ(s[2], 2 + (c.comb ? impl.pixels : 0));
                EXPECT_EQ(s[3], 9u);
            }
}

// The kernel measures every other row pair and whole texels: the CPU unit on
// those rows (of the field's parity) and columns gives the same statistics.
TEST_F(CadenceUnits, TheKernelMatchesTheCpuUnitOnItsRowsAndColumns) {
    struct Size {
        int width, rows;
    } const sizes[] = {{38, 14}, {64, 32}, {181, 40}, {720, 36}, {11, 40}, {64, 5}};  // the last two: nothing measured
    std::mt19937 random(7);
    CadenceDetectCL cl(device, 0);
    CadenceDetectCPU cpu(device, 0);
    for (const Size& size : sizes)
        for (int isOdd : {0, 1}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows << " odd " << isOdd);
            // Smooth fields with noise, so that some pixels comb and some do not.
            HostPlane p = Random(size.width, size.rows, random), c = p, n = p;
            for (std::size_t i = 0; i < p.bytes.size(); ++i) {
                c.bytes[i] = static_cast<std::uint8_t>((c.bytes[i] & 0x3F) + 96 * ((i / size.width) & 1));
                n.bytes[i] = static_cast<std::uint8_t>((random() & 0x7F) + (i % 3) * 40);
            }
            const int columns = 4 * (size.width / 4) - 6;
            const Statistics expected = Measure(cpu, Decimated(p, isOdd, 3, columns), Decimated(c, 1 - isOdd, 3, columns),
                                                Decimated(n, isOdd, 3, columns), isOdd);
            const bool measured = size.width >= 12 && size.rows >= 6;
            EXPECT_EQ(expected[2] > 0, measured);
            EXPECT_LE(expected[2], expected[1]);
            EXPECT_EQ(Measure(cl, p, c, n, isOdd), expected);
        }
}

// Output row y is row y / 2 of top (y even) or bottom (y odd), every byte of
// the row; the padding after it keeps its bytes.
TEST_F(CadenceUnits, WeaveWritesEveryByteOfEachRowAndNothingPast) {
    struct Case {
        bool chroma;
        int rowBytes;
        int fieldRows;
    } const cases[] = {{false, 37, 5}, {false, 64, 4}, {true, 38, 3}, {false, 1, 2}, {true, 722, 6}};
    std::mt19937 random(11);
    CadenceReconstructCL cl(device, 0);
    CadenceReconstructCPU cpu(device, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowBytes << (c.chroma ? " chroma" : " luma"));
        const HostPlane top = Random(c.rowBytes, c.fieldRows, random);
        const HostPlane bottom = Random(c.rowBytes, c.fieldRows, random);
        auto topImage = Field(top, c.chroma), bottomImage = Field(bottom, c.chroma);
        for (CadenceReconstruct* unit : {static_cast<CadenceReconstruct*>(&cl), static_cast<CadenceReconstruct*>(&cpu)}) {
            PaddedPlane out(device, c.chroma, c.chroma ? c.rowBytes / 2 : c.rowBytes, 2 * c.fieldRows);
            out.Fill(kGuard);
            ASSERT_EQ(unit->ReconstructWeave(topImage.Get(), bottomImage.Get(), out.OnDevice(), 0), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            const Bytes all = out.All();
            for (int y = 0; y < 2 * c.fieldRows; ++y)
                for (int x = 0; x < out.Pitch(); ++x) {
                    const std::uint8_t expected = x >= c.rowBytes ? kGuard : (y & 1 ? bottom : top).At(x, y / 2);
                    ASSERT_EQ(all[static_cast<std::size_t>(y) * out.Pitch() + x], expected)
                        << (unit == &cl ? "CL" : "CPU") << " byte " << x << " of row " << y;
                }
        }
    }
}

TEST_F(CadenceUnits, MissingPlanesAndShortBuffersAreRefused) {
    CadenceDetectCL detectCl(device, 0);
    CadenceDetectCPU detectCpu(device, 0);
    CadenceReconstructCL weaveCl(device, 0);
    CadenceReconstructCPU weaveCpu(device, 0);
    auto field = Field(Uniform(16, 4, 1));
    OxaInterfacePtr<OxaBuffer> shortBuffer, buffer;
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::None, 8, &shortBuffer), OxaResult::Ok);
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::None, 16, &buffer), OxaResult::Ok);
    for (CadenceDetect* unit : {static_cast<CadenceDetect*>(&detectCl), static_cast<CadenceDetect*>(&detectCpu)}) {
        TraceCapture traces;
        EXPECT_EQ(unit->CadenceFeatureExtracting(field.Get(), nullptr, field.Get(), 0, buffer.Get()),
                  OxaResult::InvalidPointer);
        EXPECT_EQ(unit->CadenceFeatureExtracting(field.Get(), field.Get(), field.Get(), 0, nullptr),
                  OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"pPrevField && pCurrField && pNextField && pDetectionResult"));
        EXPECT_EQ(unit->CadenceFeatureExtracting(field.Get(), field.Get(), field.Get(), 0, shortBuffer.Get()),
                  OxaResult::InvalidArgument);
        EXPECT_TRUE(traces.Contains(L"pDetectionResult->GetSize() >= 16"));
    }
    for (CadenceReconstruct* unit :
         {static_cast<CadenceReconstruct*>(&weaveCl), static_cast<CadenceReconstruct*>(&weaveCpu)}) {
        TraceCapture traces;
        EXPECT_EQ(unit->ReconstructWeave(field.Get(), nullptr, field.Get(), 0), OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"pTop && pBottom && pOut"));
    }
}

}  // namespace
