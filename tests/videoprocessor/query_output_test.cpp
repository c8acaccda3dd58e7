// QueryOutput over stand-in surfaces: results, timing, input and output
// paths, demonstration mode and failures.
#include <cstdint>
#include <cstring>
#include <vector>

#include "component_fixture.h"

namespace {

using namespace qor;

using Bytes = std::vector<std::uint8_t>;

// The pixels of a host-memory surface, plane after plane, rows packed.
Bytes ReadSurface(QORSurface* s) {
    Bytes bytes;
    for (qor_uint32 i = 0; i < s->GetPlaneCount(); ++i) {
        QORPlane* p = s->GetPlaneByIndex(i);
        const auto* base = static_cast<const std::uint8_t*>(p->GetNative());
        // The width counts pixels, so it is multiplied by the pixel size: 40 BGRA pixels of 4
        // bytes make 160 bytes. The pitch is used to find a row, but its padding is not copied, so
        // surfaces with different pitches can be compared.
        const size_t row = static_cast<size_t>(p->GetWidth()) * p->GetPixelSize();
        for (qor_int32 y = 0; y < p->GetHeight(); ++y)
            bytes.insert(bytes.end(), base + static_cast<size_t>(y) * p->GetRowPitch(),
                         base + static_cast<size_t>(y) * p->GetRowPitch() + row);
    }
    return bytes;
}

// Writes a pattern that depends on column, row, plane and seed and wraps at 256. The same seed
// gives the same picture on another surface of that size, so tests can rebuild the expected pixels
// instead of keeping them.
void FillSurface(QORSurface* s, int seed) {
    for (qor_uint32 i = 0; i < s->GetPlaneCount(); ++i) {
        QORPlane* p = s->GetPlaneByIndex(i);
        auto* base = static_cast<std::uint8_t*>(p->GetNative());
        const size_t row = static_cast<size_t>(p->GetWidth()) * p->GetPixelSize();
        for (qor_int32 y = 0; y < p->GetHeight(); ++y)
            for (size_t x = 0; x < row; ++x)
                base[static_cast<size_t>(y) * p->GetRowPitch() + x] = static_cast<std::uint8_t>(x * 3 + y * 5 + seed + i);
    }
}

class QueryOutput : public testing_support::ComponentTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    // Kept out of the fixture's setup because several tests must set properties or an allocator
    // before Init.
    void Start(int width = kWidth, int height = kHeight) {
        ASSERT_EQ(component->Init(QOR_SURFACE_NV12, width, height), QOR_OK);
    }
    QORPtr<QORSurface> Input(qor_int64 pts, QOR_FRAME_TYPE type = QOR_FRAME_PROGRESSIVE,
                             const QORStandinSurfaceOptions& options = {}, int width = kWidth,
                             int height = kHeight) {
        QORPtr<QORSurface> s;
        EXPECT_EQ(QORStandinAllocSurface(context.Get(), QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, width, height, options,
                                         &s),
                  QOR_OK);
        // The seed is fixed, so inputs of one size have equal pixels whatever their time stamp.
        // Tests rely on this when they compare an output with a fresh Input(0).
        FillSurface(s.Get(), 1);
        s->SetPts(pts);
        s->SetDuration(400000);
        s->SetFrameType(type);
        return s;
    }
    // One output; the result in *result.
    QORPtr<QORSurface> Output(QOR_RESULT* result) {
        QORData* out = nullptr;
        *result = component->QueryOutput(&out);
        // Takes a reference of its own before the raw one is given back, so the surface stays
        // alive for the caller. An empty pointer means that QueryOutput delivered nothing.
        QORPtr<QORSurface> surface = QORQuery<QORSurface>(out);
        if (out) out->Release();
        return surface;
    }
};

TEST_F(QueryOutput, EmptyQueueAsksForInputThenEndsTheStream) {
    Start();
    QOR_RESULT r = QOR_OK;
    EXPECT_FALSE(Output(&r));
    EXPECT_EQ(r, QOR_NEED_MORE_INPUT);
    // The queue is empty both times. Only this signal turns the answer from a request for input
    // into the end of the stream.
    component->SignalEndOfInput();
    EXPECT_FALSE(Output(&r));
    EXPECT_EQ(r, QOR_END_OF_STREAM);
    EXPECT_EQ(component->QueryOutput(nullptr), QOR_INVALID_POINTER);
}

