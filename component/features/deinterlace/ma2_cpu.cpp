// MA2LumaProcessingCPU and MA2ChromaProcessingCPU: the maths of their kernels
// per byte on locked host memory.
#include <algorithm>
#include <cmath>

#include "features/deinterlace/ma2_units.h"

namespace oxa {

namespace {

constexpr float kBias = 6.12745e-5f;

MotionAdaptiveValues LumaMaths(const MotionAdaptiveSite& s) {
    const float history = std::max(std::min(s.m1, s.m1Other), s.m2);
    const float raw = std::min(std::max(history * 0.5647059f + std::fabs(s.next - s.prev), 0.0f), 1.0f);
    // Small motion is cut to zero, which makes alpha 0 as well, so s.next comes through unchanged
    // and without bias.
    const float motion = raw < 0.0627451f ? 0.0f : raw;
    // The fourth byte of each group of four carries twice the bias.
    const float bias = s.x % 4 == 3 ? 1.2254903e-4f : kBias;
    const float bob = (s.a + s.b) * 0.5f + bias;
    const float blend = std::min(std::max((motion - 0.0627451f) * 8.0f, 0.0f), 1.0f);
    // The ramp reaches 1 at motion 0.1877451, but where a and b are close alpha jumps to 1 as soon
    // as motion reaches the threshold.
    const float alpha = std::fabs(s.a - s.b) < 0.1254902f && motion >= 0.0627451f ? 1.0f : blend;
    return {s.next + (bob - s.next) * alpha, s.a, motion + bias};
}

// Unlike the luma maths, this takes the larger of the two m1 values and limits the a/b average
// instead of blending it.
MotionAdaptiveValues ChromaMaths(const MotionAdaptiveSite& s) {
    const float d = std::fabs(s.next - s.prev);
    // The gain is a step, not a ramp: a difference of 0.03 stays 0.03, while 0.04 becomes 0.06.
    const float gain = d >= 0.0392157f ? 1.5f : 1.0f;
    const float motion = std::min(std::max(d * gain + std::max(0.0f, s.m2 - 0.156863f), 0.0f), 1.0f);
    const float t = (s.next + s.prev) * 0.5f;
    const float maxDiff = std::max(std::max(s.m1, s.m1Other), motion);
    const float bob = (s.a + s.b) * 0.5f;
    // Keeps bob within maxDiff of the next/prev average: t 0.5, maxDiff 0.1 and bob 0.8 give 0.6,
    // and maxDiff 0 gives t itself. The bias goes on the motion value alone.
    return {std::min(std::max(bob, t - maxDiff), t + maxDiff), s.a, motion + kBias};
}

}  // namespace

OxaResult MA2LumaProcessingCPU::Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField,
                                        OxaImage* pNextField, OxaImage* pMotionMap, OxaImage* pTmpMotionMap,
                                        oxa_int32 isOdd) {
    static const MotionAdaptiveTrace kTrace{
        L"MA2LumaProcessingCPU", L"impl/components/VideoProcessor/features/deinterlace/ma2lumaprocessingcpu"};
    return MotionAdaptiveRunCPU(kTrace, {pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap},
                                isOdd, LumaMaths);
}

OxaResult MA2ChromaProcessingCPU::Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField,
                                          OxaImage* pNextField, OxaImage* pMotionMap, OxaImage* pTmpMotionMap,
                                          oxa_int32 isOdd) {
    static const MotionAdaptiveTrace kTrace{
        L"MA2ChromaProcessingCPU", L"impl/components/VideoProcessor/features/deinterlace/ma2chromaprocessingcpu"};
    return MotionAdaptiveRunCPU(kTrace, {pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap},
                                isOdd, ChromaMaths);
}

}  // namespace oxa
