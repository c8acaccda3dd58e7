// The field units, CL and CPU, on the same random planes (luma and chroma,
// odd sizes, a row of 1026 bytes): both give the expected bytes and leave the
// output's rows past the result untouched.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "features/deinterlace/bob_units.h"
#include "features/deinterlace/subfields_splitter_units.h"
#include "features/deinterlace/weave_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Fill byte for output planes. The whole plane is compared with an expectation that holds this
// byte wherever nothing may be written, so a stray row shows up as a mismatch.
constexpr std::uint8_t kGuard = 0xA5;

struct FieldCase {
    int width;      // pixels
    int fieldRows;  // rows of a field
    bool chroma;    // RG (two bytes per pixel) or R
    // The splitter reads interlaced row 2 * y + parity and bob puts field row y on that row, while
    // weave puts the current field on the opposite one, 2 * y + 1 - parity.
    int parity;     // top0bot1 / isOdd
    // With 1 the plane has an unpaired last row: fieldRows 2 gives 5 rows, of which parity 0 takes
    // 0 and 2, parity 1 takes 1 and 3, and row 4 belongs to neither result.
    int extraRow;   // the interlaced plane's rows are 2 * fieldRows + extraRow
};

// gtest needs unique names of letters, digits and underscores. All five fields go in, so only
// identical cases could clash: {513, 2, true, 1, 0} becomes 513x2UV_p1_e0.
std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info) {
    const FieldCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.fieldRows) + (c.chroma ? "UV" : "Y") + "_p" +
           std::to_string(c.parity) + "_e" + std::to_string(c.extraRow);
}

std::vector<FieldCase> Cases() {
    // The first two cases both have rows of 1026 bytes, once as 1026 one-byte pixels and once as
    // 513 two-byte pixels. The others are tiny planes with a single field row, where bob has no
    // second row to average with.
    std::vector<FieldCase> cases = {{1026, 1, false, 0, 1}, {513, 2, true, 1, 0}, {1, 1, false, 1, 1},
                                    {3, 1, true, 0, 0}};
    // A fixed seed keeps the cases, and so the test names, the same from run to run.
    std::mt19937 random(20261218);
    // The braces evaluate left to right, so the five draws fill the fields in a fixed order.
    // Widths run from 1 to 77 and field rows from 1 to 9, never zero.
    for (int i = 0; i < 12; ++i)
        cases.push_back({static_cast<int>(random() % 77) + 1, static_cast<int>(random() % 9) + 1, (random() & 1) != 0,
                         static_cast<int>(random() & 1), static_cast<int>(random() & 1)});
    return cases;
}

// Packed rows of a plane: rowBytes per row.
struct Plane {
    int rowBytes;
    int rows;
    Bytes bytes;
    // x counts bytes, not pixels: in an RG plane the second byte of pixel 2 is x = 5. Nothing
    // checks the bounds, so callers must stay within rowBytes and rows.
    std::uint8_t& At(int x, int y) { return bytes[static_cast<std::size_t>(y) * rowBytes + x]; }
    std::uint8_t At(int x, int y) const { return bytes[static_cast<std::size_t>(y) * rowBytes + x]; }
};

class FieldUnits : public ::testing::TestWithParam<FieldCase> {
protected:
    // A skip here also keeps the test body from running, so the bodies use device without checking
    // it for null.
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    int RowBytes() const { return GetParam().width * (GetParam().chroma ? 2 : 1); }

    // A plane of the case's format, rows high, holding bytes (or the guard).
    OxaInterfacePtr<OxaImage> NewPlane(int rows, const Bytes* bytes = nullptr) {
        return NewPlaneWith(device, GetParam().width, rows,
                            bytes ? *bytes : Bytes(static_cast<std::size_t>(RowBytes()) * rows, kGuard),
                            GetParam().chroma ? OxaChannelOrder::RG : OxaChannelOrder::R);
    }

    // Draws from the fixture's generator, so successive planes in a test differ. gtest builds a
    // new fixture for each test, which restarts the sequence from the same seed.
    Plane RandomPlane(int rows) {
        Plane plane{RowBytes(), rows, Bytes(static_cast<std::size_t>(RowBytes()) * rows)};
        for (auto& b : plane.bytes) b = static_cast<std::uint8_t>(random());
        return plane;
    }

