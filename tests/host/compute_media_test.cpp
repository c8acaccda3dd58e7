// The prelude's media built-ins against their definitions, edge values included.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "compute_fixture.h"
#include "support/trace_capture.h"

namespace {

using namespace qor;
using namespace compute_test;

// Writes 16 words per input row, and o[n] must stay in step with entry n of the list in Expected.
// upsample puts its first argument in the high half, so wide holds w above a. Output 14 is a
// comparison result, 1 when the third byte of a unpacks correctly.
const char kMediaSource[] = R"(
__kernel void media(__global const uint4* in, __global uint* out) {
    const int i = get_global_id(0);
    const uint a = in[i].x, b = in[i].y, c = in[i].z;
    const ulong wide = upsample(in[i].w, a);
    __global uint* o = out + 16 * i;
    o[0] = as_uint(tovek_unpack0(a));
    o[1] = as_uint(tovek_unpack3(a));
    o[2] = tovek_bitalign(a, b, c);
    o[3] = tovek_bytealign(a, b, c);
    o[4] = tovek_lerp(a, b, c);
    o[5] = tovek_sad(a, b, c);
    o[6] = tovek_sadhi(a, b, c);
    o[7] = tovek_msad(a, b, c);
    o[8] = tovek_sad4((uint4)(a, b, c, a), (uint4)(b, a, a, c), c);
    const ulong q = tovek_qsad(wide, b, upsample(c, c));
    const ulong m = tovek_mqsad(wide, b, upsample(c, c));
    o[9] = (uint)q;
    o[10] = (uint)(q >> 32);
    o[11] = (uint)m;
    o[12] = (uint)(m >> 32);
    o[13] = tovek_median3(a, b, c);
    o[14] = tovek_unpack2((uint2)(b, a)).y == (float)((a >> 16) & 255u);
    o[15] = tovek_pack((float4)(as_float(a), as_float(b), as_float(c), as_float(in[i].w)));
}
)";

using u32 = std::uint32_t;
using u64 = std::uint64_t;

u32 Byte(u64 w, int k) { return static_cast<u32>((w >> (8 * k)) & 0xFF); }

// Sums the absolute differences of the four byte pairs. When masked, pairs whose byte in b is zero
// are left out. The bytes become signed ints first so that a smaller a does not wrap.
u32 ByteSad(u32 a, u32 b, bool masked) {
    u32 sum = 0;
    for (int k = 0; k < 4; ++k)
        if (!masked || Byte(b, k) != 0) sum += static_cast<u32>(std::abs(int(Byte(a, k)) - int(Byte(b, k))));
    return sum;
}

u64 QuadSad(u64 a, u32 b, u64 c, bool masked) {
    u64 r = 0;
    for (int k = 0; k < 4; ++k) {
        // Lane k compares b with bytes k to k + 3 of a, then adds the k-th 16-bit part of c. The
        // sum is formed in 64 bits and held at 0xFFFF, so a lane starting at 0xFFFF stays there
        // instead of carrying into its neighbour.
        const u64 lane = std::min<u64>(((c >> (16 * k)) & 0xFFFF) + ByteSad(static_cast<u32>(a >> (8 * k)), b, masked),
                                       0xFFFF);
        r |= lane << (16 * k);
    }
    return r;
}

u32 PackLane(float v) {
    // Written as a negated comparison so that NaN gives 0 too. The range is settled before the
    // cast, because converting an out-of-range float to an integer is undefined; 254.9 truncates
    // to 254.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<u32>(v);
}

