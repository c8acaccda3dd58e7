// The gamma stage's straight-line power against the device library's pow, as the colour kernels
// called it (four lanes after fmax with 0): the same bits for every sampled float of [0, 16) at the
// gammas the filter uses, its ends among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/device_fixture.h"

extern const char pixmill_cl_features_blt_blt_power_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_power_cl_size;

using namespace oxa;

namespace {

// Lane k of item i takes x = as_float(first + (4 i + k) * stride); found[0] counts the values whose
// bits differ, found[1..3] hold the bits of the first one counted, of its power and of the library's.
const char kCompare[] = R"CL(
__kernel void PowerAgainstLibrary(uint first, uint stride, uint count, float gamma, __global uint* found) {
    const uint i = 4 * (uint)get_global_id(0);
    const float4 x = as_float4((uint4)(first) + ((uint4)(i) + (uint4)(0, 1, 2, 3)) * stride);
    const float4 library = pow(fmax(x, 0.0f), gamma);
    const float ours[4] = {blt_power(x.x, gamma), blt_power(x.y, gamma), blt_power(x.z, gamma),
                           blt_power(x.w, gamma)};
    const float theirs[4] = {library.x, library.y, library.z, library.w};
    for (uint k = 0; k < 4; ++k) {
        if (i + k >= count || as_uint(ours[k]) == as_uint(theirs[k])) continue;
        if (atomic_inc(&found[0]) != 0) continue;
        found[1] = first + (i + k) * stride;
        found[2] = as_uint(ours[k]);
        found[3] = as_uint(theirs[k]);
    }
}
)CL";

const std::string kProgram =
    std::string(pixmill_cl_features_blt_blt_power_cl, pixmill_cl_features_blt_blt_power_cl_size) + kCompare;
OxaKernelDesc PowerAgainstLibrary{L"PowerAgainstLibrary", "PowerAgainstLibrary", kProgram.c_str(), kProgram.size(),
                                  ""};

struct Span {
    std::uint32_t first, stride, count;
};

// Every span at every gamma: no value whose bits differ.
void ExpectLibraryBits(const std::vector<float>& gammas, const std::vector<Span>& spans) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    OxaKernel* kernel = device->GetKernel(OxaKernelIdOf(PowerAgainstLibrary));
    ASSERT_NE(kernel, nullptr);
    for (const float gamma : gammas) {
        for (const Span& s : spans) {
            OxaInterfacePtr<OxaBuffer> found;
            const std::vector<std::uint32_t> start(4, 0);
            const qor::qor_size bytes = sizeof(std::uint32_t) * start.size();
            ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, bytes, &found), OxaResult::Ok);
            ASSERT_EQ(found->CopyFromHost(OxaSync::Blocking, bytes, start.data()), OxaResult::Ok);
            ASSERT_EQ(kernel->SetArgInt(0, s.first), OxaResult::Ok);
            ASSERT_EQ(kernel->SetArgInt(1, s.stride), OxaResult::Ok);
            ASSERT_EQ(kernel->SetArgInt(2, s.count), OxaResult::Ok);
            ASSERT_EQ(kernel->SetArgFloat(3, gamma), OxaResult::Ok);
            ASSERT_EQ(kernel->SetArgBuffer(4, found), OxaResult::Ok);
            const qor::qor_size global[1] = {(s.count + 255) / 256 * 64};
            ASSERT_EQ(kernel->Execute(1, nullptr, global, nullptr), OxaResult::Ok);
            std::vector<std::uint32_t> out(start.size());
            ASSERT_EQ(found->CopyToHost(OxaSync::Blocking, bytes, out.data()), OxaResult::Ok);
            EXPECT_EQ(out[0], 0u) << "gamma " << gamma << std::hex << ": x 0x" << out[1] << " gives 0x" << out[2]
                                  << ", the library 0x" << out[3];
        }
    }
}

TEST(BltPower, MatchesTheLibraryPowBitForBit) {
    // 1/gamma for the filter's Gamma 2.5, 2.2, 1.8 and 0.5 (its range), and two values between; every
    // 1021st float of [0, 16) (denormals, 0 and 1 included), and every float near 1 and 1/255.
    ExpectLibraryBits({0.4f, 1.0f / 2.2f, 1.0f / 1.8f, 0.7371f, 1.25f, 2.0f},
                      {{0, 1021, 0x41800000u / 1021 + 1}, {0x3F7F0000u, 1, 0x20000u}, {0x3B7F0000u, 1, 0x20000u}});
}

// Every float of [0, 16) (the matrices give less than 10 at the properties' ends) at the range's ends
// and two gammas between: minutes of device time, so run on demand (--gtest_also_run_disabled_tests).
TEST(BltPower, DISABLED_MatchesTheLibraryPowForEveryFloatBelow16) {
    ExpectLibraryBits({0.4f, 1.0f / 1.8f, 1.25f, 2.0f}, {{0, 1, 0x41800000u}});
}

}  // namespace
