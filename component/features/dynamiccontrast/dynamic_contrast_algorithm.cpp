/*
 * Derives a contrast curve and a chroma gain from a 256-bin luma histogram and smooths both over
 * time. For each frame the caller fills hist and totalPix, then runs ComputeCurve, ComputeUVGain
 * and UpdateTemporalModel in that order, since each step reads what the one before left in the
 * members. The histModel, curveOffsetModel and uvGainModel members carry over between frames,
 * while the other results are rebuilt. The final curve is in lut.
 */
#include "features/dynamiccontrast/dynamic_contrast_algorithm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace oxa {

namespace {

constexpr int kFirstBin = 20;   // the video range's first level
constexpr int kLastBin = 235;   // and its last
// 235 - 20 + 1, both ends included.
constexpr int kRangeBins = 216;

}  // namespace

oxa_float DcTreeSum(oxa_float values[256]) {
    // Float addition is not associative, so a plain running sum could differ from this one in its
    // last bits.
    for (int s = 128; s > 0; s >>= 1)
        for (int i = 0; i < s; ++i) values[i] += values[i + s];
    return values[0];
}

oxa_uint32 OstrelDynamicContrastVer2Algorithm::ThrEnergeticBins() const {
    // The bin height that counts as energetic: 0.00625 of 1920 x 1080 pixels is 12960.
    return static_cast<oxa_uint32>(ThrEnergeticBinsPercent * static_cast<oxa_float>(totalPix));
}

// Resets hist, totalPix and the public tuning values too, so a caller has to set them again before
// the next frame.
void OstrelDynamicContrastVer2Algorithm::ResetModel() {
    *this = OstrelDynamicContrastVer2Algorithm();
}

