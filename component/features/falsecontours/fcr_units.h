// The false-contour units, each as a kernel ("CL") and on the host ("CPU").
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class FCRAnalyzeHistogramYUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FCRAnalyzeHistogramYUnit"; }
    // Counts the luma values of the plane into histogram (257 u32, all 0 on
    // entry and again on return: 256 bins and a count of the kernel's
    // groups), analyses the bins, advances the history (one u32) and writes
    // the luma strength (one i32).
    virtual OxaResult FCRAnalyzeHistogramY(OxaImage* imageIn, OxaBuffer* histogram, int sliderValueIn,
                                           OxaBuffer* sliderValueOut, OxaBuffer* history) = 0;
};

class FCRDetectUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FCRDetectUnit"; }
    // Fills, in one pass, the luma map of pPlaneY ((height + 3) / 4 rows of
    // (width + 3) / 4 entries) at the strength in pSliderValue and the chroma
    // map of pPlaneUV (uvWidth = the UV row in bytes, uvHeight = the UV rows).
    // A null plane leaves out its map (luma: and the strength too). A copy
    // that is not null (an image of its plane's size) gets the plane's rows.
    virtual OxaResult FCRDetect(OxaImage* pPlaneY, OxaBuffer* pYMap, int width, int height, OxaBuffer* pSliderValue,
                                OxaImage* pPlaneUV, OxaBuffer* pUVMap, int uvWidth, int uvHeight, int mapPitch,
                                OxaImage* pCopyY, OxaImage* pCopyUV) = 0;
};

class FCRRemoveYUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FCRRemoveYUnit"; }
    // Writes the smoothed luma of the input plane into the output plane (row
    // stride dstPitch) by the low-pass of the detection's map pFCMap; the
    // strength is the i32 in pSliderValue.
    virtual OxaResult FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                 OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                 OxaBuffer* pSliderValue, int dstLeft, int dstTop, int dstRight, int dstBottom,
                                 int dstOffset, int dstPitch, int tweakParam) = 0;
};

class FCRRemoveUVUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"FCRRemoveUVUnit"; }
    // width = the UV row in bytes, height = the UV rows; tweakParam not 0 writes 128 everywhere.
    virtual OxaResult FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                  OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch, int sliderValue,
                                  int dstLeft, int dstTop, int dstRight, int dstBottom, int dstOffset, int dstPitch,
                                  int tweakParam) = 0;
};

class FCRAnalyzeHistogramYUnitCL : public OxaExecutionUnitImpl_T<FCRAnalyzeHistogramYUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRAnalyzeHistogramY(OxaImage* imageIn, OxaBuffer* histogram, int sliderValueIn,
                                   OxaBuffer* sliderValueOut, OxaBuffer* history) override;
};

class FCRAnalyzeHistogramYUnitCPU : public OxaExecutionUnitImpl_T<FCRAnalyzeHistogramYUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRAnalyzeHistogramY(OxaImage* imageIn, OxaBuffer* histogram, int sliderValueIn,
                                   OxaBuffer* sliderValueOut, OxaBuffer* history) override;
};

class FCRDetectUnitCL : public OxaExecutionUnitImpl_T<FCRDetectUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRDetect(OxaImage* pPlaneY, OxaBuffer* pYMap, int width, int height, OxaBuffer* pSliderValue,
                        OxaImage* pPlaneUV, OxaBuffer* pUVMap, int uvWidth, int uvHeight, int mapPitch,
                        OxaImage* pCopyY, OxaImage* pCopyUV) override;
};

class FCRDetectUnitCPU : public OxaExecutionUnitImpl_T<FCRDetectUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRDetect(OxaImage* pPlaneY, OxaBuffer* pYMap, int width, int height, OxaBuffer* pSliderValue,
                        OxaImage* pPlaneUV, OxaBuffer* pUVMap, int uvWidth, int uvHeight, int mapPitch,
                        OxaImage* pCopyY, OxaImage* pCopyUV) override;
};

class FCRRemoveYUnitCL : public OxaExecutionUnitImpl_T<FCRRemoveYUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame, OxaBuffer* pDitheringMatrix,
                         int width, int height, int mapPitch, OxaBuffer* pSliderValue, int dstLeft, int dstTop,
                         int dstRight, int dstBottom, int dstOffset, int dstPitch, int tweakParam) override;
};

class FCRRemoveUVUnitCL : public OxaExecutionUnitImpl_T<FCRRemoveUVUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                          OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch, int sliderValue,
                          int dstLeft, int dstTop, int dstRight, int dstBottom, int dstOffset, int dstPitch,
                          int tweakParam) override;
};

class FCRRemoveYUnitCPU : public OxaExecutionUnitImpl_T<FCRRemoveYUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame, OxaBuffer* pDitheringMatrix,
                         int width, int height, int mapPitch, OxaBuffer* pSliderValue, int dstLeft, int dstTop,
                         int dstRight, int dstBottom, int dstOffset, int dstPitch, int tweakParam) override;
};

class FCRRemoveUVUnitCPU : public OxaExecutionUnitImpl_T<FCRRemoveUVUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                          OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch, int sliderValue,
                          int dstLeft, int dstTop, int dstRight, int dstBottom, int dstOffset, int dstPitch,
                          int tweakParam) override;
};

}  // namespace oxa
