// The output stage: copies a rectangle of the working frame into a rectangle
// of the output frame, scaled, converted to BGRA or kept NV12 with colour
// adjustment, then draws the extra blits of the frame context.
#pragma once

#include "features/blt/blt_records.h"
#include "features/blt/csc_matrix_cache.h"
#include "features/blt/scale_tables.h"
#include "oxa/filter_impl.h"

// The rectangle keys cross their descriptions: the constants follow the
// descriptions, so PropertyOutput* name the destination ("Input*" keys) and
// PropertyInput* the source ("Output*" keys).
constexpr wchar_t PropertyInputLeft[] = L"OutputLeft";
constexpr wchar_t PropertyInputTop[] = L"OutputTop";
constexpr wchar_t PropertyInputRight[] = L"OutputRight";
constexpr wchar_t PropertyInputBottom[] = L"OutputBottom";
constexpr wchar_t PropertyOutputLeft[] = L"InputLeft";
constexpr wchar_t PropertyOutputTop[] = L"InputTop";
constexpr wchar_t PropertyOutputRight[] = L"InputRight";
constexpr wchar_t PropertyOutputBottom[] = L"InputBottom";
constexpr wchar_t PropertyBrightness[] = L"Brightness";
constexpr wchar_t PropertyContrast[] = L"Contrast";
constexpr wchar_t PropertyHue[] = L"Hue";
constexpr wchar_t PropertySaturation[] = L"Saturation";
constexpr wchar_t PropertyGamma[] = L"Gamma";
constexpr wchar_t PropertyDynamicRange[] = L"DynamicRange";
constexpr wchar_t PropertyScaling[] = L"ScaleType";
constexpr wchar_t PropertyAngle[] = L"Angle";

class BltFilter : public oxa::OxaFilterImpl {
public:
    explicit BltFilter(const oxa::OxaFilterParams* params);
    ~BltFilter() override;

    oxa::OxaResult NegotiateInput(oxa::OxaFrameMeta* pInMeta) override;
    oxa::OxaResult NegotiateOutput(const oxa::OxaFrameMeta* pInMeta, oxa::OxaFrameOutputMeta* pOutMeta) override;
    // Releases the table images and the cached matrices; the host tables stay.
    oxa::OxaResult Reset() override;
    oxa::OxaResult Process(oxa::OxaPropertyStorage* pContext, oxa::OxaFrame* pSource,
                           oxa::OxaFrame* pDestination) override;
    oxa::OxaResult DeclareProperties() override;

    // One blit; *scale becomes Bilinear for Auto and for 1:1 rectangles.
    oxa::OxaResult ExecuteBlt(oxa::OxaFrame* pSource, oxa::OxaFrame* pDestination, const BltRect& srcRect,
                              const BltRect& dstRect, const oxa::oxa_uint32* angle, oxa::oxa_int32* scale,
                              const BltColorAdjust* colorAdjust);

    // Cached device copies of the matrices and tables, handed out acquired.
    oxa::OxaResult GetCSCMatrix(oxa::oxa_float brightness, oxa::oxa_float contrast, oxa::oxa_float hue,
                                oxa::oxa_float saturation, const oxa::oxa_int32* range, oxa::OxaBuffer** out);
    // With gammaK 1 the inverse after the forward matrix, else the inverse alone.
    oxa::OxaResult GetCSCInvMatrix(oxa::oxa_float brightness, oxa::oxa_float contrast, oxa::oxa_float hue,
                                   oxa::oxa_float saturation, const oxa::oxa_int32* range, oxa::oxa_float gammaK,
                                   oxa::OxaBuffer** out);
    oxa::OxaResult GetBicubicTable(oxa::OxaImage** out);
    // Uploaded again only when the ratios give another table.
    oxa::OxaResult GetLanczosTable(const BltRect& srcRect, const BltRect& dstRect, oxa::OxaImage** out);

    oxa::oxa_uint64 GetCscMatrixCount() const { return m_cscMatrixCache.GetCount(); }
    oxa::oxa_uint64 GetCscInvMatrixCount() const { return m_cscInvMatrixCache.GetCount(); }

private:
    oxa::OxaResult ReadColorAdjust(BltColorAdjust* colorAdjust, oxa::oxa_int32* scale);
    oxa::OxaResult ReadRect(const wchar_t* const keys[4], const wchar_t* const texts[4], oxa::OxaFrame* frame,
                            BltRect* rect);
    oxa::OxaResult DrawExtraBlits(oxa::OxaPropertyStorage* pContext, oxa::OxaFrame* pDestination);
    oxa::OxaResult ConvertToBGRA(oxa::OxaFrame* pSource, oxa::OxaFrame* pDestination, const BltRect& srcRect,
                                 const BltRect& dstRect, oxa::oxa_uint32 angle, oxa::oxa_int32 scale,
                                 const BltColorAdjust& colorAdjustCorrected, oxa::oxa_float gammaK);
    oxa::OxaResult BlitNV12(oxa::OxaFrame* pSource, oxa::OxaFrame* pDestination, const BltRect& srcRect,
                            const BltRect& dstRect, oxa::oxa_uint32 angle, oxa::oxa_int32 scale,
                            const BltColorAdjust& colorAdjust, const BltColorAdjust& colorAdjustCorrected,
                            oxa::oxa_float gammaK);

    CscMatrixCache m_cscMatrixCache;
    CscMatrixCache m_cscInvMatrixCache;
    float m_bicubicTableHost[BltBicubicTableSize] = {};
    oxa::OxaImage* m_bicubicTable = nullptr;
    float m_lanczosTableHost[BltLanczosTableSize] = {};
    oxa::OxaImage* m_lanczosTable = nullptr;
};
