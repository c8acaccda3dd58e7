/*
 * Maps capability names to the driver code and mask that go with them, by a linear search through
 * a constant table.
 */
#include "videoprocessor/capability_names.h"

#include <cwchar>
#include <iterator>

namespace qor {

namespace {

// A code of -1 needs no driver answer, and its mask is 0 here; the other rows carry a driver code.
// The table has static storage, so a pointer to a row stays valid for the whole run.
const CapabilityName kCapabilityNames[] = {
    {L"ScaleType", -1, 0},
    {L"Brightness", -1, 0},
    {L"Contrast", -1, 0},
    {L"Hue", -1, 0},
    {L"Saturation", -1, 0},
    {L"Gamma", 15, 1},
    {L"DynamicRange", 16, 1},
    {L"DeinterlacingMode", 1, -1},
    {L"PulldownDetectionEnable", 3, 1},
    {L"TemporalDenoiseEnable", 2, 3},
    {L"DeblockingEnable", 19, 1},
    {L"MosquitoNoiseReductionEnable", 18, 1},
    {L"FalseContoursRemovalEnable", 24, 1},
    {L"ColorVibranceEnable", 5, 1},
    {L"SkinToneCorrectionEnable", 6, 1},
    {L"BrighterWhitesEnable", 14, 1},
    {L"EdgeEnhancementEnable", 4, 1},
    {L"DynamicContrastEnable", 7, 1},
    {L"DemoModeEnable", 17, 2},
    {L"FrameRateConversion", 11, 0},
};
static_assert(std::size(kCapabilityNames) == 20, "twenty capability names");

}  // namespace

const CapabilityName* FindCapabilityName(const wchar_t* name) {
    if (!name) return nullptr;
    // The comparison is case-sensitive: "Gamma" finds its row with code 15, "gamma" finds nothing.
    for (const CapabilityName& entry : kCapabilityNames)
        if (std::wcscmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

}  // namespace qor
