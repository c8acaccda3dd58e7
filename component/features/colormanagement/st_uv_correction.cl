// The skin-tone chroma table from the Gaussian models: work item (j, i) writes
// the entries U = i, V = 2j and 2j + 1 as one word.

#define ST_DEG 57.295776f

typedef struct {
    float hc, ha, hw, hd, sc, sa, sw, lf, scale;
} StModel;

__attribute__((always_inline)) static inline float StHist(__global const ushort* hist, int offset, int d) {
    const int k = offset + clamp(d, 0, 255);
    return k < 2 ? 0.0f : (float)hist[k];
}

__attribute__((always_inline)) static inline float2 StEntry(StModel m, __global const ushort* hist, float gain, float U,
                                                           float V) {
    const float2 identity = (float2)(U, V);
    if (m.hc == 0.0f || m.hw == 0.0f || m.sc == 0.0f || m.sw == 0.0f) return identity;
    const float u = U - 128.0f, v = V - 128.0f;
    const float sat = sqrt(u * u + v * v);
    const float hue = atan2(v, u);
    const float centre = m.hc / ST_DEG;
    const float span = 1.2f * m.hw / ST_DEG;
    if (!(hue > centre - span && hue < centre + span)) return identity;
    const float ds = 1.1f * m.sc - sat;
    const float satFact = exp(-(ds * ds) / (2.0f * 1.5f * m.sw));
    const float dh = m.hc - hue * 180.0f / M_PI_F;
    const float hueFact = exp(-(dh * dh) / (2.0f * 3.0f * m.hw * 28.0f / m.sc));
    const float errHue = clamp(1.0f - max(0.0f, m.hd - 0.5f) / 0.3f, 0.0f, 1.0f);
    const int d = (int)(hue * 180.0f / M_PI_F);
    const float hueVal = m.scale * (StHist(hist, 0, d - 1) + StHist(hist, 0, d) + StHist(hist, 0, d + 1)) / 3.0f;
    const float errHueHist = clamp(1.0f - fabs(hueVal / m.ha - hueFact) * (1.0f - hueFact), 0.0f, 1.0f);
    const int s = (int)sat;
    const float satVal = m.scale * (StHist(hist, 256, s - 1) + StHist(hist, 256, s) + StHist(hist, 256, s + 1)) / 3.0f;
    const float errSatHist = clamp(1.0f - fabs(satVal / m.sa - satFact) * (1.0f - satFact), 0.0f, 1.0f);
    const float w = min(1.0f, sqrt(satFact * hueFact) * gain) * errHue * sqrt(errSatHist) * sqrt(errHueHist);
    if (!(w >= 0.1f)) return identity;
    const float hueOut = hue - clamp(w * (centre - 128.0f / ST_DEG), -0.17453294f, 0.17453294f);
    const float satOut = sat - w * clamp(m.sc - 28.0f * m.lf, -0.3f * sat, 0.3f * sat) / 2.0f;
    return (float2)(satOut * cos(hueOut) + 128.0f, satOut * sin(hueOut) + 128.0f);
}

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void UVCorrection(__global uint* outputLUT, __global const ushort* histograms, uint scaleFactor, int outputPitch,
                  float gain, __global const float* pLumaFactor, __global const float* pHueGauss,
                  __global const float* pSatGauss) {
    const int j = (int)get_global_id(0);
    const int i = (int)get_global_id(1);
    if (j >= 128 || i >= 256) return;
    StModel m;
    m.hc = pHueGauss[0];
    m.ha = pHueGauss[1];
    m.hw = pHueGauss[2];
    m.hd = pHueGauss[3];
    m.sc = pSatGauss[0];
    m.sa = pSatGauss[1];
    m.sw = pSatGauss[2];
    m.lf = pLumaFactor[0];
    m.scale = (float)scaleFactor;
    if (m.ha == 0.0f && m.sa == 0.0f) return;
    float2 e0 = (float2)((float)i, (float)(2 * j));
    float2 e1 = (float2)((float)i, (float)(2 * j + 1));
    // One amplitude 0 has no model to weigh against: the identity.
    if (m.ha != 0.0f && m.sa != 0.0f) {
        e0 = StEntry(m, histograms, gain, e0.x, e0.y);
        e1 = StEntry(m, histograms, gain, e1.x, e1.y);
    }
    outputLUT[i * outputPitch + j] = tovek_pack((float4)(e0.x, e0.y, e1.x, e1.y));
}
