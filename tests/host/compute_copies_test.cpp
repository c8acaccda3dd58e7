// Copies and fills of buffers and planes: results, and region checks that
// refuse anything outside an object without touching a byte.
#include <functional>

#include <gtest/gtest.h>

#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

// The largest qor_size. An offset of kMax plus a length of 2 wraps to 1, so a check that only
// compares the sum with the object's size would let it through.
constexpr qor_size kMax = ~qor_size{0};

class ComputeCopies : public ::testing::Test {
protected:
    // a and b share one shape so that copies between them pass the format check. rg has two bytes
    // per pixel, so its rows are 12 bytes of pixels, and it serves the format and per-channel
    // tests.
    ComputeCopies()
        : a(PlaneShape{16, 8, 1, 8, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8}),
          b(PlaneShape{16, 8, 1, 8, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8}),
          rg(PlaneShape{6, 4, 2, 4, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8}),
          buffer(64) {}

    // Writes x + 16 y into each pixel of a.
    void Number(const Plane& plane) {
        // The index i equals x + 16 y because the host rows are packed at a pitch of 16. The
        // highest value is 127, so each pixel gets a different byte and a misplaced copy shows up.
        std::vector<unsigned char> bytes(16 * 8);
        for (unsigned i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
        const qor_size origin[3] = {0, 0, 0}, region[3] = {16, 8, 1};
        // ASSERT_EQ leaves only this helper, so after a failed upload the calling test still runs
        // on, already marked as failed.
        ASSERT_EQ(Device()->CopyImageFromHost(plane.Mem(), origin, bytes.data(), region, 16, true), QOR_OK);
    }

    // Reads the pixels without header or padding. The region is in pixels but the host pitch is in
    // bytes, so pixel (x, y) is found at 16 y + x for a and at 12 y + 2 x for rg. The check is
    // EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
    std::vector<unsigned char> Pixels(const Plane& plane) {
        const auto& d = plane.Desc();
        std::vector<unsigned char> bytes(d.rowBytes * d.height);
        const qor_size origin[3] = {0, 0, 0}, region[3] = {d.width, d.height, 1};
        EXPECT_EQ(Device()->CopyImageToHost(bytes.data(), plane.Mem(), origin, region, d.rowBytes, true), QOR_OK);
        return bytes;
    }

    Plane a, b, rg;
    Buffer buffer;
};

// Runs each bad call in turn and compares both planes, the buffer and the host block with their
// state before the first one. Any result other than QOR_OUT_OF_RANGE fails, including another
// error code.
TEST_F(ComputeCopies, OutsideTheObjectIsRefusedAndNothingIsTouched) {
    Number(a);
    ClDevice* d = Device();
    const float color[4] = {1, 2, 3, 4};
    const unsigned char pattern[4] = {9, 9, 9, 9};
    // The host block is both source and destination in the cases below. Its uniform fill reveals a
    // refused read that still wrote something.
    std::vector<unsigned char> host(4096, 0x5A);
    unsigned char* h = host.data();
    const qor_size zero[3] = {0, 0, 0};
    // The calls are stored as functions so that they run in the loop, after the snapshots are
    // taken. They capture the locals by reference, which works because those outlive the array.
    struct Case {
        const char* name;
        std::function<QOR_RESULT()> op;
    };
    // Returns a vector so that data() can be passed as an origin or region. Where it is called
    // inside an argument list, the temporary lives until that call has returned.
    const auto at = [](qor_size x, qor_size y, qor_size z = 0) { return std::vector<qor_size>{x, y, z}; };
    // Each of the first three breaks one limit of a 16 by 8 plane: seven pixels from x = 10 end at
    // 17, nine rows exceed eight, and a depth of 2 exceeds the single slice. The last one fits
    // only at the origin.
    const std::vector<qor_size> wide = at(7, 1, 1), tall = at(1, 9, 1), deep = at(1, 1, 2), all = at(16, 8, 1);
    const std::vector<qor_size> x10 = at(10, 0), y1 = at(0, 1), z1 = at(0, 0, 1), huge = at(kMax, 0);
    const std::vector<qor_size> hugeRegion = at(kMax, 1, 1);
    // The buffer cases miss its 64 bytes narrowly: 60 + 8 = 68, 1 + 64 = 65, 64 + 1 = 65 and 32 +
    // 33 = 65. In the wrapping copy, 8 + (kMax - 4) comes out as 3. The queued variants must be
    // refused by the call itself, not later when the queue runs.
    const Case cases[] = {
        {"CopyImage dst x", [&] { return d->CopyImage(b.Mem(), x10.data(), a.Mem(), zero, wide.data()); }},
        {"CopyImage src x", [&] { return d->CopyImage(b.Mem(), zero, a.Mem(), x10.data(), wide.data()); }},
        {"CopyImage rows", [&] { return d->CopyImage(b.Mem(), zero, a.Mem(), zero, tall.data()); }},
        {"CopyImage depth", [&] { return d->CopyImage(b.Mem(), zero, a.Mem(), zero, deep.data()); }},
        {"CopyImage z", [&] { return d->CopyImage(b.Mem(), z1.data(), a.Mem(), zero, at(1, 1, 1).data()); }},
        {"CopyImage wrap", [&] { return d->CopyImage(b.Mem(), huge.data(), a.Mem(), zero, at(2, 1, 1).data()); }},
        {"CopyImage whole, shifted", [&] { return d->CopyImage(b.Mem(), y1.data(), a.Mem(), zero, all.data()); }},
        {"CopyImageToHost", [&] { return d->CopyImageToHost(h, a.Mem(), x10.data(), wide.data(), 16, true); }},
        {"CopyImageToHost wrap", [&] { return d->CopyImageToHost(h, a.Mem(), y1.data(), hugeRegion.data(), 0, true); }},
        {"CopyImageFromHost", [&] { return d->CopyImageFromHost(a.Mem(), y1.data(), h, all.data(), 16, true); }},
        {"CopyImageFromHost queued", [&] { return d->CopyImageFromHost(a.Mem(), x10.data(), h, wide.data(), 16, false); }},
        {"FillImage", [&] { return d->FillImage(a.Mem(), x10.data(), wide.data(), color); }},
        {"FillImage wrap", [&] { return d->FillImage(a.Mem(), huge.data(), at(2, 1, 1).data(), color); }},
        {"CopyBuffer dst", [&] { return d->CopyBuffer(buffer.Mem(), 60, a.Mem(), 0, 8); }},
        {"CopyBuffer src", [&] { return d->CopyBuffer(a.Mem(), 0, buffer.Mem(), 1, 64); }},
        {"CopyBuffer wrap", [&] { return d->CopyBuffer(a.Mem(), 8, buffer.Mem(), 8, kMax - 4); }},
        {"CopyBufferToHost", [&] { return d->CopyBufferToHost(h, buffer.Mem(), 64, 1, true); }},
        {"CopyBufferFromHost", [&] { return d->CopyBufferFromHost(buffer.Mem(), 32, h, 33, true); }},
        {"CopyBufferFromHost queued", [&] { return d->CopyBufferFromHost(buffer.Mem(), kMax, h, 2, false); }},
        {"FillBuffer", [&] { return d->FillBuffer(buffer.Mem(), 60, 8, pattern, 4); }},
    };
    // ReadAll takes in the header and padding as well, so a write that lands beside the visible
    // pixels is noticed too.
    const auto planeBefore = a.ReadAll(), otherBefore = b.ReadAll();
    const auto bufferBefore = buffer.Read<unsigned char>(64);
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(), QOR_OUT_OF_RANGE) << c.name;
        // Lets anything a refused call may have queued take effect before the comparison. Without
        // it a late write could be missed or blamed on the next case.
        ASSERT_EQ(d->FinishQueue(), QOR_OK);
        EXPECT_EQ(a.ReadAll(), planeBefore) << c.name;
        EXPECT_EQ(b.ReadAll(), otherBefore) << c.name;
        EXPECT_EQ(buffer.Read<unsigned char>(64), bufferBefore) << c.name;
        EXPECT_EQ(host, std::vector<unsigned char>(4096, 0x5A)) << c.name;
    }
}

