// The prelude's sampled reads of an RG/UnsignedInt8Norm view against a host
// computation of OpenCL's sampler rules, at the edges and inside.
#include <cmath>

#include <gtest/gtest.h>

#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace qor::detail;
using namespace compute_test;

// Bit 0 is the normalised flag and 0x10 and 0x20 choose the filter. The addressing mode is a
// number in bits 1 to 3, not a set of flags: kRepeat, 6, has the bits of both kEdge and kBorder,
// so it has to be compared after masking with 0xE.
constexpr int kNormalized = 1, kEdge = 2, kBorder = 4, kRepeat = 6, kMirror = 8, kNearest = 0x10, kLinear = 0x20;
constexpr int kWidth = 5, kHeight = 3;

// The sum reaches 488 and wraps in the cast, yet all 30 values of the 5 x 3 image differ, so a
// read of the wrong texel or channel cannot pass by chance.
unsigned char Channel(int x, int y, int c) { return static_cast<unsigned char>(17 + 41 * x + 97 * y + 113 * c); }

struct Value {
    float r, g;
};

// The texel (i, j) after addressing: zero outside for border, else clamped.
Value Texel(int i, int j, int sampler) {
    // The test is made per texel, so a linear read at the border blends with zero: at x = -0.2,
    // texel -1 gives 0 with weight 0.7 and texel 0 counts with weight 0.3.
    if ((sampler & 0xE) == kBorder && (i < 0 || j < 0 || i >= kWidth || j >= kHeight)) return {0.0f, 0.0f};
    i = std::min(std::max(i, 0), kWidth - 1);
    j = std::min(std::max(j, 0), kHeight - 1);
    return {Channel(i, j, 0) / 255.0f, Channel(i, j, 1) / 255.0f};
}

// Coordinate u of s along an axis of n texels, with repeat and mirrored repeat mapped.
float Unnormalised(float s, int n, int sampler) {
    const bool normalized = sampler & kNormalized;
    // Keeps the fraction of s: -1.7 / 5 = -0.34 becomes 0.66, which is 3.3 of 5 texels.
    if (normalized && (sampler & 0xE) == kRepeat) return (s - std::floor(s)) * n;
    // Measures the distance to the nearest even integer, which reverses every second copy: 7.2 / 5
    // = 1.44 is 0.56 from 2, which is 2.8 of 5 texels.
    if (normalized && (sampler & 0xE) == kMirror) return std::fabs(s - 2.0f * std::nearbyint(0.5f * s)) * n;
    return normalized ? s * n : s;
}

// The index for edge and border modes can lie outside the image and is left so, because Texel
// needs to see that to choose between zero and clamping.
int NearestIndex(float s, int n, int sampler) {
    const int i = static_cast<int>(std::floor(Unnormalised(s, n, sampler)));
    // For a tiny negative s, the subtraction s - floor(s) can round up to exactly 1, which gives
    // index n; that wraps to 0.
    if ((sampler & kNormalized) && (sampler & 0xE) == kRepeat) return i > n - 1 ? i - n : i;
    // At s = 1, 0.5 rounds to the even value 0, so the mapped coordinate is n itself and its index
    // has to come back to n - 1.
    if ((sampler & kNormalized) && (sampler & 0xE) == kMirror) return std::min(i, n - 1);
    return i;
}

void LinearIndex(float s, int n, int sampler, int* i0, int* i1, float* a) {
    // Texel centres lie at i + 0.5, so the half is taken off before splitting into index and
    // weight: 2.25 gives 1.75, which is texels 1 and 2 with a = 0.75.
    const float t = Unnormalised(s, n, sampler) - 0.5f;
    *i0 = static_cast<int>(std::floor(t));
    *i1 = *i0 + 1;
    *a = t - std::floor(t);
    // The mapped coordinate lies in 0 to n, so an index is at most one step outside. Repeat wraps
    // it to the other end, as 0.3 gives texels -1 and 0, read as 4 and 0; mirror stays on the edge
    // texel. The weight a is not changed.
    if ((sampler & kNormalized) && (sampler & 0xE) == kRepeat) {
        if (*i0 < 0) *i0 += n;
        if (*i1 > n - 1) *i1 -= n;
    } else if ((sampler & kNormalized) && (sampler & 0xE) == kMirror) {
        *i0 = std::max(*i0, 0);
        *i1 = std::min(*i1, n - 1);
    }
}

Value Sample(float x, float y, int sampler) {
    if (!(sampler & kLinear)) return Texel(NearestIndex(x, kWidth, sampler), NearestIndex(y, kHeight, sampler), sampler);
    int i0, i1, j0, j1;
    float a, b;
    LinearIndex(x, kWidth, sampler, &i0, &i1, &a);
    LinearIndex(y, kHeight, sampler, &j0, &j1, &b);
    const Value t00 = Texel(i0, j0, sampler), t10 = Texel(i1, j0, sampler), t01 = Texel(i0, j1, sampler),
                t11 = Texel(i1, j1, sampler);
    // a weighs the right column and b the lower row, so the four weights sum to 1 up to rounding.
    const float w00 = (1.0f - a) * (1.0f - b), w10 = a * (1.0f - b), w01 = (1.0f - a) * b, w11 = a * b;
    return {w00 * t00.r + w10 * t10.r + w01 * t01.r + w11 * t11.r,
            w00 * t00.g + w10 * t10.g + w01 * t01.g + w11 * t11.g};
}

