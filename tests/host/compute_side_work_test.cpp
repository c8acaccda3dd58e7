// Side work runs on a second queue after the commands queued before it; the
// commands queued after a join, and copies to and from host memory, wait for it.
#include <gtest/gtest.h>

#include <vector>

#include "compute_fixture.h"
#include "qor/standin.h"

namespace {

using namespace qor;
using namespace compute_test;

// Each item works a while, then stores value + the word it reads from src
// (src may be dst itself, read before the store), and its busy work in spare.
const char kSlowAdd[] = R"(
__kernel void SlowAdd(__global uint* dst, __global const uint* src, __global uint* spare, uint value, uint spins) {
    const int i = get_global_id(0);
    uint x = value + (uint)i;
    for (uint k = 0; k < spins; ++k) x = x * 1664525u + 1013904223u;
    const uint read = src[i];
    spare[i] = x;
    dst[i] = value + read;
}
)";

constexpr qor_size kWords = 64;
constexpr cl_uint kSpins = 100000;

QORPtr<QORComputeKernel> SlowAdd() {
    static QORPtr<QORComputeKernel> kernel = BuildKernel(L"side_work_slow_add", "SlowAdd", kSlowAdd, "");
    return kernel;
}

void Launch(const Buffer& dst, const Buffer& src, const Buffer& spare, cl_uint value) {
    QORComputeKernel* k = SlowAdd().Get();
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(SetArg(k, 0, dst.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(k, 1, src.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(k, 2, spare.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(k, 3, value), QOR_OK);
    ASSERT_EQ(SetArg(k, 4, kSpins), QOR_OK);
    const qor_size global = kWords;
    ASSERT_EQ(k->Execute(1, nullptr, &global, nullptr), QOR_OK);
}

void Zero(const Buffer& buffer) {
    const cl_uint zero = 0;
    ASSERT_EQ(Device()->FillBuffer(buffer.Mem(), 0, kWords * sizeof(cl_uint), &zero, sizeof zero), QOR_OK);
}

TEST(ComputeSideWork, StartsAfterTheCommandsBeforeItAndAHostReadWaitsForIt) {
    Buffer a(kWords * 4), b(kWords * 4), spare(kWords * 4);
    Zero(a);
    Launch(a, a, spare, 5);  // a = 5 on the main queue
    ASSERT_EQ(Device()->BeginSideWork(), QOR_OK);
    Launch(b, a, spare, 2);  // b = a + 2 beside
    ASSERT_EQ(Device()->EndSideWork(), QOR_OK);
    EXPECT_EQ(b.Read<cl_uint>(kWords), std::vector<cl_uint>(kWords, 7));
}

TEST(ComputeSideWork, CommandsAfterAJoinSeeItsResults) {
    Buffer a(kWords * 4), b(kWords * 4), spare(kWords * 4), other(kWords * 4);
    Zero(a);
    Zero(b);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    ASSERT_EQ(Device()->BeginSideWork(), QOR_OK);
    Launch(a, a, spare, 3);  // a = 3 beside
    ASSERT_EQ(Device()->EndSideWork(), QOR_OK);
    Launch(other, b, other, 1);  // main work that does not wait
    ASSERT_EQ(Device()->JoinSideWork(), QOR_OK);
    Launch(b, a, spare, 4);  // b = a + 4 after the join
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    EXPECT_EQ(b.Read<cl_uint>(kWords), std::vector<cl_uint>(kWords, 7));
    EXPECT_EQ(other.Read<cl_uint>(kWords), std::vector<cl_uint>(kWords, 1));
    // Nothing is left to join: a second join and a finish change nothing.
    EXPECT_EQ(Device()->JoinSideWork(), QOR_OK);
    EXPECT_EQ(Device()->FinishQueue(), QOR_OK);
}

// A failed end is reported and waits for the side work; a host read whose
// join fails is refused. Either way a read after it sees the results.
TEST(ComputeSideWork, AFailedEndOrJoinIsReportedAndAReadAfterItSeesTheWork) {
    for (const bool endFails : {true, false}) {
        SCOPED_TRACE(endFails ? "the end fails" : "the join before a host read fails");
        Buffer a(kWords * 4), spare(kWords * 4);
        Zero(a);
        ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
        ASSERT_EQ(Device()->BeginSideWork(), QOR_OK);
        Launch(a, a, spare, 3);  // a = 3 beside
        if (endFails) {
            ASSERT_EQ(QORStandinFailCall(Device(), QORStandinCall::SideWork, 1, QOR_FAIL), QOR_OK);
        }
        EXPECT_EQ(Device()->EndSideWork(), endFails ? QOR_FAIL : QOR_OK);
        if (!endFails) {
            ASSERT_EQ(QORStandinFailCall(Device(), QORStandinCall::SideWork, 1, QOR_FAIL), QOR_OK);
            std::vector<cl_uint> words(kWords);
            EXPECT_EQ(Device()->CopyBufferToHost(words.data(), a.Mem(), 0, kWords * sizeof(cl_uint), true),
                      QOR_DEVICE_FAILED);
        }
        QORStandinFailCall(Device(), QORStandinCall::SideWork, 0, QOR_OK);
        EXPECT_EQ(a.Read<cl_uint>(kWords), std::vector<cl_uint>(kWords, 3));
    }
}

// A finish of the main queue does not forget a non-blocking read queued during side work.
TEST(ComputeSideWork, ANonBlockingReadDuringSideWorkIsWaitedForAfterAFinish) {
    Buffer a(kWords * 4), spare(kWords * 4);
    Zero(a);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    ASSERT_EQ(Device()->BeginSideWork(), QOR_OK);
    Launch(a, a, spare, 3);  // a = 3 beside
    std::vector<cl_uint> words(kWords);
    EXPECT_EQ(Device()->CopyBufferToHost(words.data(), a.Mem(), 0, kWords * sizeof(cl_uint), false), QOR_OK);
    ASSERT_EQ(Device()->EndSideWork(), QOR_OK);
    ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
    EXPECT_EQ(Device()->WaitForCopiesToHost(words.data()), QOR_OK);
    EXPECT_EQ(words, std::vector<cl_uint>(kWords, 3));
    // The read is done before words goes, whatever the wait did.
    EXPECT_EQ(Device()->JoinSideWork(), QOR_OK);
    EXPECT_EQ(Device()->FinishQueue(), QOR_OK);
}

// A buffer made during side work is zeroed as side work: the side work's own
// stores, here at its far end, are not overwritten by a zero fill running beside.
TEST(ComputeSideWork, ABufferMadeDuringSideWorkIsZeroedBeforeTheSideWorkStores) {
    static const char kStoreAtEnd[] = R"(
__kernel void StoreAtEnd(__global uint* dst, uint words, uint value) { dst[words - 1 - get_global_id(0)] = value; }
)";
    static QORPtr<QORComputeKernel> kernel = BuildKernel(L"side_work_store_at_end", "StoreAtEnd", kStoreAtEnd, "");
    ASSERT_NE(kernel.Get(), nullptr);
    constexpr cl_uint kLarge = 16u << 20;  // words: a fill that takes a while
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Device()->FinishQueue(), QOR_OK);
        ASSERT_EQ(Device()->BeginSideWork(), QOR_OK);
        Buffer made(qor_size{kLarge} * 4);
        ASSERT_EQ(SetArg(kernel.Get(), 0, made.Mem()), QOR_OK);
        ASSERT_EQ(SetArg(kernel.Get(), 1, kLarge), QOR_OK);
        ASSERT_EQ(SetArg(kernel.Get(), 2, cl_uint{9}), QOR_OK);
        const qor_size global = kWords;
        ASSERT_EQ(kernel->Execute(1, nullptr, &global, nullptr), QOR_OK);
        ASSERT_EQ(Device()->EndSideWork(), QOR_OK);
        ASSERT_EQ(Device()->JoinSideWork(), QOR_OK);
        std::vector<cl_uint> words(kWords);
        ASSERT_EQ(Device()->CopyBufferToHost(words.data(), made.Mem(), (qor_size{kLarge} - kWords) * 4,
                                             kWords * sizeof(cl_uint), true),
                  QOR_OK);
        EXPECT_EQ(words, std::vector<cl_uint>(kWords, 9));
    }
}

}  // namespace
