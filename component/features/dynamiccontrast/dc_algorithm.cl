// The dynamic-contrast adjustment: one work-group of 256 work items, item i
// owning bin i. From the histogram it makes the tone curve (a clipped
// equalisation over 20..235 limited by the strength and by the populated bins,
// kept at the mean level, protected in the highlights, scaled), the chroma
// gain from the peaks of the histogram, and blends both into the temporal
// model by how much the histogram changed. Item 0 makes the group's sums,
// maxima and prefix sum between two barriers (a barrier in each step of a
// fold would make a work-item loop of each step); float sums fold halves 128
// apart first, in the order of the host's DcTreeSum.
//
// pModelState: 256 u32 model histogram, 256 f32 model curve, 1 f32 model gain.

// a's sum and maximum in the tree order (halves 128 apart first) of the
// host's DcTreeSum; one item runs them, a folds in place.
__attribute__((always_inline)) float DcTreeSumF(__local float* a) {
    for (int s = 128; s > 0; s >>= 1)
        for (int j = 0; j < s; ++j) a[j] += a[j + s];
    return a[0];
}

__attribute__((always_inline)) float DcTreeMaxF(__local float* a) {
    for (int s = 128; s > 0; s >>= 1)
        for (int j = 0; j < s; ++j) a[j] = fmax(a[j], a[j + s]);
    return a[0];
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
    __local uint lNumVisibleBins, lThrVisibleBins, lSumPeakWeight, lChangeHist;
    __local float lMaxAbsDiff, lShift, lSumPeakGain;
    __local int lIxAplOrigin;

    const int i = (int)get_local_id(0);
    const uint totalPix = (uint)totalPixArg;
    const bool inRange = i >= 20 && i <= 235;
    const uint thrEnergeticBins = (uint)(0.00625f * (float)totalPix);
    const uint h = histogram[i];
    lHist[i] = h;
    barrier(CLK_LOCAL_MEM_FENCE);

    // Clipped equalisation onto 20..236, as offsets from the identity (lU: its
    // prefix sums), and the visible bins.
    if (i == 0) {
        uint energy = 0, maxBinValue = 0;
        for (int j = 0; j < 256; ++j) {
            energy += lHist[j] - min(lHist[j], thrEnergeticBins);
            maxBinValue = max(maxBinValue, lHist[j]);
        }
        uint runSum = 0;
        for (int j = 0; j < 256; ++j) {
            if (j >= 20 && j <= 235) runSum += min(lHist[j], thrEnergeticBins) + energy / 216u;
            lU[j] = runSum;
        }
        const uint thrVisibleBins = (uint)((float)maxBinValue * 0.01f);
        uint numVisibleBins = 0;
        for (int j = 0; j < 256; ++j) numVisibleBins += lHist[j] > thrVisibleBins ? 1u : 0u;
        lThrVisibleBins = thrVisibleBins;
        lNumVisibleBins = numVisibleBins;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const uint runSum = lU[i];
    const uint sumActive = lU[255];
    float curve = 0.0f;
    if (sumActive > 0 && inRange)
        curve = 20.0f + (float)runSum * (216.0f / (float)sumActive) - (float)i;

    // The fading limit, in closed form (0 at strength 0, no 0 / 0).
    const float maxAllowedDiff = fmin((float)lNumVisibleBins / 3.0f, 16.125f * strength);
    lF[i] = fabs(curve);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (i == 0) lMaxAbsDiff = DcTreeMaxF(lF);
    barrier(CLK_LOCAL_MEM_FENCE);
    const float quotient = maxAllowedDiff / lMaxAbsDiff;
    curve *= isnan(quotient) ? 1.0f : fmin(quotient, 1.0f);

    // The mean level and its shift over the energetic bins.
    const bool energetic = h > thrEnergeticBins;
    lU[i] = energetic ? h : 0u;
    lF[i] = energetic ? (float)h * curve : 0.0f;
    lUL[i] = energetic ? (ulong)i * (ulong)h : 0ul;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (i == 0) {
        uint sumEnergeticBins = 0;
        ulong levelSum = 0;
        for (int j = 0; j < 256; ++j) {
            sumEnergeticBins += lU[j];
            levelSum += lUL[j];
        }
        const float shiftSum = DcTreeSumF(lF);
        float aplShift = 0.0f, aplOrigin = 0.0f;
        if (sumEnergeticBins != 0) {
            aplShift = shiftSum / (float)sumEnergeticBins;
            aplOrigin = (float)levelSum / (float)sumEnergeticBins;
        }
        aplShift = clamp(aplShift, -maxAllowedDiff / 2.0f, maxAllowedDiff / 2.0f);
        int ix;
        lShift = DcLimitShift(lHist, aplShift, aplOrigin, lThrVisibleBins, totalPix, &ix);
        lIxAplOrigin = ix;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const float aplShift = lShift;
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
    // The temporal model's change: 64-bit products (a scene change or a fade at 4096 x 2160).
    __global float* pCurveOffsetModel = (__global float*)(pModelState + 256);
    __global float* pUvGainModel = (__global float*)(pModelState + 512);
    const uint model = pModelState[i];
    const int diff = (int)h - (int)model;
    barrier(CLK_LOCAL_MEM_FENCE);
    lF[i] = peakGain;
    lU[i] = peakWeight;
    lHist[i] = abs(diff);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (i == 0) {
        uint sumPeakWeight = 0, changeHist = 0;
        for (int j = 0; j < 256; ++j) {
            sumPeakWeight += lU[j];
            changeHist += lHist[j];
        }
        lSumPeakGain = DcTreeSumF(lF);
        lSumPeakWeight = sumPeakWeight;
        lChangeHist = changeHist;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const float uvGainLocal = 1.0f + lSumPeakGain / (1.0f + (float)lSumPeakWeight);
    const uint changeHist = lChangeHist;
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