TEST_F(ComputeCopies, RectanglesMoveBetweenPlanesAndHostRows) {
    Number(a);
    // The target ends exactly on the right and bottom edges, 10 + 6 = 16 and 5 + 3 = 8, so this
    // also shows that a region touching the limit is accepted.
    const qor_size src[3] = {3, 2, 0}, dst[3] = {10, 5, 0}, region[3] = {6, 3, 1};
    ASSERT_EQ(Device()->CopyImage(b.Mem(), dst, a.Mem(), src, region), QOR_OK);
    const auto got = Pixels(b);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 16; ++x) {
            // Two lower bounds are enough because the rectangle reaches both far edges of the
            // plane.
            const bool inside = x >= 10 && y >= 5;
            // Undoes the move from (3, 2) to (10, 5): x - 10 + 3 and y - 5 + 2. Pixel (10, 5)
            // therefore wants 3 + 16 * 2 = 35. Pixels outside must still hold the zero of a newly
            // created plane.
            const unsigned want = inside ? (x - 7) + 16 * (y - 3) : 0;
            ASSERT_EQ(got[16 * y + x], want) << x << "," << y;
        }

    // Host rows wider than the region keep their gaps.
    std::vector<unsigned char> host(3 * 10, 0xEE);
    ASSERT_EQ(Device()->CopyImageToHost(host.data(), a.Mem(), src, region, 10, true), QOR_OK);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 10; ++x)
            ASSERT_EQ(host[10 * y + x], x < 6 ? (3 + x) + 16 * (2 + y) : 0xEE) << x << "," << y;
    // A pitch of 5 cannot hold the six bytes of a row. This is a bad argument rather than a bad
    // range, since the region itself fits the plane.
    EXPECT_EQ(Device()->CopyImageToHost(host.data(), a.Mem(), src, region, 5, true), QOR_INVALID_ARGUMENT);
}

