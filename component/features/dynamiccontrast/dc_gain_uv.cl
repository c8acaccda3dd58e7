// Chroma scaled around 128 by the gain, one 4-byte texel per work item:
// out = (in - 128) * gain + 128.5, rounded towards zero and saturated. The
// gain is the argument, or pUVGain[0] when the argument is 0.

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void DCGainUV(__global const uchar* input, __global uint* pOutput, int outPitch, float uvGain, int startX, int startY,
              __global const float* pUVGain) {
    const uint x = (uint)get_global_id(0);
    const uint y = (uint)get_global_id(1);
    if (x < (uint)startX || y < (uint)startY) return;
    if (x >= (uint)qor_width_rgba_u8(input) || y >= (uint)qor_height(input)) return;
    const float gain = uvGain == 0.0f ? pUVGain[0] : uvGain;
    const uint in = ((__global const uint*)qor_row(input, (int)y))[x];
    uint out = 0;
    for (int k = 0; k < 4; ++k) {
        const float v = ((float)((in >> (8 * k)) & 0xFFu) - 128.0f) * gain + 128.5f;
        out |= (uint)clamp((int)v, 0, 255) << (8 * k);
    }
    pOutput[y * (uint)outPitch + x] = out;
}
