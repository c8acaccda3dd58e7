// CPU-side views, OpenCL read emulation and the software reciprocal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/cpu/opencl_emu.h"
#include "oxa/cpu/soft_float_reciprocal.h"
#include "support/trace_capture.h"

using namespace oxa;

namespace {

// A 4 x 3 plane with a row stride of 8 bytes: element (x, y) = 10 * y + x.
struct Plane {
    Plane() {
        // Columns 4 to 7 are row padding and hold 99, a value no element has, so a read that slips
        // past the width shows up in a failed comparison.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x) bytes[y * 8 + x] = static_cast<oxa_uint8>(x < 4 ? 10 * y + x : 99);
    }
    oxa_uint8 bytes[24];
};

TEST(Matrix2DAccessor, ClampReplicatesTheEdges) {
    Plane p;
    const OxaMatrix2DAccessor<oxa_uint8, AddressClamp> view(4, 3, 8, p.bytes);
    // Each index is limited on its own axis: column -3 becomes 0 and gives 10, column 9 becomes 3
    // and gives 13, row 7 becomes 2 and gives 22.
    EXPECT_EQ(view.Element(-3, 1), 10);
    EXPECT_EQ(view.Element(9, 1), 13);
    EXPECT_EQ(view.Element(2, -5), 2);
    EXPECT_EQ(view.Element(2, 7), 22);
    // Element hands out a reference into the caller's bytes, even from a const view. The write
    // lands at 1 * 8 + 1 = 9, so it follows the stride and not the width.
    view.Element(1, 1) = 55;
    EXPECT_EQ(p.bytes[9], 55);
}

TEST(Matrix2DAccessor, StraitTracesIndicesOutsideAndStaysInside) {
    Plane p;
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> view(4, 3, 8, p.bytes);
    testing_support::TraceCapture traces;
    EXPECT_EQ(view.Element(3, 2), 23);
    EXPECT_TRUE(traces.Records().empty());
    // Column 4 is one past the end. The read is traced and still gives the edge element 3, not the
    // padding value 99.
    EXPECT_EQ(view.Element(4, 0), 3);
    EXPECT_TRUE(traces.Has(L"\"(iCol >= m_iMinX && iCol <= m_iMaxX) failed\\n\""));
    EXPECT_EQ(view.Element(0, -1), 0);
    EXPECT_TRUE(traces.Has(L"\"(iRow >= pAccessor->m_iMinY && iRow <= pAccessor->m_iMaxY) failed\\n\""));
    // Record 0 comes from the column check above, because the legal read of (3, 2) left no trace.
    EXPECT_EQ(traces.Records()[0].file, L"impl/components/VideoProcessor/features/oxacpucommon/matrix2daccessor");
    EXPECT_EQ(traces.Records()[0].facility, L"FACILITYID");
    traces.Clear();
    // The stride check runs in the constructor: 3 bytes cannot hold 4 elements of 1 byte. The view
    // is never read here.
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> narrow(4, 3, 3, p.bytes);
    EXPECT_TRUE(traces.Has(L"\"(static_cast<oxa_uint32>(m_iRowStride) >= m_iWidth * sizeof(T)) failed\\n\""));
}

TEST(Matrix2DAccessor, SubViewsPositionsAndCopies) {
    Plane p;
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> view(4, 3, 8, p.bytes);
    const auto sub = view.SubView(1, 1, 2, 2);
    EXPECT_EQ(sub.GetWidth(), 2);
    // Indices in a sub-view count from its own corner, so (1, 1) is (2, 2) of the plane.
    EXPECT_EQ(sub.Element(1, 1), 22);
    testing_support::TraceCapture traces;
    // Columns 3 and 4 are asked for, and 3 + 2 exceeds the width of 4. The result then has the
    // parent's width, as the row case below has the parent's height of 3.
    EXPECT_EQ(view.SubView(3, 0, 2, 1).GetWidth(), 4);
    EXPECT_TRUE(traces.Has(L"\"(iLeft >= 0 && iWidth > 0 && iLeft + iWidth <= m_iWidth) failed\\n\""));
    EXPECT_EQ(view.SubView(0, 2, 1, 2).GetHeight(), 3);
    EXPECT_TRUE(traces.Has(L"\"(iTop >= 0 && iHeight > 0 && iTop + iHeight <= m_iHeight) failed\\n\""));

    OxaMatrix2DPosition<oxa_uint8, AddressStrait> at(&view, 1, 2);
    EXPECT_EQ(at.Get(), 21);
    // Move is relative: (1, 2) plus (2, -1) is (3, 1), which holds 13.
    at.Move(2, -1);
    EXPECT_EQ(at.Get(), 13);
    at.Move(1, 0);
    // Clearing after the move to column 4 shows that the trace comes from Get and not from Move.
    traces.Clear();
    EXPECT_EQ(at.Get(), 13);
    EXPECT_TRUE(traces.Contains(L"m_iRow >= 0 && m_iRow < m_pAccessor->m_iHeight"));

    OxaMatrix2D<oxa_uint64, AddressClamp> copy(2, 2);
    // CopyFrom works element by element, since the source holds 8-bit values and the copy 64-bit
    // ones. Both are 2 x 2, as the size check demands.
    copy.CopyFrom(sub);
    EXPECT_EQ(copy.Element(0, 0), 11u);
    EXPECT_EQ(copy.Element(5, 5), 22u);
    traces.Clear();
    copy.CopyFrom(view);
    EXPECT_TRUE(traces.Has(L"\"(m_iWidth == pAccessor->GetWidth() && GetHeight() == pAccessor->GetHeight()) "
                           L"failed\\n\""));
    // A refused copy leaves the old contents alone. Element (0, 0) of the 4 x 3 view is 0, so 11
    // shows that nothing was written.
    EXPECT_EQ(copy.Element(0, 0), 11u);
}

TEST(OpenClEmulation, ReadsOutsideGiveZero) {
    Plane p;
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> view(4, 3, 8, p.bytes);
    EXPECT_EQ(ReadBorderZero(view, -1, 0), 0u);
    // Clamping would give 23 here, so the zero sets this read apart from the accessor's own edge
    // handling.
    EXPECT_EQ(ReadBorderZero(view, 3, 3), 0u);
    EXPECT_EQ(ReadBorderZero(view, 3, 2), 23u);
    // The four pixels start at x plus the third index argument: columns -2, -1, 0 and 1 of row 1,
    // each tested against the border separately.
    const OxaUInt4 left = ReadFourPixels(view, 0, 1, -2, 0);
    EXPECT_EQ(left.s[0], 0u);
    EXPECT_EQ(left.s[1], 0u);
    EXPECT_EQ(left.s[2], 10u);
    EXPECT_EQ(left.s[3], 11u);
    // The last argument moves the row, so this reads columns 1 to 4 of row 2, and column 4 is
    // outside.
    const OxaUInt4 below = ReadFourPixels(view, 1, 1, 0, 1);
    EXPECT_EQ(below.s[0], 21u);
    EXPECT_EQ(below.s[3], 0u);
    testing_support::TraceCapture traces;
    EXPECT_EQ(ReadFourPixels(view, 0, 0, 17, 0).s[0], 0u);
    EXPECT_TRUE(traces.Has(L"\"(sa>=-16 && sa<=16) failed\\n\""));
    EXPECT_EQ(ReadFourPixels(view, 0, 1, 0, -2).s[0], 0u);
    EXPECT_TRUE(traces.Has(L"\"(line>=-1 && line<=2) failed\\n\""));
}

TEST(OpenClEmulation, DisplacedReadsInRangeOnly) {
    Plane p;
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> view(4, 3, 8, p.bytes);
    // What counts is the sum x + dx. In the last row x = 16 lies outside, but 16 - 16 = 0 is a
    // legal column and gives 10.
    const struct {
        oxa_int32 x, y, dx;
        oxa_uint32 value;
    } cases[] = {{0, 1, 0, 10}, {0, 1, 3, 13}, {3, 2, -3, 20}, {2, 0, -3, 0}, {0, 0, 16, 0}, {16, 1, -16, 10}};
    for (const auto& c : cases) EXPECT_EQ(ReadPixelDx(view, c.x, c.y, c.dx), c.value) << c.x << " " << c.dx;
    testing_support::TraceCapture traces;
    // 20 - 17 is column 3, which holds 13, yet the result is 0: a displacement beyond 16 is
    // refused whatever pixel it would reach.
    EXPECT_EQ(ReadPixelDx(view, 20, 1, -17), 0u);
    EXPECT_TRUE(traces.Has(L"\"(dx>=-16 && dx<=16) failed\\n\""));
    traces.Clear();
    EXPECT_EQ(ReadPixelDx(view, -14, 1, 17), 0u);
    EXPECT_TRUE(traces.Has(L"\"(dx>=-16 && dx<=16) failed\\n\""));
}

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN equal itself, which comparing floats
// would not do.
oxa_uint32 Bits(float f) {
    oxa_uint32 b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

TEST(SoftFloatReciprocal, SpecialValuesAndExactHalves) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        oxa_uint32 bits;
        oxa_uint32 expected;
    };
    // Results below the smallest normal float become a zero of the same sign: 2^126 (0x7E800000)
    // still gives 2^-126, while the next float up gives 0. The denormal 0x00000001 and the NaN
    // come back unchanged.
    const Case cases[] = {
        {Bits(0.0f), Bits(inf)},         {Bits(-0.0f), Bits(-inf)},     {Bits(inf), Bits(0.0f)},
        {Bits(-inf), Bits(-0.0f)},       {Bits(3.0e38f), Bits(0.0f)},   {Bits(-3.0e38f), Bits(-0.0f)},
        {Bits(1.0f), Bits(1.0f)},        {Bits(2.0f), Bits(0.5f)},      {Bits(-2.0f), Bits(-0.5f)},
        {Bits(4.0f), Bits(0.25f)},       {Bits(0.5f), Bits(2.0f)},      {Bits(1.25f), Bits(0.8f)},
        {Bits(10.0f), Bits(0.1f)},       {0x00000001u, 0x00000001u},    {0x7FC00001u, 0x7FC00001u},
        {0x7E800001u, 0x00000000u},      {0x7E800000u, Bits(0x1p-126f)},
    };
    for (const Case& c : cases) {
        const float r = SoftFloatReciprocal(c.bits);
        EXPECT_EQ(Bits(r), c.expected) << std::hex << c.bits;
    }
    // These reciprocals have no exact binary form, so a relative error of 2^-23 is allowed. The
    // reference is computed in double to keep its own rounding out of the comparison.
    for (const float x : {3.0f, 1.5f, 1.75f, 7.0f}) {
        const float r = SoftFloatReciprocal(Bits(x));
        EXPECT_LE(std::abs(static_cast<double>(r) - 1.0 / x), std::ldexp(1.0, -23) / x) << x;
    }
}

}  // namespace
