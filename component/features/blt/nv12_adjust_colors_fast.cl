// Colour adjustment by the composed matrix alone (gamma 1), after nv12_adjust_colors.cl.

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void NV12AdjustColorsFast(__global uchar* dstY, int dstPitchY, __global uchar* dstUV, int dstPitchUV,
                          __global const uchar* srcY, int srcPitchY, __global const uchar* srcUV, int srcPitchUV,
                          int width, int height, __global const float* composed, float left, float top, float right,
                          float bottom) {
    const blt_adjust_pass pass = {dstY, dstUV, srcY, srcUV, dstPitchY, dstPitchUV, srcPitchY, srcPitchUV, width,
                                  height, composed, composed, 1.0f, true, left, top, right, bottom};
    blt_adjust_colors(&pass);
}
