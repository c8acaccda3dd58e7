/*
 * Overrides the adaptive strength that block classification left in the record, setting it to 1
 * when adaptive filtration is off and then lowering it when the synthetic share and the edged
 * share are both high, so it has to run while the block counters still hold the frame's counts.
 */
#include "features/mosquitonoise/mosquito_noise_strength.h"

#include <cmath>

#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/mosquitonoiseremovalfilter";

// (value - threshold) / (1 - threshold), traced when either exceeds 1.
oxa_float Normalised(oxa_float value, oxa_float thresholdValue) {
    // The negated form also traces a NaN, which fails the comparison.
    if (!(value <= 1.f)) OxaTraceFailedCondition(kFile, __LINE__, L"value <= 1.f");
    if (!(thresholdValue <= 1.f)) OxaTraceFailedCondition(kFile, __LINE__, L"thresholdValue <= 1.f");
    return (value - thresholdValue) / (1.0f - thresholdValue);
}

}  // namespace

void MnrAdjustStrength(MnrStrengthInfo* info, bool adaptiveFiltration, oxa_int32 synthDetection, oxa_float r) {
    if (!adaptiveFiltration) info->adaptiveStrength = 1.0f;
    if (synthDetection == 0) return;
    // A flat frame classifies no block: its ratio is 0.
    const oxa_uint32 blocks = info->edgedBlocks + info->mosquitoBlocks + info->textureBlocks;
    // The zero case also keeps 0 / 0 out: a NaN ratio would not satisfy ratio < 0.49f below and
    // would go on to the lowering.
    const oxa_float ratio =
        blocks == 0 ? 0.0f : static_cast<oxa_float>(info->edgedBlocks) / static_cast<oxa_float>(blocks);
    if (r < 0.7f || ratio < 0.49f) return;
    const oxa_float a = Normalised(r, 0.7f);
    const oxa_float b = Normalised(ratio, 0.49f);
    if (synthDetection == 1) {
        // With r = 0.85 and a ratio of 0.745, a and b are both about 0.5, L is the logarithm of 51
        // x 100, and the strength becomes 1 - log100(51), about 0.15.
        const oxa_float L = std::log(((a + b) * 100.0f * 0.5f + 1.0f) * 100.0f);
        info->adaptiveStrength = 1.0f - (L / std::log(100.0f) - 1.0f);
    } else {
        info->adaptiveStrength = 0.0f;
    }
}

}  // namespace oxa
