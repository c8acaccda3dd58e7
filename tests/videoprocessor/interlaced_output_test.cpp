// An interlaced input through the component: two outputs (24, then 0), each
// a progressive frame of the full height with the first field line-doubled.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "component_fixture.h"

namespace {

using namespace qor;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Steps by the row pitch, which may be larger than the visible row, and not by the width.
std::uint8_t* Row(QORPlane* plane, int y) {
    return static_cast<std::uint8_t*>(plane->GetNative()) + static_cast<size_t>(y) * plane->GetRowPitch();
}

class InterlacedOutput : public testing_support::ComponentTest {
protected:
    QORPtr<QORSurface> Input() {
        QORPtr<QORSurface> s;
        EXPECT_EQ(QORStandinAllocSurface(context.Get(), QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, kWidth, kHeight, {}, &s),
                  QOR_OK);
        for (qor_uint32 i = 0; s && i < s->GetPlaneCount(); ++i) {
            QORPlane* p = s->GetPlaneByIndex(i);
            // The row term is quadratic on purpose. With a linear ramp the average of two
            // neighbours equals the row between them, so a copied frame would pass as a
            // line-doubled one. Here byte 0 of rows 0, 1 and 2 in plane 0 is 0, 13 and 52, and the
            // average of the outer two is 26, not 13.
            for (int y = 0; y < static_cast<int>(p->GetHeight()); ++y)
                for (int x = 0; x < static_cast<int>(p->GetWidth() * p->GetPixelSize()); ++x)
                    Row(p, y)[x] = static_cast<std::uint8_t>(x * 7 + y * y * 13 + static_cast<int>(i) * 50);
        }
        if (s) s->SetFrameType(QOR_FRAME_INTERLEAVED_EVEN_FIRST);
        return s;
    }
    QORPtr<QORSurface> Output(QOR_RESULT* result) {
        QORData* out = nullptr;
        *result = component->QueryOutput(&out);
        // The query result holds its own reference, so the one that QueryOutput handed over is
        // released right after. With no output the returned pointer is empty.
        QORPtr<QORSurface> surface = QORQuery<QORSurface>(out);
        if (out) out->Release();
        return surface;
    }
};

// A plane's pixels, rows packed.
struct PlaneBytes {
    int rowBytes;
    int rows;
    std::vector<std::uint8_t> bytes;
    int At(int x, int y) const { return bytes[static_cast<size_t>(y) * rowBytes + x]; }
};

std::vector<PlaneBytes> Planes(QORSurface* s) {
    std::vector<PlaneBytes> planes;
    for (qor_uint32 i = 0; i < s->GetPlaneCount(); ++i) {
        QORPlane* p = s->GetPlaneByIndex(i);
        PlaneBytes plane{static_cast<int>(p->GetWidth() * p->GetPixelSize()), static_cast<int>(p->GetHeight()), {}};
        // Leaves out the padding at the row ends, so input and output compare equal even if their
        // pitches differ.
        for (int y = 0; y < plane.rows; ++y) plane.bytes.insert(plane.bytes.end(), Row(p, y), Row(p, y) + plane.rowBytes);
        planes.push_back(plane);
    }
    return planes;
}

// Every plane of out holds in's top field on the even rows and the rounded-up
// average of the field rows around them on the odd rows.
void ExpectTopFieldDoubled(const std::vector<PlaneBytes>& in, QORSurface* out) {
    const std::vector<PlaneBytes> planes = Planes(out);
    ASSERT_EQ(planes.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const PlaneBytes& src = in[i];
        ASSERT_EQ(planes[i].rows, src.rows);
        ASSERT_EQ(planes[i].rowBytes, src.rowBytes);
        for (int y = 0; y < src.rows; ++y)
            for (int x = 0; x < src.rowBytes; ++x) {
                // Clearing the lowest bit gives the even row at or above y: row 5 reads row 4, and
                // row 4 reads itself.
                const int above = src.At(x, y & ~1);
                // An odd row takes the next even row, so row 5 averages rows 4 and 6. The last row
                // has none below: for row 31 of 32, min(32, 30) gives 30, which repeats row 30. On
                // an even row both values are the same and the average returns it unchanged.
                const int below = src.At(x, y % 2 ? std::min(y + 1, src.rows - 2) : y);
                ASSERT_EQ(planes[i].At(x, y), (above + below + 1) >> 1) << "plane " << i << " row " << y << " byte " << x;
            }
    }
}

TEST_F(InterlacedOutput, GivesTwoProgressiveFramesOfTheFullHeight) {
    ASSERT_EQ(component->Init(QOR_SURFACE_NV12, kWidth, kHeight), QOR_OK);
    QORPtr<QORSurface> in = Input();
    ASSERT_TRUE(in);
    // Taken before the input is submitted, so the expected values cannot depend on what the
    // component does with the surface.
    const std::vector<PlaneBytes> input = Planes(in.Get());
    ASSERT_EQ(component->SubmitInput(in.Get()), QOR_OK);
    // The first result comes with a surface although it asks for more input; the loop demands an
    // output for both codes.
    const QOR_RESULT expected[] = {QOR_NEED_MORE_INPUT, QOR_OK};
    for (QOR_RESULT want : expected) {
        QOR_RESULT r = QOR_FAIL;
        QORPtr<QORSurface> out = Output(&r);
        EXPECT_EQ(r, want);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetFrameType(), QOR_FRAME_PROGRESSIVE);
        ExpectTopFieldDoubled(input, out.Get());
    }
}

}  // namespace
