// Motion-adaptive luma: each missing pixel blends from the next field's value
// (still) to the vertical average of the current field (moving) by its motion,
// which decays through the motion map from field to field; the chroma plane's
// rows follow (MA_CHROMA_PARAMS).
__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2LumaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch, int isOdd,
                                  int width, int height, __global const uchar* restrict prev,
                                  __global const uchar* restrict curr, __global const uchar* restrict next,
                                  __global uchar* restrict map, int outPitch, MA_CHROMA_PARAMS) {
    const int r = (int)get_global_id(1);
    MaSpan s;
    if (r >= height / 2) {
        if (MA_CHROMA_SPAN(s, r, height / 2)) ma2_chroma_span(&s);
        return;
    }
    if (!ma_span(&s, MA2_BYTES, r, out, outPitch, tmp, tmpPitch, isOdd, width, height, prev, curr, next, map)) return;
#pragma clang loop vectorize(assume_safety)
    for (int x = s.x0; x < s.end; ++x) {
        const float a = ma_value(s.a, x), b = ma_value(s.b, x), p = ma_value(s.p, x), n = ma_value(s.n, x);
        const float history = ma_float(ma_byte_max(ma_byte_min(s.m1[x], s.m1Other[x]), s.m2[x]));
        const float raw = clamp(history * 0.5647059f + fabs(n - p), 0.0f, 1.0f);
        const float motion = raw < 0.0627451f ? 0.0f : raw;
        // The fourth byte of each group of four carries twice the bias.
        const float bias = (x & 3) == 3 ? 1.2254903e-4f : MA_BIAS;
        const float bob = (a + b) * 0.5f + bias;
        const float blend = clamp((motion - 0.0627451f) * 8.0f, 0.0f, 1.0f);
        const float alpha = fabs(a - b) < 0.1254902f && motion >= 0.0627451f ? 1.0f : blend;
        ma_write(&s, x, n + (bob - n) * alpha, motion + bias);
    }
}
