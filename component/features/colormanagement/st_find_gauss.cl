// The skin-tone model: the histograms of the analysed frame accumulated over
// time, and Gaussians fitted to the hue and saturation histograms. The fit is
// small, so one work item of the group runs it in order.

#define ST_HIST 256
#define ST_GAUSS_WND 16
#define ST_ERROR_THR 0.001f
#define ST_MAX_SEARCH 6
#define ST_ALPHA_THR 0.9f
#define ST_ALPHA_FACTOR 128.0f

__attribute__((always_inline)) static inline float StAt(__global const float* h, int b) {
    return h[clamp(b, 0, ST_HIST - 1)];
}

// sqrt of the squared differences between a * exp(-j^2 / (2n)) and h around
// floor(c), over amplitude a.
__attribute__((always_inline)) static inline float StError(__global const float* h, float c, float a, float n) {
    if ((int)a == 0 || !isfinite(c)) return FLT_MAX;
    const int base = (int)floor(c);
    const int first = max(-ST_GAUSS_WND, -base);
    const int last = min(ST_GAUSS_WND, ST_HIST - 1 - base);
    float sum = 0.0f;
    for (int k = 0; k < 2 * ST_GAUSS_WND; ++k) {
        const int j = first + k;
        if (j > last) break;
        const float d = a * exp(-(float)(j * j) / (2.0f * n)) - h[base + j];
        sum += d * d;
    }
    return sqrt(sum) / a;
}

// The slot a pairwise reduction keeps (strides count / 2 .. 1, the lower slot
// on equal values); count is a power of two up to 256.
__attribute__((always_inline)) static inline int StArgMin(float* e, int* slot, int count) {
    for (int k = 0; k < count; ++k) slot[k] = k;
    for (int stride = count / 2; stride > 0; stride >>= 1)
        for (int k = 0; k < stride; ++k)
            if (e[k + stride] < e[k]) {
                e[k] = e[k + stride];
                slot[k] = slot[k + stride];
            }
    return slot[0];
}

typedef struct {
    float e, a, n, c;
} StFit;

// Bisection of the width over nMin..nMax for the candidates centre - halfRange ..
// centre + halfRange - 1; the first with the smallest error.
__attribute__((always_inline)) static inline StFit StWidthSearch(__global const float* h, int centre, int halfRange,
                                                                float nMin, float nMax) {
    StFit best = {FLT_MAX, 0.0f, nMin, (float)centre};
    for (int i = centre - halfRange; i < centre + halfRange; ++i) {
        const float a = (StAt(h, i - 1) + StAt(h, i) + StAt(h, i + 1)) / 3.0f;
        float nL = nMin, nR = nMax;
        float eL = StError(h, (float)i, a, nL), eR = StError(h, (float)i, a, nR);
        float e = eL, n = nL, change = FLT_MAX;
        for (int step = 0; step < ST_MAX_SEARCH && change > ST_ERROR_THR; ++step) {
            n = (nL + nR) / 2.0f;
            e = StError(h, (float)i, a, n);
            if (eR < eL) {
                change = fabs(eR - e);
                eL = e;
                nL = n;
            } else {
                change = fabs(eL - e);
                eR = e;
                nR = n;
            }
        }
        if (e < best.e) best = (StFit){e, a, n, (float)i};
    }
    return best;
}