void OstrelDynamicContrastVer2Algorithm::ComputeCurve(oxa_float strength, oxa_float linearStrength, bool protection) {
    const oxa_uint32 thrEnergeticBins = ThrEnergeticBins();
    oxa_uint32 energy = 0, maxBinValue = 0;
    for (int i = 0; i < 256; ++i) {
        // Contrast-limited equalization: counts above the threshold are cut off and collected in
        // energy, so one tall bin cannot make the curve too steep.
        histER[i] = std::min(hist[i], thrEnergeticBins);
        energy += hist[i] - histER[i];
        maxBinValue = std::max(maxBinValue, hist[i]);
        curveOffset[i] = 0.0f;
    }
    // The cut counts are spread evenly over the video range. Integer division drops the rest: 1000
    // gives 4 per bin, and 136 are lost.
    const oxa_uint32 energyToAdd = energy / kRangeBins;
    oxa_uint32 sumActive = 0;
    for (int i = kFirstBin; i <= kLastBin; ++i) sumActive += histER[i] += energyToAdd;
    if (sumActive > 0) {
        // Scaling by the sum actually left makes the curve end at a fixed place despite that loss:
        // at bin 235 the offset is 20 + 216 - 235 = 1. With an empty sum the offsets stay 0.
        const oxa_float scaleCoeff = static_cast<oxa_float>(kRangeBins) / static_cast<oxa_float>(sumActive);
        oxa_uint32 runSum = 0;
        for (int i = kFirstBin; i <= kLastBin; ++i) {
            runSum += histER[i];
            curveOffset[i] = 20.0f + static_cast<oxa_float>(runSum) * scaleCoeff - static_cast<oxa_float>(i);
        }
    }

    // A bin is visible above 1% of the tallest one. Below a maximum of 100 this is 0, and the
    // strict comparison still leaves out empty bins.
    const oxa_uint32 thrVisibleBins = static_cast<oxa_uint32>(static_cast<oxa_float>(maxBinValue) * 0.01f);
    int numVisibleBins = 0;
    for (int i = 0; i < 256; ++i) numVisibleBins += hist[i] > thrVisibleBins;
    // The fading limit in closed form: no 0 / 0 at strength 0.
    const oxa_float maxAllowedDiff =
        std::fmin(static_cast<oxa_float>(numVisibleBins) / 3.0f, 16.125f * strength);

    oxa_float maxAbsDiff = 0.0f;
    for (int i = 0; i < 256; ++i) maxAbsDiff = std::fmax(maxAbsDiff, std::fabs(curveOffset[i]));
    // With all offsets 0 this is x / 0, infinite, or 0 / 0, NaN; both end as a factor of 1.
    // Otherwise a limit of 10 and a largest offset of 40 scale the curve by 0.25.
    const oxa_float quotient = maxAllowedDiff / maxAbsDiff;
    const oxa_float alphaLimit = std::isnan(quotient) ? 1.0f : std::fmin(quotient, 1.0f);
    for (int i = 0; i < 256; ++i) curveOffset[i] *= alphaLimit;

    oxa_uint32 sumEnergeticBins = 0;
    oxa_uint64 levelSum = 0;
    oxa_float shifts[256];
    for (int i = 0; i < 256; ++i) {
        const bool energetic = hist[i] > thrEnergeticBins;
        // Bins that are not energetic enter as 0, so the sum keeps its fixed 256 positions.
        shifts[i] = energetic ? static_cast<oxa_float>(hist[i]) * curveOffset[i] : 0.0f;
        if (!energetic) continue;
        sumEnergeticBins += hist[i];
        levelSum += static_cast<oxa_uint64>(i) * hist[i];
    }
    const oxa_float shiftSum = DcTreeSum(shifts);
    oxa_float aplShift = 0.0f, aplOrigin = 0.0f;
    // Without energetic bins the shift stays 0 and the tent below is flat.
    if (sumEnergeticBins != 0) {
        aplShift = shiftSum / static_cast<oxa_float>(sumEnergeticBins);
        aplOrigin = static_cast<oxa_float>(levelSum) / static_cast<oxa_float>(sumEnergeticBins);
    }
    aplShift = std::clamp(aplShift, -maxAllowedDiff / 2.0f, maxAllowedDiff / 2.0f);

    const int ceilShift = static_cast<int>(std::ceil(aplShift));
    // Looks for the first visible bin above black, but no further than the shift reaches: a shift
    // of 5.2 tests bins 21 to 25, and a visible bin 23 gives 3. The search below mirrors this for
    // negative shifts, down from white.
    int firstVisibleBin = std::max(1, ceilShift);
    for (int j = 1; j < firstVisibleBin; ++j)
        if (hist[kFirstBin + j] > thrVisibleBins) {
            firstVisibleBin = j;
            break;
        }
    int lastVisibleBin = std::max(1, static_cast<int>(std::ceil(-aplShift)));
    for (int j = 1; j < lastVisibleBin; ++j)
        if (hist[kLastBin - j] > thrVisibleBins) {
            lastVisibleBin = j;
            break;
        }
    const oxa_uint32 thrDenseBins = static_cast<oxa_uint32>(static_cast<oxa_float>(totalPix) * 0.05f / 16.0f);
    int d = 0;
    oxa_uint32 sumDenseBins = 0;
    // Steps up from black until the bins passed hold 0.3125% of the pixels, or the shift's reach
    // ends.
    for (int j = 1; sumDenseBins < thrDenseBins && j < ceilShift; ++j) {
        d = j;
        sumDenseBins += hist[kFirstBin + j];
    }
    // Both searches return at least 1, so the lower bound stays below the upper one, as std::clamp
    // requires.
    aplShift = std::clamp(aplShift, -static_cast<oxa_float>(lastVisibleBin),
                          static_cast<oxa_float>(std::max(firstVisibleBin, d)));
    // Staying within 21 to 234 keeps both divisors below from being 0.
    const int ixAplOrigin = static_cast<int>(std::round(std::clamp(aplOrigin, 21.0f, 234.0f)));

    // The tent: rising from bin 21 to the mean level, falling to bin 235.
    const oxa_float riseFactor = aplShift / static_cast<oxa_float>(ixAplOrigin - 20);
    for (int i = 21; i < ixAplOrigin; ++i) curveOffset[i] -= static_cast<oxa_float>(i - 21) * riseFactor;
    // For a mean of 120 and a shift of 5, the correction climbs by 0.05 per bin to 4.95 at bin
    // 120, then falls back to about 0 at bin 234.
    const oxa_float aplCompensation = static_cast<oxa_float>(std::max(0, ixAplOrigin - 21)) * riseFactor;
    const oxa_float fallFactor = aplShift / static_cast<oxa_float>(ixAplOrigin - 235);
    for (int i = ixAplOrigin; i < kLastBin; ++i)
        curveOffset[i] -= aplCompensation + static_cast<oxa_float>(i - ixAplOrigin) * fallFactor;

    // Fades brightening out towards white: with a mean of 135, a positive offset at bin 185 is
    // multiplied by 1 - 50 / 100 = 0.5. Darkening is kept.
    if (protection)
        for (int i = ixAplOrigin; i < kLastBin; ++i)
            if (curveOffset[i] > 0.0f)
                curveOffset[i] *= 1.0f - static_cast<oxa_float>(i - ixAplOrigin) /
                                             static_cast<oxa_float>(kLastBin - ixAplOrigin);
    // Applied after the limit, so a factor above 1 can push offsets past maxAllowedDiff.
    if (linearStrength != 1.0f)
        for (int i = kFirstBin; i < kLastBin; ++i) curveOffset[i] *= linearStrength;
}

