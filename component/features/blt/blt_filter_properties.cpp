// BltFilter::DeclareProperties: the filter's properties and its units.
#include "features/blt/blt_filter.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {

// The numbers are tied to code in BltFilter: CorrectedRange maps 0 to 2 or 4 and 1 to 3 or 5, and
// IsNeutral accepts 0 and 2. Renumbering an entry means changing both.
const OxaEnumEntry kDynamicRanges[] = {{0, L"Auto Full range(0 - 255)"},
                                       {1, L"Auto Studio range(16 - 235)"},
                                       {2, L"BT601 Full range(0 - 255)"},
                                       {3, L"BT601 Studio range(16 - 235)"},
                                       {4, L"BT709 Full range(0 - 255)"},
                                       {5, L"BT709 Studio range(16 - 235)"},
                                       {-1, nullptr}};
// Auto and the closing entry both hold -1, so only the null name marks the end of the list.
const OxaEnumEntry kScaleTypes[] = {
    {-1, L"Auto"}, {0, L"Bilinear"}, {1, L"Bicubic spline"}, {2, L"Lanczos"}, {-1, nullptr}};
const OxaEnumEntry kAngles[] = {{0, L"0"}, {90, L"90"}, {180, L"180"}, {270, L"270"}, {-1, nullptr}};

// The initialiser is positional, so the arguments must follow the field order of OxaPropertyInfo.
// A null list means a plain number without named choices.
OxaPropertyInfo IntInfo(const wchar_t* name, const wchar_t* description, oxa_int32 value, oxa_int32 minimum,
                        oxa_int32 maximum, const OxaEnumEntry* list = nullptr) {
    return {name,          description,           OxaVariantType::Int32, OxaVariant(value), OxaVariant(minimum),
            OxaVariant(maximum), 1, list};
}

// Wraps the value and both limits as floats to match the declared variant type; float properties
// have no list of choices.
OxaPropertyInfo FloatInfo(const wchar_t* name, const wchar_t* description, oxa_float value, oxa_float minimum,
                          oxa_float maximum) {
    return {name, description, OxaVariantType::Float, OxaVariant(value), OxaVariant(minimum), OxaVariant(maximum), 1,
            nullptr};
}

}  // namespace

OxaResult BltFilter::DeclareProperties() {
    // The defaults describe a plain full-frame copy: zero edges resolve to the frame size in
    // ReadRect, and the colour values pass IsNeutral, so NV12 output needs no colour pass. The
    // lower gamma limit of 0.5 keeps the divisor in ExecuteBlt away from zero and its result at 2
    // or below.
    const OxaPropertyInfo infos[] = {
        IntInfo(PropertyInputLeft, L"Input left", 0, 0, 4096),
        IntInfo(PropertyInputTop, L"Input top", 0, 0, 2304),
        IntInfo(PropertyInputRight, L"Input right(0=width)", 0, 0, 4096),
        IntInfo(PropertyInputBottom, L"Input bottom(0=height)", 0, 0, 2304),
        IntInfo(PropertyOutputLeft, L"Output left", 0, 0, 4096),
        IntInfo(PropertyOutputTop, L"Output top", 0, 0, 2304),
        IntInfo(PropertyOutputRight, L"Output right(0=width)", 0, 0, 4096),
        IntInfo(PropertyOutputBottom, L"Output bottom(0=height)", 0, 0, 2304),
        FloatInfo(PropertyBrightness, L"Brightness", 0.0f, -100.0f, 100.0f),
        FloatInfo(PropertyContrast, L"Contrast", 1.0f, 0.0f, 2.0f),
        FloatInfo(PropertyHue, L"Hue", 0.0f, -30.0f, 30.0f),
        FloatInfo(PropertySaturation, L"Saturation", 1.0f, 0.0f, 2.0f),
        FloatInfo(PropertyGamma, L"Gamma", 1.0f, 0.5f, 2.5f),
        IntInfo(PropertyDynamicRange, L"Dynamic range", 0, 0, 5, kDynamicRanges),
        IntInfo(PropertyScaling, L"Scale Type", -1, -1, 2, kScaleTypes),
        IntInfo(PropertyAngle, L"Angle", 0, 0, 270, kAngles),
    };
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);

    // Each implementation is registered under the name of the interface that BltFilter requests.
    // If a request yields no unit, the blit returns Fail.
    RegisterExecutionUnit(BltBilinearScaleY::UnitName(), L"CL", OxaCreateExecutionUnit<BltBilinearScaleYCL>);
    RegisterExecutionUnit(BltBilinearScaleUV::UnitName(), L"CL", OxaCreateExecutionUnit<BltBilinearScaleUVCL>);
    RegisterExecutionUnit(BltBilinearScaleNV12toRGB::UnitName(), L"CL",
                          OxaCreateExecutionUnit<BltBilinearScaleNV12toRGBCL>);
    // The two bicubic units serve Lanczos as well, with another coefficient table, which is why no
    // separate Lanczos unit is registered.
    RegisterExecutionUnit(BltBicubicScaleY::UnitName(), L"CL", OxaCreateExecutionUnit<BltBicubicScaleYCL>);
    RegisterExecutionUnit(BltBicubicScaleNV12toRGB::UnitName(), L"CL",
                          OxaCreateExecutionUnit<BltBicubicScaleNV12toRGBCL>);
    // Needed for NV12 output only, since the NV12toRGB units apply the colour matrix and gamma
    // while scaling.
    RegisterExecutionUnit(BltColorAdjustmentNV12::UnitName(), L"CL", OxaCreateExecutionUnit<BltColorAdjustmentNV12CL>);
    return OxaResult::Ok;
}
