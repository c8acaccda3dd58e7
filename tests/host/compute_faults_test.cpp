// The test hook of the compute device: it counts calls by kind and makes the
// armed one answer the given result without doing anything.
#include <gtest/gtest.h>

#include <vector>

#include "compute_fixture.h"
#include "qor/standin.h"

using namespace qor;
using namespace compute_test;

namespace {

TEST(ComputeFaults, TheArmedCallOfItsKindFailsAloneAndTouchesNothing) {
    Buffer buffer(16);
    const std::vector<unsigned char> ones(16, 1), twos(16, 2);
    ASSERT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, ones.data(), 16, true), QOR_OK);
    // The device is shared by the whole test binary, so the counters may already be above zero.
    // The test compares differences, not absolute counts.
    const qor_uint64 uploads = QORStandinCallCount(Device(), QORStandinCall::Upload);
    const qor_uint64 fills = QORStandinCallCount(Device(), QORStandinCall::Fill);
    // Arms the second upload from here on: the next one succeeds, the one after it reports
    // QOR_OUT_OF_MEMORY, and the third works again.
    ASSERT_EQ(QORStandinFailCall(Device(), QORStandinCall::Upload, 2, QOR_OUT_OF_MEMORY), QOR_OK);
    const unsigned char zero = 0;
    EXPECT_EQ(Device()->FillBuffer(buffer.Mem(), 0, 4, &zero, 1), QOR_OK);  // another kind
    // Also restores the four bytes the fill has just zeroed, so that the buffer is all ones when
    // the failing upload is checked.
    EXPECT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, ones.data(), 16, true), QOR_OK);
    EXPECT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, twos.data(), 16, true), QOR_OUT_OF_MEMORY);
    EXPECT_EQ(buffer.Read<unsigned char>(16), std::vector<unsigned char>(16, 1));
    EXPECT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, twos.data(), 16, true), QOR_OK);
    EXPECT_EQ(buffer.Read<unsigned char>(16), twos);
    // The failed upload counts like the two that worked. The reads in between do not count as
    // uploads.
    EXPECT_EQ(QORStandinCallCount(Device(), QORStandinCall::Upload), uploads + 3);
    EXPECT_EQ(QORStandinCallCount(Device(), QORStandinCall::Fill), fills + 1);

    // Disarmed before it is reached: nothing fails.
    ASSERT_EQ(QORStandinFailCall(Device(), QORStandinCall::Upload, 1, QOR_FAIL), QOR_OK);
    // A position of 0 disarms the hook.
    ASSERT_EQ(QORStandinFailCall(Device(), QORStandinCall::Upload, 0, QOR_OK), QOR_OK);
    EXPECT_EQ(Device()->CopyBufferFromHost(buffer.Mem(), 0, ones.data(), 16, true), QOR_OK);

    // An interface object that is not the compute device: arming it is refused and its count reads
    // as zero.
    QORInterfaceImpl<> other;
    EXPECT_EQ(QORStandinFailCall(&other, QORStandinCall::Copy, 1, QOR_FAIL), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(QORStandinCallCount(&other, QORStandinCall::Copy), 0u);
}

}  // namespace