__kernel __attribute__((reqd_work_group_size(8, 32, 1)))
void FindGauss(__global const ushort* histograms, __global float* accHue, __global float* accSat,
               __global float* smoothed, uint scaleFactor, __global float* pLumaFactor, __global float* pHueGauss,
               __global float* pSatGauss) {
    if (get_local_id(0) != 0 || get_local_id(1) != 0) return;
    const float sf = (float)scaleFactor;
    // Hue bins 0 and 1 hold the luma centre.
    const float lumaCentre = ((__global const float*)histograms)[0];
    float mean = 0.0f, summ = 0.0f;
    for (int b = 9; b < ST_HIST; ++b) {
        mean += fabs(accHue[b] - sf * (float)histograms[b]);
        summ += sf * (float)histograms[b];
    }
    if (mean == 0.0f) mean = 1.0f;
    if (summ == 0.0f) summ = 1.0f;
    float alpha = min(1.0f, max(1.0f / ST_ALPHA_FACTOR, mean / summ));
    if (alpha > ST_ALPHA_THR) alpha = 1.0f;
    alpha = alpha * alpha;
    const float alphaInv = 1.0f - alpha;
    for (int b = 0; b < ST_HIST; ++b) {
        const float nHue = b < 2 ? 0.0f : (float)histograms[b];
        accHue[b] = accHue[b] * alphaInv + sf * nHue * alpha;
        accSat[b] = accSat[b] * alphaInv + sf * (float)histograms[ST_HIST + b] * alpha;
    }
    const float f = clamp(0.5f + fabs((lumaCentre - 72.0f) / 112.0f), 0.5f, 1.5f);
    const float lf = pLumaFactor[0] * alphaInv + f * alpha;
    pLumaFactor[0] = lf;
    for (int b = 0; b < ST_HIST; ++b) {
        float s = 0.0f;
        for (int j = max(0, b - 1); j <= min(ST_HIST - 1, b + 1); ++j) s += accHue[j];
        smoothed[b] = s / 3.0f * max(0.0f, 1.0f - fabs((float)(b - 128)) / 128.0f);
    }
    float satMean = 0.0f;
    for (int b = 22; b < 48; ++b) satMean += accSat[b];
    satMean /= 26.0f;

    float hc = pHueGauss[0], ha = pHueGauss[1], hw = pHueGauss[2], hd = pHueGauss[3];
    float e[ST_HIST];
    int slot[ST_HIST];
    for (int c = 0; c < ST_HIST; ++c) {
        e[c] = FLT_MAX;
        if (c < 105 || c > 148) continue;
        e[c] = StError(smoothed, (float)c, smoothed[c], 16.0f);
        if (alpha < 0.1f && hd < 1.0f) e[c] = (float)c > hc ? FLT_MAX : e[c] * sqrt(hc - (float)c);
    }
    const int c0 = StArgMin(e, slot, ST_HIST);
    // Without a finite candidate (an empty histogram) the fit has amplitude 0
    // at the model's own centre and width.
    StFit hueFit = {FLT_MAX, 0.0f, hw, hc};
    if (e[0] < FLT_MAX) hueFit = StWidthSearch(smoothed, c0, 3, 11.0f, 52.0f);
    hc = hc * alphaInv + hueFit.c * alpha;
    hw = hw * alphaInv + hueFit.n * alpha;
    ha = ha * alphaInv + hueFit.a * alpha;
    float he = StError(smoothed, fabs(hueFit.c - hc) < 3.0f ? (hueFit.c + hc) / 2.0f : hc, ha, hw);
    if (!(he > 0.0f && he < FLT_MAX)) he = 1.0f;
    hd = hd * alphaInv + he * alpha;

    const int lo = max(0, (int)(18.0f * lf));
    const int hi = min(ST_HIST, (int)(68.0f * lf));
    float sumV = 0.0f, sumVB = 0.0f;
    for (int b = lo; b < hi; ++b) {
        const float d = max(0.0f, accSat[b] - satMean);
        sumV += d * d;
        sumVB += d * d * (float)b;
    }
    int s0 = (int)(sumVB / (sumV == 0.0f ? 1.0f : sumV));
    if (s0 < 5) s0 = 28;
    for (int k = 0; k < 8; ++k) {
        const int c = s0 - 3 + k;
        e[k] = k < 6 ? StError(accSat, (float)c, (StAt(accSat, c - 1) + StAt(accSat, c) + StAt(accSat, c + 1)) / 3.0f,
                               32.0f)
                     : FLT_MAX;
    }
    const int c1 = s0 - 3 + StArgMin(e, slot, 8);
    float sc = pSatGauss[0], sa = pSatGauss[1], sw = pSatGauss[2], sd = pSatGauss[3];
    StFit satFit = {FLT_MAX, 0.0f, sw, sc};
    if (e[0] < FLT_MAX) satFit = StWidthSearch(accSat, c1, 2, 24.0f, 48.0f);
    sc = sc * alphaInv + satFit.c * alpha;
    sa = sa * alphaInv + satFit.a * alpha;
    sw = sw * alphaInv + satFit.n * alpha;
    sd = satFit.e;
    if (sa < satMean * 1.3f) hd += min(1.0f, satMean / sa - 0.3f);
    if (ha < 20.0f) hd = 1.0f;
    pHueGauss[0] = hc;
    pHueGauss[1] = ha;
    pHueGauss[2] = hw;
    pHueGauss[3] = hd;
    pSatGauss[0] = sc;
    pSatGauss[1] = sa;
    pSatGauss[2] = sw;
    pSatGauss[3] = sd;
}