// out[2i]: the read of case i; out[2i + 1]: the same read from the image's descriptor loaded once.
const char kSampleSource[] = R"(
__kernel void sample(__global const uchar* img, __global const float2* coords, __global const int* samplers,
                     __global float2* out) {
    const int i = get_global_id(0);
    out[2 * i] = qor_read_rg_un8(img, samplers[i], coords[i]);
    out[2 * i + 1] = qor_read_rg_un8_d(qor_load_desc(img), samplers[i], coords[i]);
}
)";

TEST(ComputeSampler, RgUnorm8ReadsFollowTheSamplerRules) {
    Plane plane(PlaneShape{kWidth, kHeight, 2, kHeight, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UINT8});
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 2; ++c) pixels.push_back(Channel(x, y, c));
    const qor_size origin[3] = {0, 0, 0}, region[3] = {kWidth, kHeight, 1};
    ASSERT_EQ(Device()->CopyImageFromHost(plane.Mem(), origin, pixels.data(), region, 2 * kWidth, true), QOR_OK);
    void* view = nullptr;
    // The plane is created with integer channels and the view reads the same bytes as normalised
    // ones, hence the division by 255 in Texel.
    ASSERT_EQ(Device()->CreateImageView(plane.Mem(), &view, QOR_CHANNEL_ORDER_RG, QOR_CHANNEL_TYPE_UNORM8), QOR_OK);

    // Positions along x and y in texels: before, on and past the edges, at
    // texel centres and between them; normalised samplers divide them by the size.
    const float xs[] = {-1.7f, -0.5f, -0.2f, 0.0f, 0.3f, 0.5f, 1.0f, 2.25f, 3.9f, 4.5f, 4.75f, 5.0f, 5.6f, 7.2f, 11.3f};
    const float ys[] = {-1.2f, 0.0f, 0.5f, 1.4f, 2.5f, 2.9f, 3.0f, 4.1f};
    // Repeat and mirrored repeat appear only with kNormalized, since OpenCL defines them only for
    // normalised coordinates.
    const int samplers[] = {kNearest | kEdge,
                            kNearest | kBorder,
                            kLinear | kEdge,
                            kLinear | kBorder,
                            kNormalized | kNearest | kEdge,
                            kNormalized | kNearest | kBorder,
                            kNormalized | kLinear | kEdge,
                            kNormalized | kLinear | kBorder,
                            kNormalized | kNearest | kRepeat,
                            kNormalized | kLinear | kRepeat,
                            kNormalized | kNearest | kMirror,
                            kNormalized | kLinear | kMirror};
    std::vector<float> coords;
    std::vector<int> caseSamplers;
    for (int s : samplers)
        for (float y : ys)
            for (float x : xs) {
                const bool normalized = s & kNormalized;
                coords.push_back(normalized ? x / kWidth : x);
                coords.push_back(normalized ? y / kHeight : y);
                caseSamplers.push_back(s);
            }
    const qor_size cases = caseSamplers.size();
    // Each case takes a float2 of 8 bytes, an int of 4 and two float2 results of 16. With 12
    // samplers, 8 y and 15 x positions there are 1440 cases.
    Buffer coordBuffer(cases * 8), samplerBuffer(cases * 4), out(cases * 16);
    ASSERT_EQ(Device()->CopyBufferFromHost(coordBuffer.Mem(), 0, coords.data(), cases * 8, true), QOR_OK);
    ASSERT_EQ(Device()->CopyBufferFromHost(samplerBuffer.Mem(), 0, caseSamplers.data(), cases * 4, true), QOR_OK);

    auto kernel = BuildKernel(L"SamplerRgUnorm8", "sample", kSampleSource);
    ASSERT_TRUE(kernel);
    ASSERT_EQ(SetArg(kernel.Get(), 0, view), QOR_OK);
    ASSERT_EQ(SetArg(kernel.Get(), 1, coordBuffer.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(kernel.Get(), 2, samplerBuffer.Mem()), QOR_OK);
    ASSERT_EQ(SetArg(kernel.Get(), 3, out.Mem()), QOR_OK);
    ASSERT_EQ(kernel->Execute(1, nullptr, &cases, nullptr), QOR_OK);
    const auto got = out.Read<float>(4 * cases);

    for (qor_size i = 0; i < cases; ++i) {
        const Value want = Sample(coords[2 * i], coords[2 * i + 1], caseSamplers[i]);
        for (int descriptor : {0, 1}) {
            const char* read = descriptor ? "descriptor read" : "read";
            // Case i owns four floats: r and g of the plain read, then r and g of the descriptor
            // read. The comparison is exact, so reordering the arithmetic in Sample can fail this
            // test through rounding alone.
            ASSERT_EQ(got[4 * i + 2 * descriptor], want.r) << read << ", sampler " << caseSamplers[i] << " at "
                                                      << coords[2 * i] << "," << coords[2 * i + 1];
            ASSERT_EQ(got[4 * i + 2 * descriptor + 1], want.g) << read << ", sampler " << caseSamplers[i] << " at "
                                                          << coords[2 * i] << "," << coords[2 * i + 1];
        }
    }
    EXPECT_EQ(Device()->ReleaseImageView(view), QOR_OK);
}

}  // namespace