TEST_F(QueryOutput, ProgressiveInputComesBackWithItsTimingAndPixels) {
    Start();
    QORPtr<QORSurface> in = Input(1234);
    ASSERT_EQ(component->SubmitInput(in.Get()), QOR_OK);
    QOR_RESULT r = QOR_FAIL;
    QORPtr<QORSurface> out = Output(&r);
    ASSERT_EQ(r, QOR_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetPts(), 1234);
    EXPECT_EQ(out->GetDuration(), 400000);
    EXPECT_EQ(out->GetFrameType(), QOR_FRAME_PROGRESSIVE);
    EXPECT_EQ(out->GetMemoryType(), QOR_MEMORY_SYSTEM);
    // Compared with a newly made surface and not with the submitted one, so an input altered
    // during processing would not hide a wrong output.
    QORPtr<QORSurface> expected = Input(0);
    EXPECT_EQ(ReadSurface(out.Get()), ReadSurface(expected.Get()));
}

TEST_F(QueryOutput, OpenCLOutputIsUsedInPlace) {
    ASSERT_EQ(Set(L"MemoryType", L"OpenCL"), QOR_OK);
    Start();
    ASSERT_EQ(component->SubmitInput(Input(0).Get()), QOR_OK);
    QOR_RESULT r = QOR_FAIL;
    QORPtr<QORSurface> out = Output(&r);
    ASSERT_EQ(r, QOR_OK);
    EXPECT_EQ(out->GetMemoryType(), QOR_MEMORY_OPENCL);
    QORPtr<QORSurfaceEx> ex = QORQuery<QORSurfaceEx>(out.Get());
    // The pixel reader needs host memory, so the OpenCL surface is converted before its bytes are
    // read.
    ASSERT_EQ(ex->Convert(QOR_MEMORY_SYSTEM), QOR_OK);
    EXPECT_EQ(ReadSurface(out.Get()), ReadSurface(Input(0).Get()));
}

