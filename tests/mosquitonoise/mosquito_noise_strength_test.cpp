// The host's adjustment of the adaptive strength: adaptive filtration off,
// the Smooth curve, Strong, and the gates on the synthetic share r and on the
// edged share of the classified blocks.
#include <gtest/gtest.h>

#include "features/mosquitonoise/mosquito_noise_strength.h"

using namespace oxa;

namespace {

// Feeds one record per table row to MnrAdjustStrength and compares the strength it leaves. A row
// sets the switches, r and the three block counts. Every record starts at strength 0.3, so an
// expected 0.3 means the call left it alone.
struct StrengthCase {
    const char* name;
    bool adaptive;
    oxa_int32 synth;
    oxa_float r;
    oxa_uint32 edged, mosquito, texture;
    oxa_float expected;  // from 0.3
};

TEST(MnrStrengthAdjustment, SmoothStrongAndTheirGates) {
    // The Smooth rows fit 1 - log100(1 + 50a + 50b), with a = (r - 0.7) / 0.3 and b = (share -
    // 0.49) / 0.51. For r 1 and 149 edged of 200 blocks, a = 1 and b = 0.255 / 0.51 = 1/2, giving
    // 1 - log100 76 = 0.0596.
    const StrengthCase cases[] = {
        {"Smooth at both gates: a = b = 0, log100 1 = 0", true, 1, 0.7f, 49, 51, 0, 1.0f},
        {"Smooth, r 0.75 (a 1/6), share 0.49: 1 - log100 9.33", true, 1, 0.75f, 49, 51, 0, 0.514983f},
        {"Smooth, r 1, share 0.745 (b 1/2): 1 - log100 76", true, 1, 1.0f, 149, 51, 0, 0.059592f},
        {"Smooth, r 1, share 1: 1 - log100 101, just below 0", true, 1, 1.0f, 8, 0, 0, -0.002161f},
        {"Strong past the gates", true, 2, 0.75f, 49, 51, 0, 0.0f},
        {"r below 0.7 keeps the strength", true, 2, 0.5f, 8, 0, 0, 0.3f},
        {"share 0.48 keeps it", true, 2, 1.0f, 48, 52, 0, 0.3f},
        {"texture blocks count in the share (0.485)", true, 1, 1.0f, 49, 0, 52, 0.3f},
        {"no blocks: share 0", true, 2, 1.0f, 0, 0, 0, 0.3f},
        {"detection off: unchanged", true, 0, 1.0f, 8, 0, 0, 0.3f},
        {"adaptive off: 1", false, 0, 1.0f, 8, 0, 0, 1.0f},
        {"adaptive off, below the gates: 1", false, 1, 0.5f, 8, 0, 0, 1.0f},
        {"adaptive off, then Strong past the gates", false, 2, 1.0f, 8, 0, 0, 0.0f},
    };
    for (const StrengthCase& c : cases) {
        MnrStrengthInfo info = MnrInitialStrengthInfo();
        info.adaptiveStrength = 0.3f;
        info.edgedBlocks = c.edged;
        info.mosquitoBlocks = c.mosquito;
        info.textureBlocks = c.texture;
        MnrAdjustStrength(&info, c.adaptive, c.synth, c.r);
        // The tolerance absorbs float rounding in the logarithm.
        EXPECT_NEAR(info.adaptiveStrength, c.expected, 2e-6f) << c.name;
    }
}

}  // namespace