// With nothing queued the host copies the rows itself (64 bytes: whole rows of one pitch, one
// block); after a queued fill the copy queues behind it.
TEST_F(ComputeCopies, CopiesBetweenPlanesTakeWhatTheQueueWroteBeforeThem) {
    const qor_size zero[3] = {0, 0, 0}, inner[3] = {5, 3, 1}, at[3] = {2, 4, 0};
    // The grey value 99 lies above the uploaded numbers, which stop at 96 because of the modulo
    // 97, so a filled pixel can't be mistaken for a copied one.
    const float grey[4] = {99, 0, 0, 0};
    for (const qor_size width : {qor_size{16}, qor_size{64}}) {
        const PlaneShape shape{static_cast<qor_uint32>(width), 8, 1, 8, QOR_CHANNEL_ORDER_R, QOR_CHANNEL_TYPE_UINT8};
        const Plane from(shape), to(shape);
        const qor_size whole[3] = {width, 8, 1};
        std::vector<unsigned char> numbers(width * 8);
        for (unsigned i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<unsigned char>(i % 97);
        for (const bool fillFirst : {false, true})
            for (const qor_size* region : {whole, inner}) {
                // Comparing pointers is enough, as the loop walks over the two arrays themselves.
                // The inner region lands on x 2 to 6 and y 4 to 6.
                const qor_size* dst = region == whole ? zero : at;
                // Both planes are set afresh in each round, because an earlier round may have left
                // the source grey and the target partly copied.
                ASSERT_EQ(Device()->CopyImageFromHost(from.Mem(), zero, numbers.data(), whole, width, true), QOR_OK);
                ASSERT_EQ(Device()->FillImage(to.Mem(), zero, whole, grey), QOR_OK);
                // Empties the queue, so that only the optional fill below decides whether the copy
                // finds work ahead of it.
                ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
                // This fill is deliberately not waited for. A copy that ignored the queue could
                // pick up the old numbers instead of grey.
                if (fillFirst) {
                    ASSERT_EQ(Device()->FillImage(from.Mem(), zero, whole, grey), QOR_OK);
                }
                ASSERT_EQ(Device()->CopyImage(to.Mem(), dst, from.Mem(), zero, region), QOR_OK);
                const auto got = Pixels(to);
                for (unsigned y = 0; y < 8; ++y)
                    for (unsigned x = 0; x < width; ++x) {
                        const bool inside =
                            x >= dst[0] && x < dst[0] + region[0] && y >= dst[1] && y < dst[1] + region[1];
                        // After a source fill the whole target is grey, inside from the copy and
                        // outside from its own fill. Otherwise, at width 16, pixel (6, 6) of the
                        // inner copy wants numbers[4 + 16 * 2], which is 36.
                        const unsigned want =
                            !inside || fillFirst ? 99 : numbers[(x - dst[0]) + width * (y - dst[1])];
                        ASSERT_EQ(got[width * y + x], want)
                            << width << " " << fillFirst << " " << x << "," << y;
                    }
            }
    }
}

TEST_F(ComputeCopies, CopiesWithinOnePlaneMustNotOverlap) {
    Number(a);
    // Moved by (4, 2), the 8 by 4 block still shares x 4 to 7 and y 2 to 3 with its source. Moved
    // by (8, 4) it meets the source only at a corner and shares no pixel.
    const qor_size left[3] = {0, 0, 0}, right[3] = {8, 4, 0}, nearby[3] = {4, 2, 0}, region[3] = {8, 4, 1};
    EXPECT_EQ(Device()->CopyImage(a.Mem(), nearby, a.Mem(), left, region), QOR_INVALID_ARGUMENT);
    ASSERT_EQ(Device()->CopyImage(a.Mem(), right, a.Mem(), left, region), QOR_OK);
    // The last pixel, (15, 7), comes from (7, 3).
    EXPECT_EQ(Pixels(a)[16 * 7 + 15], 7 + 16 * 3);
    // Two by two fits both planes, which leaves the differing channel layout as the reason for the
    // refusal.
    const qor_size small[3] = {2, 2, 1};
    EXPECT_EQ(Device()->CopyImage(rg.Mem(), left, a.Mem(), left, small), QOR_INVALID_FORMAT);
}

TEST_F(ComputeCopies, ImageFillsRoundAndSaturateEachChannel) {
    const qor_size origin[3] = {1, 1, 0}, region[3] = {4, 2, 1};
    // The plane has two channels, so the two 77s must not appear anywhere. 10.4 rounds down to 10
    // and 300 is held at 255.
    const float first[4] = {10.4f, 300.0f, 77.0f, 77.0f};
    ASSERT_EQ(Device()->FillImage(rg.Mem(), origin, region, first), QOR_OK);
    const qor_size corner[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    // -5 is held at 0 and 10.6 rounds up to 11, which tells rounding from truncation.
    const float second[4] = {-5.0f, 10.6f, 0.0f, 0.0f};
    ASSERT_EQ(Device()->FillImage(rg.Mem(), corner, one, second), QOR_OK);
    const auto got = Pixels(rg);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            const bool corner00 = x == 0 && y == 0;
            // At the corner the first channel is 0 with or without the fill, so only the second
            // channel, 11, proves that the fill arrived.
            ASSERT_EQ(got[12 * y + 2 * x], inside ? 10 : 0) << x << "," << y;
            ASSERT_EQ(got[12 * y + 2 * x + 1], inside ? 255 : corner00 ? 11 : 0) << x << "," << y;
        }
}

TEST_F(ComputeCopies, BufferCopiesAndPatternFills) {
    std::vector<unsigned char> bytes(64);
    for (unsigned i = 0; i < 64; ++i) bytes[i] = static_cast<unsigned char>(i);
    ASSERT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, bytes.data(), 64, true), QOR_OK);
    Buffer other(64);
    ASSERT_EQ(Device()->CopyBuffer(other.Mem(), 8, buffer.Mem(), 40, 16), QOR_OK);
    const unsigned char pattern[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    ASSERT_EQ(Device()->FillBuffer(other.Mem(), 32, 8, pattern, 4), QOR_OK);
    // Offset 2 is not a multiple of the four-byte pattern. The next call fails on the pattern size
    // of 3, although its length of 6 is a multiple of that.
    EXPECT_EQ(Device()->FillBuffer(other.Mem(), 2, 8, pattern, 4), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(Device()->FillBuffer(other.Mem(), 0, 6, pattern, 3), QOR_INVALID_ARGUMENT);
    // Read after the two refused fills, so the comparison also proves that they left bytes 0 to 9
    // alone.
    const auto got = other.Read<unsigned char>(64);
    for (unsigned i = 0; i < 64; ++i) {
        // Bytes 40 to 55 moved to 8 to 23, hence i + 32. The pattern can be indexed with i % 4
        // because its fill starts at 32, a multiple of 4.
        const unsigned want = i >= 8 && i < 24 ? i + 32 : i >= 32 && i < 40 ? pattern[i % 4] : 0;
        ASSERT_EQ(got[i], want) << i;
    }
}

// A queued copy to the host is complete once its destination's wait returns;
// a destination with nothing queued returns at once.
TEST_F(ComputeCopies, AWaitForADestinationCompletesItsQueuedCopies) {
    Number(a);
    std::vector<unsigned char> bytes(64);
    for (unsigned i = 0; i < 64; ++i) bytes[i] = static_cast<unsigned char>(200 - i);
    ASSERT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, bytes.data(), 64, true), QOR_OK);
    // These vectors must stay alive and keep their size until the waits return, since the queued
    // copies write straight into them.
    std::vector<unsigned char> fromBuffer(16, 0), fromPlane(6 * 3, 0), untouched(4, 0xEE);
    const qor_size origin[3] = {3, 2, 0}, region[3] = {6, 3, 1};
    ASSERT_EQ(Device()->CopyBufferToHost(fromBuffer.data(), buffer.Mem(), 8, 16, false), QOR_OK);
    ASSERT_EQ(Device()->CopyImageToHost(fromPlane.data(), a.Mem(), origin, region, 6, false), QOR_OK);
    // The wait is keyed by the host pointer given to the copy, so it must be the same address.
    // Only after it may the bytes be read: fromBuffer[0] is then 200 - 8 = 192.
    ASSERT_EQ(Device()->WaitForCopiesToHost(fromBuffer.data()), QOR_OK);
    ASSERT_EQ(Device()->WaitForCopiesToHost(fromPlane.data()), QOR_OK);
    for (unsigned i = 0; i < 16; ++i) ASSERT_EQ(fromBuffer[i], 200 - (8 + i)) << i;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 6; ++x) ASSERT_EQ(fromPlane[6 * y + x], (3 + x) + 16 * (2 + y)) << x << "," << y;
    EXPECT_EQ(Device()->WaitForCopiesToHost(untouched.data()), QOR_OK);
    EXPECT_EQ(untouched, std::vector<unsigned char>(4, 0xEE));
}

}  // namespace