    // An output plane of rows + 1 rows, the last one expected to keep the guard.
    Plane Read(OxaImage* image) {
        // The queue has to finish before the bytes are read, since a CL unit's work may still be
        // pending when its call returns. EXPECT is used because ASSERT cannot return from a
        // function that yields a value.
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return Plane{RowBytes(), image->GetHeight(), ReadPlane(image)};
    }

    // The size check comes first because the loops index actual by expected's dimensions. A failed
    // ASSERT leaves only this helper, so the calling test goes on to its next unit. The int
    // conversions make gtest print numbers instead of characters.
    static void ExpectPlane(const Plane& expected, const Plane& actual, const char* implementation) {
        ASSERT_EQ(expected.bytes.size(), actual.bytes.size());
        for (int y = 0; y < expected.rows; ++y)
            for (int x = 0; x < expected.rowBytes; ++x)
                ASSERT_EQ(int{expected.At(x, y)}, int{actual.At(x, y)})
                    << implementation << " byte " << x << " of row " << y;
    }

    // The expected output: rows beyond the result keep the guard.
    Plane GuardedOutput(int rows) { return Plane{RowBytes(), rows + 1, Bytes(static_cast<std::size_t>(RowBytes()) * (rows + 1), kGuard)}; }

    OxaDeviceImpl* device = nullptr;
    std::mt19937 random{7};
};

TEST_P(FieldUnits, SplitterTakesTheRowsOfTheFieldsParity) {
    const FieldCase& c = GetParam();
    const Plane frame = RandomPlane(2 * c.fieldRows + c.extraRow);
    // The output has one row more than the field. With an extra input row and parity 0, a further
    // even row exists and would fit there, yet it must not be copied: the field has half the
    // input's rows, rounded down.
    Plane expected = GuardedOutput(c.fieldRows);
    for (int y = 0; y < c.fieldRows; ++y)
        for (int x = 0; x < frame.rowBytes; ++x) expected.At(x, y) = frame.At(x, 2 * y + c.parity);

    SubFieldsSplitterCL cl(device, 0);
    SubFieldsSplitterCPU cpu(device, 0);
    SubFieldsSplitter* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    // Each unit gets fresh images, so the second cannot pass on what the first wrote.
    for (int i = 0; i < 2; ++i) {
        OxaInterfacePtr<OxaImage> in = NewPlane(frame.rows, &frame.bytes);
        OxaInterfacePtr<OxaImage> out = NewPlane(c.fieldRows + 1);
        ASSERT_EQ(units[i]->SplitFeilds(in.Get(), out.Get(), c.parity), OxaResult::Ok) << names[i];
        ExpectPlane(expected, Read(out.Get()), names[i]);
    }
}

// Two planes in one call, the second half as wide with one field row more: the field rows of each.
TEST_P(FieldUnits, SplitterTakesTheFieldRowsOfTwoPlanesInOneCall) {
    const FieldCase& c = GetParam();
    // Rounding up keeps the second width at least 1: 513 gives 257 and 1 gives 1.
    const int widths[] = {c.width, (c.width + 1) / 2};
    const int rows[] = {c.fieldRows, c.fieldRows + 1};
    const OxaChannelOrder order = c.chroma ? OxaChannelOrder::RG : OxaChannelOrder::R;
    Plane frames[2];
    Plane expected[2];
    for (int p = 0; p < 2; ++p) {
        // The planes differ in width, so the fixture's RowBytes, NewPlane and Read, which go by
        // the case's width, do not fit the second one.
        const int rowBytes = widths[p] * (c.chroma ? 2 : 1);
        const int frameRows = 2 * rows[p] + c.extraRow;
        frames[p] = Plane{rowBytes, frameRows, Bytes(static_cast<std::size_t>(rowBytes) * frameRows)};
        for (auto& b : frames[p].bytes) b = static_cast<std::uint8_t>(random());
        expected[p] = Plane{rowBytes, rows[p] + 1, Bytes(static_cast<std::size_t>(rowBytes) * (rows[p] + 1), kGuard)};
        for (int y = 0; y < rows[p]; ++y)
            for (int x = 0; x < rowBytes; ++x) expected[p].At(x, y) = frames[p].At(x, 2 * y + c.parity);
    }

    SubFieldsSplitterCL cl(device, 0);
    SubFieldsSplitterCPU cpu(device, 0);
    SubFieldsSplitter* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    for (int i = 0; i < 2; ++i) {
        OxaInterfacePtr<OxaImage> in[2];
        OxaInterfacePtr<OxaImage> out[2];
        for (int p = 0; p < 2; ++p) {
            in[p] = NewPlaneWith(device, widths[p], frames[p].rows, frames[p].bytes, order);
            out[p] = NewPlaneWith(device, widths[p], expected[p].rows, Bytes(expected[p].bytes.size(), kGuard), order);
        }
        // The entries hold plain pointers; in and out own the images and must outlive the call.
        const SplitPlane planes[] = {{in[0].Get(), out[0].Get()}, {in[1].Get(), out[1].Get()}};
        ASSERT_EQ(units[i]->SplitPlanes(planes, 2, c.parity), OxaResult::Ok) << names[i];
        ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
        for (int p = 0; p < 2; ++p) {
            const Plane actual{expected[p].rowBytes, expected[p].rows, ReadPlane(out[p].Get())};
            ExpectPlane(expected[p], actual, names[i]);
        }
    }
}

