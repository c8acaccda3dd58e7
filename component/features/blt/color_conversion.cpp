/*
 * Builds the 3x4 colour matrices from two constant tables indexed by range. FillConversionTable
 * applies the colour settings to a YUV-to-RGB row, and BltForwardMatrix turns that into matrix
 * form for normalised input. BltInverseMatrix supplies the way back, and BltComposedMatrix joins
 * both into one step. Row and column orders differ between these stages, so a change to one order
 * must be carried through the others.
 */
#include "features/blt/color_conversion.h"

#include <cmath>

#include "oxa/trace.h"
#include "qor/runtime.h"

namespace {

// Each row holds the Y, U, V offsets, then the coefficients of R, G and B. Rows 0 and 2 expect
// luma starting at 16, rows 1 and 3 luma starting at 0.
constexpr float kBaseTables[4][BltMatrixFloats] = {
    {-16, -128, -128, 1.1643835f, 0, 1.5960271f, 1.1643835f, -0.3917616f, -0.812968f, 1.1643835f, 2.017231f, 0},
    {0, -128, -128, 1.0000002f, 0, 1.3709998f, 1.0000002f, -0.33600074f, -0.69799876f, 1.0000002f, 1.7320008f, 0},
    {-16, -128, -128, 1.1643835f, 0, 1.7929994f, 1.1643835f, -0.21299896f, -0.53299844f, 1.1643835f, 2.1119993f, 0},
    {0, -128, -128, 1.0000002f, 0, 1.540001f, 1.0000002f, -0.18300074f, -0.45800042f, 1.0000002f, 1.8140012f, 0},
};

// Offsets (Y, U, V), then Y, U and V each from (R, G, B).
constexpr float kInverseTables[4][BltMatrixFloats] = {
    {0.062f, 0.5f, 0.5f, 0.257f, 0.504f, 0.098f, -0.148f, -0.291f, 0.439f, 0.439f, -0.368f, -0.071f},
    {0, 0.5f, 0.5f, 0.299f, 0.587f, 0.114f, -0.172f, -0.339f, 0.511f, 0.511f, -0.428f, -0.083f},
    {0.062f, 0.5f, 0.5f, 0.183f, 0.614f, 0.062f, -0.101f, -0.338f, 0.439f, 0.439f, -0.399f, -0.04f},
    {0, 0.5f, 0.5f, 0.213f, 0.715f, 0.072f, -0.117f, -0.394f, 0.511f, 0.511f, -0.464f, -0.047f},
};

const wchar_t kHelpersFile[] = L"impl/components/VideoProcessor/features/blt/blthelpers";
const wchar_t kCommonFile[] = L"impl/components/VideoProcessor/features/blt/bltcommon";

// Subtracting 2 from an accepted value gives a table index from 0 to 3.
bool IsKnownRange(oxa::oxa_int32 range) { return range >= 2 && range <= 5; }

}  // namespace

void FillConversionTable(oxa::oxa_float brightness, oxa::oxa_float contrast, oxa::oxa_float hue,
                         oxa::oxa_float saturation, const oxa::oxa_int32* range, float table[BltMatrixFloats]) {
    int row = 0;
    if (range && IsKnownRange(*range)) {
        row = *range - 2;
    } else {
        oxa::OxaTrace(kHelpersFile, __LINE__, qor::QOR_TRACE_ERROR, L"\"BltHelpers\"",
                      L"\"FillConversionTable Invalid dynamic range %d.\"", range ? *range : 0);
    }
    const float* base = kBaseTables[row];
    // The factor is pi / 180, since hue arrives in degrees.
    const float theta = hue * 0.017453292f;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float k = contrast * saturation;
    // Brightness joins the luma offset in 8-bit levels, before the multiplication, so contrast
    // scales it too.
    table[0] = base[0] + brightness;
    table[1] = base[1];
    table[2] = base[2];
    for (int r = 0; r < 3; ++r) {
        const float* in = base + 3 + 3 * r;
        float* out = table + 3 + 3 * r;
        out[0] = contrast * in[0];
        // Hue rotates the U and V coefficients as a pair, and k then scales them. At hue 90 with k
        // = 1, the pair (0, 1.596) becomes (-1.596, 0).
        out[1] = (c * in[1] - s * in[2]) * k;
        out[2] = (s * in[1] + c * in[2]) * k;
    }
}

void BltForwardMatrix(const float table[BltMatrixFloats], float matrix[BltMatrixFloats]) {
    for (int r = 0; r < 3; ++r) {
        const float* coefficients = table + 3 + 3 * r;
        // Multiplying the offsets by the coefficients moves them into a single constant per row.
        // For neutral settings and range 2, red gives 1.1643835 * -16 + 1.5960271 * -128, about
        // -222.92, which becomes -0.8742 after division by 255.
        const double sum = static_cast<double>(coefficients[0]) * table[0] +
                           static_cast<double>(coefficients[1]) * table[1] +
                           static_cast<double>(coefficients[2]) * table[2];
        matrix[4 * r] = coefficients[0];
        matrix[4 * r + 1] = coefficients[1];
        matrix[4 * r + 2] = coefficients[2];
        matrix[4 * r + 3] = static_cast<float>(sum) / 255.0f;
    }
}

bool BltInverseMatrix(oxa::oxa_int32 range, float matrix[BltMatrixFloats]) {
    if (!IsKnownRange(range)) {
        oxa::OxaTrace(kCommonFile, __LINE__, qor::QOR_TRACE_ERROR, L"\"BLTCommon\"", L"\"Invalid dynamic range %d.\"",
                      range);
        return false;
    }
    const float* t = kInverseTables[range - 2];
    // Output rows V, U, Y; the table holds Y, U, V each as (R, G, B).
    for (int r = 0; r < 3; ++r) {
        // Both the rows and the coefficients within them are reversed. For range 2, row 0 is V:
        // (-0.071, -0.368, 0.439, 0.5).
        const int component = 2 - r;
        const float* fromRGB = t + 3 + 3 * component;
        matrix[4 * r] = fromRGB[2];
        matrix[4 * r + 1] = fromRGB[1];
        matrix[4 * r + 2] = fromRGB[0];
        matrix[4 * r + 3] = t[component];
    }
    return true;
}

// Rounded once, so that rows whose coefficients cancel give exactly 0.
void BltComposedMatrix(const float inverse[BltMatrixFloats], const float forward[BltMatrixFloats],
                       float composed[BltMatrixFloats]) {
    const float* fR = forward;
    const float* fG = forward + 4;
    const float* fB = forward + 8;
    for (int r = 0; r < 3; ++r) {
        const float* i = inverse + 4 * r;
        for (int j = 0; j < 4; ++j) {
            // The inverse's columns are ordered B, G, R while the forward rows are R, G, B, hence
            // i[0] pairs with fB.
            double v = static_cast<double>(i[0]) * fB[j] + static_cast<double>(i[1]) * fG[j] +
                       static_cast<double>(i[2]) * fR[j];
            // Column 3 is the constant term, so the inverse's own offset is added there and
            // nowhere else.
            if (j == 3) v += i[3];
            composed[4 * r + j] = static_cast<float>(v);
        }
    }
}
