// The trapezoid window of a region record (24 f32), shared by the table and
// apply kernels: the window starts at float w of the record.
#ifndef PIXMILL_REGION_WINDOW_CL_H
#define PIXMILL_REGION_WINDOW_CL_H

#define CM_RECORD_FLOATS 24
#define CM_LUMA_WINDOW 0
#define CM_HUE_WINDOW 5
#define CM_SAT_WINDOW 10
#define CM_CENTRE 15
#define CM_SAT_GAIN 16
#define CM_LUMA_GAIN 17
#define CM_ROTATION 18
#define CM_COMPRESSION 19
#define CM_U_OFFSET 20
#define CM_V_OFFSET 21

__attribute__((always_inline)) static inline float CmWindow(__global const float* w, float x) {
    if (w[4] != 0.0f) x = x / w[4];
    if (x >= w[0] && x < w[1]) return (x - w[0]) / (w[1] - w[0]);
    if (x >= w[1] && x < w[2]) return 1.0f;
    if (x >= w[2] && x < w[3]) return 1.0f - (x - w[2]) / (w[3] - w[2]);
    return 0.0f;
}

#endif
