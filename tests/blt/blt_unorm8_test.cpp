// The output-stage programs' byte-to-float conversion, run on the device: the bits of v / 255.0f,
// correctly rounded, for every byte v.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/device_fixture.h"

extern const char pixmill_cl_features_blt_blt_power_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_power_cl_size;
extern const char pixmill_cl_features_blt_blt_common_cl[];
extern const unsigned long pixmill_cl_features_blt_blt_common_cl_size;

using namespace oxa;

namespace {

// The global id is the byte value itself, so the range must be exactly 256 items and out must hold
// 256 floats.
const char kConvert[] = R"CL(
__kernel void Unorm8OfEveryByte(__global float* out) {
    const uint v = (uint)get_global_id(0);
    out[v] = blt_unorm8(v);
}
)CL";

// The sources are joined into one program, with the kernel last because OpenCL C needs blt_unorm8
// declared before its use. The explicit sizes mean that the arrays need no terminating zero.
const std::string kProgram =
    std::string(pixmill_cl_features_blt_blt_power_cl, pixmill_cl_features_blt_blt_power_cl_size) +
    std::string(pixmill_cl_features_blt_blt_common_cl, pixmill_cl_features_blt_blt_common_cl_size) + kConvert;
// Takes a pointer into kProgram, which must therefore be defined above it: globals of one source
// file are initialised in order of definition.
OxaKernelDesc Unorm8OfEveryByte{L"Unorm8OfEveryByte", "Unorm8OfEveryByte", kProgram.c_str(), kProgram.size(), ""};

TEST(BltUnorm8, IsTheQuotientOfEveryByte) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    ASSERT_NE(device, nullptr);
    OxaKernel* kernel = device->GetKernel(OxaKernelIdOf(Unorm8OfEveryByte));
    ASSERT_NE(kernel, nullptr);
    OxaInterfacePtr<OxaBuffer> out;
    const qor::qor_size bytes = 256 * sizeof(float);
    ASSERT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, bytes, &out), OxaResult::Ok);
    ASSERT_EQ(kernel->SetArgBuffer(0, out), OxaResult::Ok);
    const qor::qor_size global[1] = {256};
    ASSERT_EQ(kernel->Execute(1, nullptr, global, nullptr), OxaResult::Ok);
    std::vector<float> values(256);
    ASSERT_EQ(out->CopyToHost(OxaSync::Blocking, bytes, values.data()), OxaResult::Ok);
    for (int v = 0; v < 256; ++v) {
        const float quotient = static_cast<float>(v) / 255.0f;
        // The bits are compared as integers, since a float comparison would accept -0.0 for byte 0
        // and a tolerance would hide an error in the last place.
        std::uint32_t got = 0, want = 0;
        std::memcpy(&got, &values[v], sizeof(got));
        std::memcpy(&want, &quotient, sizeof(want));
        EXPECT_EQ(got, want) << "byte " << v;
    }
}

}  // namespace
