/*
 * Looks for narrow spikes in a luma histogram and lowers the strength once four frames in a row
 * show them. FcrScanPeaks supplies the count and mean width, which FcrAdvanceHistory judges and
 * shifts into the caller's history word.
 */
#include "features/falsecontours/fcr_analysis.h"

#include <algorithm>

namespace oxa {

namespace {

constexpr float kLevel = 0.075f;
constexpr oxa_uint32 kQualified = 0x10000000u;
constexpr oxa_uint32 kFourQualified = 0xF0000000u;

}  // namespace

FcrPeaks FcrScanPeaks(const oxa_uint32* bins) {
    const oxa_uint32 m = *std::max_element(bins + 17, bins + 256);
    FcrPeaks peaks;
    bool inPeak = false;
    int begin = 0, previousBegin = 0, widths = 0;
    for (int b = 17; b <= 256; ++b) {
        // Empty bins count as 1, so the ratio tests never compare against zero; position 256 acts
        // as an empty bin that closes an open peak.
        const float c = static_cast<float>(std::max(1u, b < 256 ? bins[b] : 0u));
        const float p = static_cast<float>(std::max(1u, bins[b - 1]));
        // A peak needs over 7.5% of the maximum and a steep rise: with m = 1000, p = 5 and c = 80,
        // 80 > 75 and 6 > 5, so one begins.
        if (!inPeak && b < 256 && c > kLevel * static_cast<float>(m) && kLevel * c > p) {
            previousBegin = begin;
            begin = b;
            ++peaks.count;
            inPeak = true;
        } else if (inPeak && (b == 256 || (begin - previousBegin >= 8 && p > c / kLevel))) {
            widths += b - begin;
            inPeak = false;
        }
    }
    if (peaks.count > 0) peaks.average = static_cast<float>(widths) / static_cast<float>(peaks.count);
    return peaks;
}

oxa_int32 FcrAdvanceHistory(oxa_uint32& history, const FcrPeaks& peaks, oxa_int32 strength) {
    const bool qualifies = peaks.count >= 2 && peaks.average >= 1.0f && peaks.average <= 2.0f;
    // A verdict enters at bit 28 and leaves past bit 31 after four more frames, so four in a row
    // give exactly 0xF0000000.
    history = (history << 1) | (qualifies ? kQualified : 0u);
    const float alpha = std::clamp(peaks.average - 1.0f, 0.0f, 1.0f);
    // An average of 1.25 turns strength 80 into 20; an average of 2 leaves it unchanged.
    if (alpha < 1.0f && history == kFourQualified) return static_cast<oxa_int32>(static_cast<float>(strength) * alpha);
    return strength;
}

}  // namespace oxa