void OstrelDynamicContrastVer2Algorithm::ComputeUVGain() {
    const oxa_uint32 thrEnergeticBins = ThrEnergeticBins();
    // Lifts the last bin over the threshold for the search, so a peak that reaches bin 254 runs on
    // to 255. It is undone below, because UpdateTemporalModel reads hist.
    hist[255] += thrEnergeticBins + 1;
    oxa_float peakGains[256] = {};
    oxa_uint32 sumPeakWeight = 0;
    for (int start = 0; start < 255; ++start) {
        // Starts only at a peak's first bin, so each run of energetic bins is measured once.
        if (hist[start] <= thrEnergeticBins || (start > 0 && hist[start - 1] > thrEnergeticBins)) continue;
        oxa_uint32 peakWeight = 0;
        oxa_float offsetSum = 0.0f;
        int valleyStart = start;
        for (; valleyStart < 256 && hist[valleyStart] > thrEnergeticBins; ++valleyStart) {
            peakWeight += hist[valleyStart];
            offsetSum += curveOffset[valleyStart];
        }
        const int peakWidth = valleyStart - start;
        // One bin has no spread around its own mean, and it adds no weight either.
        if (peakWidth <= 1) continue;
        const oxa_float peakMean = offsetSum / static_cast<oxa_float>(peakWidth);
        oxa_float change = 0.0f;
        for (int i = start; i < valleyStart; ++i) change += std::fabs(curveOffset[i] - peakMean);
        // The mean deviation divided once more by the width. Offsets 2 and 4 deviate by 2 in
        // total, and 2 / 4 = 0.5.
        const oxa_float peakChange = change / static_cast<oxa_float>(peakWidth * peakWidth);
        peakGains[start] = peakChange * static_cast<oxa_float>(peakWeight);
        sumPeakWeight += peakWeight;
    }
    hist[255] -= thrEnergeticBins + 1;
    // The 1 in the divisor gives a gain of exactly 1 when no peak was found.
    uvGainLocal = 1.0f + DcTreeSum(peakGains) / (1.0f + static_cast<oxa_float>(sumPeakWeight));
}

oxa_float OstrelDynamicContrastVer2Algorithm::UpdateTemporalModel() {
    oxa_uint32 changeHist = 0;
    for (int i = 0; i < 256; ++i)
        changeHist += static_cast<oxa_uint32>(
            std::abs(static_cast<oxa_int32>(hist[i]) - static_cast<oxa_int32>(histModel[i])));
    // 64 bits: a scene change at 4096 x 2160 passes 32 bits once multiplied.
    const oxa_uint64 pixels = std::max<oxa_uint32>(totalPix, 1);
    // A pixel that changes bins counts twice, once where it left and once where it arrived. With
    // 250000 of 1000000 pixels moved, this is 500000 * 256 / 1000000 = 128, a blend of 0.5.
    const oxa_uint32 changeAmount =
        static_cast<oxa_uint32>(std::min<oxa_uint64>(static_cast<oxa_uint64>(changeHist) * 256 / pixels, 256));
    const oxa_float changeAmountFloat = static_cast<oxa_float>(changeAmount) / 256.0f;
    for (int i = 0; i < 256; ++i) {
        // Signed 64 bits let falling bins work. The division truncates towards 0: a diff of -3 at
        // 128 moves the model by -1.
        const oxa_int64 diff = static_cast<oxa_int64>(static_cast<oxa_int32>(hist[i]) - static_cast<oxa_int32>(histModel[i]));
        histModel[i] = static_cast<oxa_uint32>(static_cast<oxa_int64>(histModel[i]) + changeAmount * diff / 256);
        curveOffsetModel[i] += changeAmountFloat * (curveOffset[i] - curveOffsetModel[i]);
        lut[i] = static_cast<oxa_float>(i) + curveOffsetModel[i];
    }
    uvGainModel += changeAmountFloat * (uvGainLocal - uvGainModel);
    return changeAmountFloat;
}

}  // namespace oxa
