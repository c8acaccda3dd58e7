// The tone curve, chroma gain and temporal model of dynamic contrast on the
// host: the twin of the "DCAlgorithm" kernel, step for step and with its order
// of float additions.
#pragma once

#include "oxa/types.h"

namespace oxa {

class OstrelDynamicContrastVer2Algorithm {
public:
    static constexpr oxa_uint32 GetNumBins() { return 256; }

    virtual ~OstrelDynamicContrastVer2Algorithm() = default;

    // This frame's curve offsets from hist and totalPix.
    void ComputeCurve(oxa_float strength, oxa_float linearStrength, bool protection);
    // This frame's chroma gain target from hist and the curve.
    void ComputeUVGain();
    // Blends histogram, curve and gain into the model and fills lut; the blend factor.
    oxa_float UpdateTemporalModel();
    // Back to the state of construction (a zero model).
    void ResetModel();

    oxa_float MaxAllowedDiffPercent = 0.15f;
    oxa_float ThrEnergeticBinsPercent = 0.00625f;
    oxa_uint32 totalPix = 0;
    oxa_float uvGainLocal = 1.0f;
    oxa_float uvGainModel = 0.0f;
    oxa_uint32 hist[256] = {};
    oxa_float curveOffsetModel[256] = {};
    oxa_float curveOffset[256] = {};
    oxa_float lut[256] = {};
    oxa_uint32 histModel[256] = {};
    oxa_uint32 histER[256] = {};

private:
    oxa_uint32 ThrEnergeticBins() const;
};

// The 256 values summed as the kernel's reduction does: halves folded onto
// each other, 128 apart first. values is overwritten.
oxa_float DcTreeSum(oxa_float values[256]);

}  // namespace oxa
