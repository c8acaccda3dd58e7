// The pyramid's half-band low-pass tap and its byte, shared by the kernels
// (compiled in front of pyramid_scale.cl) and their host reference: OpenCL C
// and C++ alike, in the same order of operations, so both give the same bits.
#ifndef PIXMILL_PYRAMID_SCALE_MATH_CL_H
#define PIXMILL_PYRAMID_SCALE_MATH_CL_H

#ifdef __OPENCL_VERSION__
#define PYR_FN static inline __attribute__((always_inline))
#else
namespace oxa {
#define PYR_FN inline
#endif

// Offsets -3, -1, 0, +1, +3 weighted -A, B, C, B, -A (+-2 weigh 0). Symmetric
// pairs are summed first, so that the weights' sum of 1 keeps a uniform value
// exact through both passes (a left-to-right sum turns 64 into 63.999996).
PYR_FN float pyr_half_band(float m3, float m1, float c, float p1, float p3) {
    return 0.4953070879f * c + (0.2838897705f * (m1 + p1) - 0.0315433107f * (m3 + p3));
}

#ifndef __OPENCL_VERSION__
// What the kernels' pack stores: rounded towards zero, limited to 0..255.
inline unsigned char pyr_byte(float v) {
    return static_cast<unsigned char>(v >= 255.0f ? 255.0f : (v > 0.0f ? v : 0.0f));
}

}  // namespace oxa
#endif

#endif
