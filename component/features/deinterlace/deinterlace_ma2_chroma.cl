// Motion-adaptive chroma: each missing byte is the vertical average of the
// current field limited to a band around the temporal average as wide as the
// largest motion around it; the motion decays through the motion map.
__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2ChromaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch,
                                    int isOdd, int width, int height, __global const uchar* restrict prev,
                                    __global const uchar* restrict curr, __global const uchar* restrict next,
                                    __global uchar* restrict map, int outPitch) {
    MaSpan s;
    if (!ma_span(&s, MA2_BYTES, out, outPitch, tmp, tmpPitch, isOdd, width, height, prev, curr, next, map)) return;
#pragma clang loop vectorize(assume_safety)
    for (int x = s.x0; x < s.end; ++x) {
        const float a = ma_value(s.a, x), b = ma_value(s.b, x), p = ma_value(s.p, x), n = ma_value(s.n, x);
        const float m2 = ma_value(s.m2, x);
        const float d = fabs(n - p);
        const float gain = d >= 0.0392157f ? 1.5f : 1.0f;
        const float motion = clamp(d * gain + ma_max(0.0f, m2 - 0.156863f), 0.0f, 1.0f);
        const float t = (n + p) * 0.5f;
        const float maxDiff = ma_max(ma_float(ma_byte_max(s.m1[x], s.m1Other[x])), motion);
        const float bob = (a + b) * 0.5f;
        ma_write(&s, x, ma_min(ma_max(bob, t - maxDiff), t + maxDiff), motion + MA_BIAS);
    }
}