// The pool's host surfaces are rendered in place; the application's go
// through the temporary output surface. Both give the same picture.
TEST_F(QueryOutput, PoolAndAllocatorOutputsAgree) {
    for (const wchar_t* format : {L"NV12", L"BGRA"}) {
        SCOPED_TRACE(format);
        Bytes pictures[2];
        for (int allocator = 0; allocator < 2; ++allocator) {
            // A new component for each run, so neither the pool nor the allocator of the run
            // before can affect the picture.
            MakeComponent(QORContextConfig{});
            ASSERT_EQ(Set(L"OutputFormat", format), QOR_OK);
            // 40 by 24 differs from the 64 by 32 input, so the two output paths are compared on a
            // scaled picture and not on a plain copy.
            ASSERT_EQ(Set(L"OutputWidth", 40), QOR_OK);
            ASSERT_EQ(Set(L"OutputHeight", 24), QOR_OK);
            QORPtr<QORStandinAllocator> application(new QORStandinAllocator(context.Get()));
            if (allocator) {
                ASSERT_EQ(component->SetOutputAllocator(application.Get()), QOR_OK);
            }
            Start();
            for (int frame = 0; frame < 2; ++frame) {
                QORPtr<QORSurface> in = Input(frame);
                // Replaces the default pattern with seed 0 for the first frame and 7 for the
                // second. An output that still held the earlier frame would then show up in the
                // comparison.
                FillSurface(in.Get(), frame * 7);
                ASSERT_EQ(component->SubmitInput(in.Get()), QOR_OK);
                QOR_RESULT r = QOR_FAIL;
                QORPtr<QORSurface> out = Output(&r);
                ASSERT_EQ(r, QOR_OK);
                ASSERT_EQ(out->GetMemoryType(), QOR_MEMORY_SYSTEM);
                const Bytes bytes = ReadSurface(out.Get());
                pictures[allocator].insert(pictures[allocator].end(), bytes.begin(), bytes.end());
            }
            // One allocation per output: two frames make 2 calls, and none are made when the
            // component uses its own pool.
            EXPECT_EQ(application->calls, allocator ? 2u : 0u);
            // Takes the allocator away from the component before the local pointer to it goes out
            // of scope.
            component->SetOutputAllocator(nullptr);
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

TEST_F(QueryOutput, PaddedSharedOrWindowedInputGoesThroughTheCopy) {
    QORStandinSurfaceOptions padded;
    padded.extraRows = 3;
    QORStandinSurfaceOptions shared;
    shared.shared = true;
    QORStandinSurfaceOptions windowed;
    windowed.originX = 6;
    windowed.originY = 4;
    int which = 0;
    for (const QORStandinSurfaceOptions& options : {padded, shared, windowed}) {
        // The number in a failure message follows the list above: 0 is padded, 1 is shared and 2
        // is windowed.
        SCOPED_TRACE(which++);
        MakeComponent(QORContextConfig{});
        Start();
        QORPtr<QORSurface> in = Input(0, QOR_FRAME_PROGRESSIVE, options);
        ASSERT_EQ(component->SubmitInput(in.Get()), QOR_OK);
        QOR_RESULT r = QOR_FAIL;
        QORPtr<QORSurface> out = Output(&r);
        ASSERT_EQ(r, QOR_OK);
        // The reference has no padding and no offset. Equality therefore shows that the copy took
        // the visible window and not the rows or columns around it.
        EXPECT_EQ(ReadSurface(out.Get()), ReadSurface(Input(0).Get()));
    }
}

TEST_F(QueryOutput, CopyOfAnInputOfAnotherSizeFailsAndSoDoItsLaterEntries) {
    Start();
    // A first input prepared well, so a previous picture exists.
    ASSERT_EQ(component->SubmitInput(Input(0).Get()), QOR_OK);
    QOR_RESULT r = QOR_FAIL;
    Output(&r);
    ASSERT_EQ(r, QOR_OK);

    QORStandinSurfaceOptions shared;
    shared.shared = true;
    // Three things meet here: the shared flag forces a copy, 32 by 32 does not fit the 64 by 32
    // the component was initialized with, and the interlaced type queues two entries for one
    // input.
    ASSERT_EQ(component->SubmitInput(Input(0, QOR_FRAME_INTERLEAVED_EVEN_FIRST, shared, 32, 32).Get()), QOR_OK);
    EXPECT_FALSE(Output(&r));
    EXPECT_EQ(r, QOR_INVALID_FORMAT);
    // The second entry has no prepared input to work from, as the copy failed on the first. It
    // must fail too, and not fall back on the picture left by the earlier good input.
    EXPECT_FALSE(Output(&r));
    EXPECT_EQ(r, QOR_FAIL);
    // Failed entries leave the queue as well, so a bad input cannot block the ones after it.
    EXPECT_TRUE(component->GetFrameQueue().empty());
}

TEST_F(QueryOutput, DemonstrationSplitsTheLumaAtTheMiddle) {
    constexpr int width = 1920;
    constexpr int height = 8;
    Start(width, height);
    // Switched on after Init here, while the BGRA test does it before; both orders must work.
    ASSERT_EQ(SetBool(L"DemoModeEnable", true), QOR_OK);
    ASSERT_EQ(component->SubmitInput(Input(0, QOR_FRAME_PROGRESSIVE, {}, width, height).Get()), QOR_OK);
    QOR_RESULT r = QOR_FAIL;
    QORPtr<QORSurface> out = Output(&r);
    ASSERT_EQ(r, QOR_OK);
    QORPtr<QORSurface> in = Input(0, QOR_FRAME_PROGRESSIVE, {}, width, height);
    QORPlane* y = out->GetPlaneByIndex(0);
    QORPlane* yIn = in->GetPlaneByIndex(0);
    for (int row = 0; row < height; ++row) {
        const auto* line = static_cast<const std::uint8_t*>(y->GetNative()) + row * y->GetRowPitch();
        const auto* lineIn = static_cast<const std::uint8_t*>(yIn->GetNative()) + row * yIn->GetRowPitch();
        // The split takes the two columns around the middle: 1920 / 2 = 960, and 960 - 1 = 959.
        // Their neighbours 958 and 961 must still match the input, which limits the line to two
        // columns.
        EXPECT_EQ(line[959], 0) << row;
        EXPECT_EQ(line[960], 0) << row;
        EXPECT_EQ(line[958], lineIn[958]) << row;
        EXPECT_EQ(line[961], lineIn[961]) << row;
    }
    // The chroma is left alone.
    QORPlane* uv = out->GetPlaneByIndex(1);
    QORPlane* uvIn = in->GetPlaneByIndex(1);
    // Compares the first chroma row, at two bytes per pixel.
    EXPECT_EQ(0, std::memcmp(uv->GetNative(), uvIn->GetNative(), static_cast<size_t>(uv->GetWidth()) * 2));
}

TEST_F(QueryOutput, DemonstrationOnBGRADrawsOpaqueBlackColumns) {
    constexpr int width = 1920;
    constexpr int height = 8;
    ASSERT_EQ(Set(L"OutputFormat", L"BGRA"), QOR_OK);
    ASSERT_EQ(SetBool(L"DemoModeEnable", true), QOR_OK);
    Start(width, height);
    ASSERT_EQ(component->SubmitInput(Input(0, QOR_FRAME_PROGRESSIVE, {}, width, height).Get()), QOR_OK);
    QOR_RESULT r = QOR_FAIL;
    QORPtr<QORSurface> out = Output(&r);
    ASSERT_EQ(r, QOR_OK);
    ASSERT_EQ(out->GetFormat(), QOR_SURFACE_BGRA);
    QORPlane* plane = out->GetPlaneByIndex(0);
    for (int row = 0; row < height; ++row) {
        const auto* line = static_cast<const std::uint8_t*>(plane->GetNative()) + row * plane->GetRowPitch();
        for (int column : {959, 960}) {
            // Four bytes per pixel, so column 959 starts at byte 3836 of the row. The last of the
            // four is alpha and has to be 255 for the line to be opaque.
            const std::uint8_t* px = line + column * 4;
            // Widened to int so that a mismatch is printed as numbers and not as characters.
            EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{0, 0, 0, 255}))
                << row << "," << column;
        }
        EXPECT_EQ(line[958 * 4 + 3], 255) << row;
    }
}

TEST_F(QueryOutput, AFailingAllocatorDropsTheEntryOnly) {
    Start();
    QORPtr<QORStandinAllocator> allocator(new QORStandinAllocator(context.Get()));
    // Set before the first output is requested, so the first of the three entries is the one that
    // fails.
    allocator->failResult = QOR_OUT_OF_MEMORY;
    ASSERT_EQ(component->SetOutputAllocator(allocator.Get()), QOR_OK);
    // Film rate with conversion on: three entries from one input.
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    QORPtr<QORSurface> in = Input(0);
    // Replaces the usual 400000, at which an input gives a single output in the tests above.
    in->SetDuration(416667);
    ASSERT_EQ(component->SubmitInput(in.Get()), QOR_OK);
    QOR_RESULT r = QOR_OK;
    EXPECT_FALSE(Output(&r));
    EXPECT_EQ(r, QOR_OUT_OF_MEMORY);
    EXPECT_TRUE(traces.Contains(L"m_pDataAllocatorCB->AllocSurface(m_outputMemoryType, m_formatOut"));
    allocator->failResult = QOR_OK;
    // The retry does not repeat the lost entry. It delivers the second one, whose time stamp is
    // 166666 and not 0.
    QORPtr<QORSurface> out = Output(&r);
    ASSERT_TRUE(out);
    EXPECT_EQ(r, QOR_NEED_MORE_INPUT);
    EXPECT_EQ(out->GetPts(), 166666);
    out = Output(&r);
    ASSERT_TRUE(out);
    EXPECT_EQ(r, QOR_OK);
    // Twice the step of 166666, so the lost entry does not shift the timing of those that follow.
    EXPECT_EQ(out->GetPts(), 333332);
    EXPECT_EQ(ReadSurface(out.Get()), ReadSurface(Input(0).Get()));
    // The failed call counts too: one refusal and two surfaces.
    EXPECT_EQ(allocator->calls, 3u);
    EXPECT_TRUE(component->GetFrameQueue().empty());
    component->SetOutputAllocator(nullptr);
}

}  // namespace