// Half of one row rounds down to zero field rows, for parity 0 too, although row 0 exists. The
// call must still return Ok and leave the single output row at the guard.
TEST_P(FieldUnits, SplitterOfAOneRowPlaneHasNoRowToWrite) {
    const Plane frame = RandomPlane(1);
    SubFieldsSplitterCL cl(device, 0);
    SubFieldsSplitterCPU cpu(device, 0);
    SubFieldsSplitter* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    for (int i = 0; i < 2; ++i) {
        OxaInterfacePtr<OxaImage> in = NewPlane(1, &frame.bytes);
        OxaInterfacePtr<OxaImage> out = NewPlane(1);
        ASSERT_EQ(units[i]->SplitFeilds(in.Get(), out.Get(), GetParam().parity), OxaResult::Ok) << names[i];
        ExpectPlane(GuardedOutput(0), Read(out.Get()), names[i]);
    }
}

TEST_P(FieldUnits, BobCopiesTheFieldAndAveragesTheMissingRowsRoundingUp) {
    const FieldCase& c = GetParam();
    const Plane field = RandomPlane(c.fieldRows);
    Plane expected = GuardedOutput(2 * c.fieldRows);
    for (int y = 0; y < c.fieldRows; ++y) {
        // With parity 0 the missing row lies below field row y, so its other neighbour is y + 1;
        // with parity 1 it lies above, so it is y - 1. At the edge the row pairs with itself,
        // which makes the missing row a plain copy.
        const int neighbour = c.parity ? std::max(y - 1, 0) : std::min(y + 1, c.fieldRows - 1);
        for (int x = 0; x < field.rowBytes; ++x) {
            expected.At(x, 2 * y + c.parity) = field.At(x, y);
            // The sum is done in int, so 255 + 255 + 1 does not wrap. Adding 1 before the shift
            // rounds up: 10 and 13 give 24 >> 1 = 12.
            expected.At(x, 2 * y + 1 - c.parity) =
                static_cast<std::uint8_t>((field.At(x, y) + field.At(x, neighbour) + 1) >> 1);
        }
    }

    BobCL cl(device, 0);
    BobCPU cpu(device, 0);
    BobUnit* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    for (int i = 0; i < 2; ++i) {
        OxaInterfacePtr<OxaImage> in = NewPlane(field.rows, &field.bytes);
        OxaInterfacePtr<OxaImage> out = NewPlane(2 * c.fieldRows + 1);
        ASSERT_EQ(units[i]->BOB(in.Get(), out.Get(), c.parity), OxaResult::Ok) << names[i];
        ExpectPlane(expected, Read(out.Get()), names[i]);
    }
}

