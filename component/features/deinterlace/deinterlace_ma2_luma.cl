// Motion-adaptive luma: each missing pixel blends from the next field's value
// (still) to the vertical average of the current field (moving) by its motion,
// which decays through the motion map from field to field.
__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2LumaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch, int isOdd,
                                  int width, int height, __global const uchar* restrict prev,
                                  __global const uchar* restrict curr, __global const uchar* restrict next,
                                  __global const uchar* restrict map, int outPitch) {
    const int rows = height / 2;
    MaColumn c;
    int r;
    ma_position(width, rows, &c, &r);
    float a, b, p, n, m1, m1Other, m2;
    ma_load(prev, curr, next, map, c, r, rows, isOdd, &a, &b, &p, &n, &m1, &m1Other, &m2);
    const float history = ma_max(ma_min(m1, m1Other), m2);
    const float raw = clamp(history * 0.5647059f + fabs(n - p), 0.0f, 1.0f);
    const float motion = raw < 0.0627451f ? 0.0f : raw;
    // The fourth byte of each group of four carries twice the bias.
    const float bias = ((c.x0 + c.lx) & 3) == 3 ? 1.2254903e-4f : MA_BIAS;
    const float bob = (a + b) * 0.5f + bias;
    const float blend = clamp((motion - 0.0627451f) * 8.0f, 0.0f, 1.0f);
    const float alpha = fabs(a - b) < 0.1254902f && motion >= 0.0627451f ? 1.0f : blend;
    ma_write(out, outPitch, tmp, tmpPitch, curr, c, r, isOdd, n + (bob - n) * alpha, motion + bias);
}