u32 Bits(float f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::vector<u32> Expected(u32 a, u32 b, u32 c, u32 d) {
    const u64 joined = (u64{a} << 32) | b, wide = (u64{d} << 32) | a, lanes = (u64{c} << 32) | c;
    u32 lerp = 0;
    // The low bit of each byte of c selects rounding up: bytes 1 and 2 give 2 with it and 1
    // without. Even 255 + 255 + 1 halves to 255, so no byte spills into the next.
    for (int k = 0; k < 4; ++k) lerp |= ((Byte(a, k) + Byte(b, k) + (Byte(c, k) & 1)) >> 1) << (8 * k);
    float fa, fb, fc, fd;
    std::memcpy(&fa, &a, 4);
    std::memcpy(&fb, &b, 4);
    std::memcpy(&fc, &c, 4);
    std::memcpy(&fd, &d, 4);
    const u64 q = QuadSad(wide, b, lanes, false), m = QuadSad(wide, b, lanes, true);
    // The shifts use only the low bits of c: 0x25 shifts by 5 bits in the first alignment and by
    // one byte in the second. The median takes the larger of min(a, b) and min(max(a, b), c), so
    // 5, 1, 3 gives max(1, 3) = 3.
    return {Bits(float(Byte(a, 0))),
            Bits(float(Byte(a, 3))),
            static_cast<u32>(joined >> (c & 31)),
            static_cast<u32>(joined >> (8 * (c & 3))),
            lerp,
            ByteSad(a, b, false) + c,
            (ByteSad(a, b, false) << 16) + c,
            ByteSad(a, b, true) + c,
            ByteSad(a, b, false) + ByteSad(b, a, false) + ByteSad(c, a, false) + ByteSad(a, c, false) + c,
            static_cast<u32>(q),
            static_cast<u32>(q >> 32),
            static_cast<u32>(m),
            static_cast<u32>(m >> 32),
            std::max(std::min(a, b), std::min(std::max(a, b), c)),
            1,
            PackLane(fa) | (PackLane(fb) << 8) | (PackLane(fc) << 16) | (PackLane(fd) << 24)};
}

TEST(ComputeMedia, BuiltInsGiveTheirDefinedValues) {
    // a, b, c, d; the last rows read as floats for the pack: fractions, negatives, past 255, NaN.
    const std::vector<u32> inputs = {
        0x00000000, 0x00000000, 0x00000000, 0x00000000,  //
        0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF,  //
        0x80FF0001, 0x7F00FF02, 0x00000008, 0x12345678,  //
        0xDEADBEEF, 0x01020304, 0x0000001F, 0xFFFF0000,  //
        0x00FF00FF, 0xFF00FF00, 0x00000025, 0xA5A5A5A5,  //
        0x00010203, 0xFFFEFDFC, 0xFFFFFFFE, 0x0000FFFF,  //
        Bits(1.5f), Bits(254.9f), Bits(-3.0f), Bits(300.0f),  //
        Bits(0.99f), Bits(255.0f), Bits(std::nanf("")), Bits(128.0f),
    };
    // Four words make one case, so the eight rows need 8 * 16 output words of four bytes each. The
    // same number is the kernel's global size.
    const qor_size cases = inputs.size() / 4;
    Buffer in(inputs.size() * 4), out(cases * 16 * 4);
    ASSERT_EQ(Device()->CopyBufferFromHost(in.Mem(), 0, inputs.data(), inputs.size() * 4, true), QOR_OK);
    auto kernel = BuildKernel(L"MediaBuiltIns", "media", kMediaSource);
    ASSERT_TRUE(kernel);
    // SetArg passes the address and size of its value, so it needs the cl_mem handle itself and
    // not the Buffer wrapper.
    ASSERT_EQ(SetArg(kernel.Get(), 0, in.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(kernel.Get(), 1, out.Mem()), QOR_OK);
    ASSERT_EQ(kernel->Execute(1, nullptr, &cases, nullptr), QOR_OK);
    const auto got = out.Read<u32>(cases * 16);
    for (qor_size i = 0; i < cases; ++i) {
        const auto want = Expected(inputs[4 * i], inputs[4 * i + 1], inputs[4 * i + 2], inputs[4 * i + 3]);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(got[16 * i + n], want[n]) << "case " << i << " output " << n;
    }
}

TEST(ComputeMedia, BuiltInsNeedTheRegistryDefine) {
    testing_support::TraceCapture traces;
    // The empty options replace the default define. The same source that builds in the test above
    // must then yield an empty kernel pointer.
    EXPECT_FALSE(BuildKernel(L"MediaWithoutDefine", "media", kMediaSource, ""));
}

}  // namespace
