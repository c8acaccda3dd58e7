// The dynamic-contrast adjustment: one work-group of 256 work items, item i
// owning bin i. From the histogram it makes the tone curve (a clipped
// equalisation over 20..235 limited by the strength and by the populated bins,
// kept at the mean level, protected in the highlights, scaled), the chroma
// gain from the peaks of the histogram, and blends both into the temporal
// model by how much the histogram changed. Sums, maxima and the prefix sum run
// by hand in local memory; float sums fold halves 128 apart first, in the
// order of the host's DcTreeSum.
//
// pModelState: 256 u32 model histogram, 256 f32 model curve, 1 f32 model gain.

__attribute__((always_inline)) uint DcSumU(__local uint* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int s = 128; s > 0; s >>= 1) {
        if (i < s) a[i] += a[i + s];
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    const uint v = a[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return v;
}

__attribute__((always_inline)) uint DcMaxU(__local uint* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int s = 128; s > 0; s >>= 1) {
        if (i < s) a[i] = max(a[i], a[i + s]);
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    const uint v = a[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return v;
}

__attribute__((always_inline)) ulong DcSumUL(__local ulong* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int s = 128; s > 0; s >>= 1) {
        if (i < s) a[i] += a[i + s];
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    const ulong v = a[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return v;
}

__attribute__((always_inline)) float DcSumF(__local float* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int s = 128; s > 0; s >>= 1) {
        if (i < s) a[i] += a[i + s];
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    const float v = a[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return v;
}

__attribute__((always_inline)) float DcMaxF(__local float* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int s = 128; s > 0; s >>= 1) {
        if (i < s) a[i] = fmax(a[i], a[i + s]);
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    const float v = a[0];
    barrier(CLK_LOCAL_MEM_FENCE);
    return v;
}

// Inclusive prefix sum of a; a[i] receives the sum of a[0..i].
__attribute__((always_inline)) void DcPrefixSumU(__local uint* a, int i) {
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int offset = 1; offset < 256; offset <<= 1) {
        const uint v = a[i] + (i >= offset ? a[i - offset] : 0u);
        barrier(CLK_LOCAL_MEM_FENCE);
        a[i] = v;
        barrier(CLK_LOCAL_MEM_FENCE);
    }
}

// The mean-level shift limited by the visible and dense bins near both ends
// (lHist, thresholds and totalPix as in the curve); *ixAplOrigin receives the
// rounded mean level.
__attribute__((always_inline)) float DcLimitShift(__local const uint* lHist, float aplShift, float aplOrigin,
                                                  uint thrVisibleBins, uint totalPix, int* ixAplOrigin) {
    const int ceilShift = (int)ceil(aplShift);
    int firstVisibleBin = max(1, ceilShift);
    for (int j = 1; j < firstVisibleBin; ++j)
        if (lHist[20 + j] > thrVisibleBins) {
            firstVisibleBin = j;
            break;
        }
    int lastVisibleBin = max(1, (int)ceil(-aplShift));
    for (int j = 1; j < lastVisibleBin; ++j)
        if (lHist[235 - j] > thrVisibleBins) {
            lastVisibleBin = j;
            break;
        }
    const uint thrDenseBins = (uint)((float)totalPix * 0.05f / 16.0f);
    int d = 0;
    uint sumDenseBins = 0;
    for (int j = 1; sumDenseBins < thrDenseBins && j < ceilShift; ++j) {
        d = j;
        sumDenseBins += lHist[20 + j];
    }
    *ixAplOrigin = (int)round(clamp(aplOrigin, 21.0f, 234.0f));
    return clamp(aplShift, -(float)lastVisibleBin, (float)max(firstVisibleBin, d));
}

__kernel __attribute__((reqd_work_group_size(256, 1, 1)))
void DCAlgorithm(__global const uint* histogram, __global float* lut, __global float* uvGain, int totalPixArg,
                 float strength, float linearStrength, int enableProtection, __global uint* pModelState) {
    __local uint lHist[256];
    __local uint lU[256];
    __local ulong lUL[256];
    __local float lF[256];
    __local float lCurve[256];
    __local float lShift;
    __local int lIxAplOrigin;

    const int i = (int)get_local_id(0);
    const uint totalPix = (uint)totalPixArg;
    const bool inRange = i >= 20 && i <= 235;
    const uint thrEnergeticBins = (uint)(0.00625f * (float)totalPix);
    const uint h = histogram[i];
    lHist[i] = h;

    // Clipped equalisation onto 20..236, as offsets from the identity.
    uint er = min(h, thrEnergeticBins);
    lU[i] = h - er;
    const uint energy = DcSumU(lU, i);
    lU[i] = h;
    const uint maxBinValue = DcMaxU(lU, i);
    er += energy / 216u;
    lU[i] = inRange ? er : 0u;
    DcPrefixSumU(lU, i);
    const uint runSum = lU[i];
    const uint sumActive = lU[255];
    barrier(CLK_LOCAL_MEM_FENCE);
    float curve = 0.0f;
    if (sumActive > 0 && inRange)
        curve = 20.0f + (float)runSum * (216.0f / (float)sumActive) - (float)i;

    // The fading limit, in closed form (0 at strength 0, no 0 / 0).
    const uint thrVisibleBins = (uint)((float)maxBinValue * 0.01f);
    lU[i] = h > thrVisibleBins ? 1u : 0u;
    const uint numVisibleBins = DcSumU(lU, i);
    const float maxAllowedDiff = fmin((float)numVisibleBins / 3.0f, 16.125f * strength);
    lF[i] = fabs(curve);
    const float maxAbsDiff = DcMaxF(lF, i);
    const float quotient = maxAllowedDiff / maxAbsDiff;
    curve *= isnan(quotient) ? 1.0f : fmin(quotient, 1.0f);

    // The mean level and its shift over the energetic bins.
    const bool energetic = h > thrEnergeticBins;
    lU[i] = energetic ? h : 0u;
    const uint sumEnergeticBins = DcSumU(lU, i);
    lF[i] = energetic ? (float)h * curve : 0.0f;
    const float shiftSum = DcSumF(lF, i);
    lUL[i] = energetic ? (ulong)i * (ulong)h : 0ul;
    const ulong levelSum = DcSumUL(lUL, i);
    float aplShift = 0.0f, aplOrigin = 0.0f;
    if (sumEnergeticBins != 0) {
        aplShift = shiftSum / (float)sumEnergeticBins;
        aplOrigin = (float)levelSum / (float)sumEnergeticBins;
    }
    aplShift = clamp(aplShift, -maxAllowedDiff / 2.0f, maxAllowedDiff / 2.0f);
    if (i == 0) {
        int ix;
        lShift = DcLimitShift(lHist, aplShift, aplOrigin, thrVisibleBins, totalPix, &ix);
        lIxAplOrigin = ix;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    aplShift = lShift;
    const int ixAplOrigin = lIxAplOrigin;

    // Level compensation (a tent peaking at the mean level), protection, scaling.
    const float riseFactor = aplShift / (float)(ixAplOrigin - 20);
    if (i >= 21 && i < ixAplOrigin) curve -= (float)(i - 21) * riseFactor;
    if (i >= ixAplOrigin && i < 235) {
        const float aplCompensation = (float)max(0, ixAplOrigin - 21) * riseFactor;
        const float fallFactor = aplShift / (float)(ixAplOrigin - 235);
        curve -= aplCompensation + (float)(i - ixAplOrigin) * fallFactor;
        if (enableProtection && curve > 0.0f)
            curve *= 1.0f - (float)(i - ixAplOrigin) / (float)(235 - ixAplOrigin);
    }
    if (i >= 20 && i < 235) curve *= linearStrength;

    // Chroma gain from the peaks: runs of energetic bins, bin 255 closing the last.
    const uint hPeak = h + (i == 255 ? thrEnergeticBins + 1u : 0u);
    lHist[i] = hPeak;
    lCurve[i] = curve;
    barrier(CLK_LOCAL_MEM_FENCE);
    float peakGain = 0.0f;
    uint peakWeight = 0;
    if (i < 255 && hPeak > thrEnergeticBins && (i == 0 || lHist[i - 1] <= thrEnergeticBins)) {
        float offsetSum = 0.0f;
        int valleyStart = i;
        for (; valleyStart < 256 && lHist[valleyStart] > thrEnergeticBins; ++valleyStart) {
            peakWeight += lHist[valleyStart];
            offsetSum += lCurve[valleyStart];
        }
        const int peakWidth = valleyStart - i;
        if (peakWidth > 1) {
            const float peakMean = offsetSum / (float)peakWidth;
            float change = 0.0f;
            for (int k = i; k < valleyStart; ++k) change += fabs(lCurve[k] - peakMean);
            peakGain = change / (float)(peakWidth * peakWidth) * (float)peakWeight;
        } else {
            peakWeight = 0;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    lF[i] = peakGain;
    const float sumPeakGain = DcSumF(lF, i);
    lU[i] = peakWeight;
    const uint sumPeakWeight = DcSumU(lU, i);
    const float uvGainLocal = 1.0f + sumPeakGain / (1.0f + (float)sumPeakWeight);

    // Temporal model; 64-bit products (a scene change or a fade at 4096 x 2160).
    __global float* pCurveOffsetModel = (__global float*)(pModelState + 256);
    __global float* pUvGainModel = (__global float*)(pModelState + 512);
    const uint model = pModelState[i];
    const int diff = (int)h - (int)model;
    lU[i] = abs(diff);
    const uint changeHist = DcSumU(lU, i);
    const ulong pixels = max(totalPix, 1u);
    const uint changeAmount = (uint)min((ulong)changeHist * 256ul / pixels, 256ul);
    const float changeAmountFloat = (float)changeAmount / 256.0f;
    pModelState[i] = (uint)((long)model + (long)changeAmount * (long)diff / 256l);
    const float curveModel = pCurveOffsetModel[i] + changeAmountFloat * (curve - pCurveOffsetModel[i]);
    pCurveOffsetModel[i] = curveModel;
    lut[i] = (float)i + curveModel;
    if (i == 0) {
        const float gainModel = pUvGainModel[0] + changeAmountFloat * (uvGainLocal - pUvGainModel[0]);
        pUvGainModel[0] = gainModel;
        uvGain[0] = clamp(gainModel, 0.8f, 1.2f);
    }
}
