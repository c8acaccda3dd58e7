// The vibrance tables: work item (U, V) writes entry U * 256 + V of the chroma
// table {U', V'} and of the side table {first, second, blend, luma boost}.

#define CM_REGIONS 6
#define CM_PI 3.1415927f

__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void LUTGeneration(__global uchar* outputLUT, __global uchar* outputAddLUT, __global const float* regions) {
    const int gx = (int)get_global_id(0);
    const int gy = (int)get_global_id(1);
    if (gx > 255 || gy > 255) return;
    const float u = (float)gx - 128.0f;
    const float v = (float)gy - 128.0f;
    float sat = sqrt(u * u + v * v);
    float hue = atan2(v, u);
    float rotate = 0.0f, boost = 1.0f, lumaBoost = 1.0f, uAdd = 0.0f, vAdd = 0.0f;
    int first = 255, second = 255, blend = 0;
    float w1 = 0.0f, w2 = 0.0f;
    for (int k = 0; k < CM_REGIONS; ++k) {
        __global const float* r = regions + k * CM_RECORD_FLOATS;
        const float centre = r[CM_CENTRE];
        float wh = CmWindow(r + CM_HUE_WINDOW, hue - centre);
        if (wh == 0.0f)
            wh = CmWindow(r + CM_HUE_WINDOW, hue - centre - 2.0f * CM_PI) +
                 CmWindow(r + CM_HUE_WINDOW, hue - centre + 2.0f * CM_PI);
        const float power = wh * CmWindow(r + CM_SAT_WINDOW, sat);
        float diff = hue - centre;
        if (diff > CM_PI)
            diff -= 2.0f * CM_PI;
        else if (diff < -CM_PI)
            diff += 2.0f * CM_PI;
        rotate += power * (r[CM_ROTATION] + (1.0f - r[CM_COMPRESSION]) * diff);
        boost *= power * (r[CM_SAT_GAIN] - 1.0f) + 1.0f;
        lumaBoost *= power * (r[CM_LUMA_GAIN] - 1.0f) + 1.0f;
        uAdd += power * r[CM_U_OFFSET];
        vAdd += power * r[CM_V_OFFSET];
        if (power > w1) {
            w2 = w1;
            w1 = power;
            second = first;
            first = k;
            blend = (int)(255.0f * w1 / (w1 + w2));
        } else if (power > w2) {
            w2 = power;
            second = k;
            blend = (int)(255.0f * w1 / (w1 + w2));
        }
    }
    hue += rotate;
    sat *= boost;
    const float uOut = clamp(sat * cos(hue) + 128.0f + uAdd, 0.0f, 255.0f);
    const float vOut = clamp(sat * sin(hue) + 128.0f + vAdd, 0.0f, 255.0f);
    const int entry = gx * 256 + gy;
    outputLUT[2 * entry] = (uchar)(uOut + 0.5f);
    outputLUT[2 * entry + 1] = (uchar)(vOut + 0.5f);
    outputAddLUT[4 * entry] = (uchar)first;
    outputAddLUT[4 * entry + 1] = (uchar)second;
    outputAddLUT[4 * entry + 2] = (uchar)blend;
    outputAddLUT[4 * entry + 3] = (uchar)(int)(127.0f + (lumaBoost - 1.0f) * 127.0f);
}