TEST_P(FieldUnits, WeavePutsTheCurrentFieldOnTheRowsOfTheOtherParity) {
    const FieldCase& c = GetParam();
    // Two separate draws, so a unit that swapped the previous and current fields would fail.
    const Plane prev = RandomPlane(c.fieldRows);
    const Plane curr = RandomPlane(c.fieldRows);
    Plane expected = GuardedOutput(2 * c.fieldRows);
    for (int y = 0; y < c.fieldRows; ++y)
        for (int x = 0; x < curr.rowBytes; ++x) {
            // For parity 0 the current field lands on rows 1, 3, 5 and the previous one on 0, 2,
            // 4.
            expected.At(x, 2 * y + 1 - c.parity) = curr.At(x, y);
            expected.At(x, 2 * y + c.parity) = prev.At(x, y);
        }

    WeaveCL cl(device, 0);
    WeaveCPU cpu(device, 0);
    WeaveUnit* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    for (int i = 0; i < 2; ++i) {
        OxaInterfacePtr<OxaImage> inPrev = NewPlane(prev.rows, &prev.bytes);
        OxaInterfacePtr<OxaImage> inCurr = NewPlane(curr.rows, &curr.bytes);
        OxaInterfacePtr<OxaImage> out = NewPlane(2 * c.fieldRows + 1);
        ASSERT_EQ(units[i]->Weave(inPrev.Get(), inCurr.Get(), out.Get(), c.parity), OxaResult::Ok) << names[i];
        ExpectPlane(expected, Read(out.Get()), names[i]);
    }
}

// A field taller than the output (after a size change): both units write the
// output's rows only, as for a field of half the output's rows.
TEST_P(FieldUnits, UnitsBoundTheirWritesByTheOutput) {
    const FieldCase& c = GetParam();
    const Plane field = RandomPlane(c.fieldRows + 2);
    // The first fieldRows rows of the same bytes. For bob this also fixes the edge: with 2 field
    // rows and parity 0, output row 3 must repeat field row 1, not average it with row 2, which
    // only the taller field has.
    const Plane bounded{field.rowBytes, c.fieldRows, Bytes(field.bytes.begin(), field.bytes.begin() + field.rowBytes * c.fieldRows)};
    BobCL bobCl(device, 0);
    BobCPU bobCpu(device, 0);
    WeaveCL weaveCl(device, 0);
    WeaveCPU weaveCpu(device, 0);
    // 0 and 1 are bob, 2 and 3 weave, with CL on the even numbers and the CPU on the odd ones.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        OxaInterfacePtr<OxaImage> large = NewPlane(field.rows, &field.bytes);
        OxaInterfacePtr<OxaImage> exact = NewPlane(bounded.rows, &bounded.bytes);
        // No guard row here: the height must be exactly twice the bounded field's, as it is what
        // limits the units.
        OxaInterfacePtr<OxaImage> out = NewPlane(2 * c.fieldRows);
        OxaInterfacePtr<OxaImage> reference = NewPlane(2 * c.fieldRows);
        TraceCapture traces;
        if (i < 2) {
            // The cast gives both branches a common base type, without which the conditional would
            // not compile.
            BobUnit& unit = i == 0 ? static_cast<BobUnit&>(bobCl) : bobCpu;
            ASSERT_EQ(unit.BOB(large.Get(), out.Get(), c.parity), OxaResult::Ok);
            ASSERT_EQ(unit.BOB(exact.Get(), reference.Get(), c.parity), OxaResult::Ok);
        } else {
            WeaveUnit& unit = i == 2 ? static_cast<WeaveUnit&>(weaveCl) : weaveCpu;
            // The CPU twin locks each field once: prev is a copy.
            OxaInterfacePtr<OxaImage> largePrev = NewPlane(field.rows, &field.bytes);
            OxaInterfacePtr<OxaImage> exactPrev = NewPlane(bounded.rows, &bounded.bytes);
            ASSERT_EQ(unit.Weave(largePrev.Get(), large.Get(), out.Get(), c.parity), OxaResult::Ok);
            ASSERT_EQ(unit.Weave(exactPrev.Get(), exact.Get(), reference.Get(), c.parity), OxaResult::Ok);
        }
        // Each unit is compared with its own output for the bounded field; the bob and weave tests
        // above check the values themselves.
        ExpectPlane(Read(reference.Get()), Read(out.Get()), i % 2 ? "CPU" : "CL");
        // Cutting the field to the output must also happen without a trace record from either
        // call.
        EXPECT_TRUE(traces.Records().empty());
    }
}

// Four fixed and twelve random cases run through each of the six tests, 96 in all.
INSTANTIATE_TEST_SUITE_P(Planes, FieldUnits, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
