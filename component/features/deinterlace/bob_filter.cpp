/*
 * Doubles one field from the history to full height, first Y and then UV, through whichever
 * BobUnit implementation is active. The result lands either in the planes of the output frame or
 * in newly allocated images handed over through the frame context. A bool property, added in the
 * constructor, makes that choice. Negotiation and execution each read it, so it must not change
 * between the two: negotiation with the flag on requests no output planes, while execution with it
 * off needs both.
 */
#include "features/deinterlace/bob_filter.h"

#include "features/deinterlace/bob_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/device.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"BobFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/bobfilter";
const wchar_t kProcessToFrameStorage[] = L"ProcessToFrameStorage";
const wchar_t kReadStorageFlag[] =
    L"GetProperty(OXA_PROPERTY_ID(\"ProcessToFrameStorage\"), &processToFrameStorage)";

}  // namespace

BobFilter::BobFilter(const OxaFilterParams* params) : DeinterlaceBaseFilter(params) {
    // A constructor cannot return a result, so without a property storage it just stops and the
    // property stays unregistered.
    if (!GetStorage()) return;
    const OxaPropertyInfo info{kProcessToFrameStorage, L"ProcessToFrame Storage", OxaVariantType::Bool,
                               OxaVariant(false),      OxaVariant(false),          OxaVariant(true),
                               1,                      nullptr};
    AddPropertyInfo(&info);
}

OxaResult BobFilter::DeclareProperties() {
    // Both implementations share one unit name and differ in the platform string, so ExecuteMethod
    // can ask for BobUnit without knowing which one it gets.
    RegisterExecutionUnit(BobUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<BobCL>);
    RegisterExecutionUnit(BobUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<BobCPU>);
    return OxaResult::Ok;
}

OxaResult BobFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    bool processToFrameStorage = false;
    OXA_CHECKED(kReadStorageFlag, GetProperty(kProcessToFrameStorage, &processToFrameStorage));
    if (!processToFrameStorage) return DeinterlaceBaseFilter::NegotiateOutput(pInMeta, pOutMeta);
    if (!pInMeta || !pOutMeta) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pInMeta != 0 && pOutMeta != 0");
        return OxaResult::InvalidPointer;
    }
    // The copy has to come first: it also brings over the input's planes, which the next lines
    // then replace with None because the pixels travel through the context and not through an
    // output frame.
    static_cast<OxaFrameMeta&>(*pOutMeta) = *pInMeta;
    pOutMeta->planes = OxaPlanesSet::None;
    pOutMeta->inPlace = OxaPlanesSet::None;
    pOutMeta->attachable = OxaPlanesSet::None;
    return OxaResult::Ok;
}

OxaResult BobFilter::ExecuteMethod(OxaPropertyStorage* pContext, OxaCircularBuffer* pHistory, OxaFrame* pDstFrame,
                                   oxa_int32 lastPhase) {
    // With two or more fields the filter works one field behind the newest; a lone first field is
    // used at once.
    const oxa_uint32 age = pHistory->GetCurrentSize() > 1 ? 1 : 0;
    OxaFrame* pCurr = DeintHistoryField(pHistory, age, kFile, __LINE__, kFacility, L"pCurr != NULL");
    if (!pCurr) return OxaResult::Fail;
    OxaImage* currY = pCurr->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* currUV = pCurr->GetPlane(OxaPlaneId::PlaneUV);
    // Parity alternates from field to field, so one step back flips it: lastPhase 1 gives 0 at age
    // 1 and stays 1 at age 0. BOB needs the result to be 0 or 1, hence lastPhase must be too.
    const oxa_int32 isOdd = lastPhase ^ static_cast<oxa_int32>(age);

    bool processToFrameStorage = false;
    OXA_CHECKED(kReadStorageFlag, GetProperty(kProcessToFrameStorage, &processToFrameStorage));
    OxaInterfacePtr<OxaImage> pDestPlaneY;
    OxaInterfacePtr<OxaImage> pDestPlaneUV;
    if (processToFrameStorage) {
        OxaDevice* device = GetDevice();
        // New images are allocated on every call, so a result stored for an earlier frame is not
        // written over. A field of 540 rows gets an image of 1080.
        const OxaResult allocatedY =
            device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                               OxaMemoryFlags::None, currY->GetWidth(), currY->GetHeight() * 2, &pDestPlaneY);
        if (allocatedY != OxaResult::Ok) return allocatedY;
        const OxaResult allocatedUV =
            device->AllocImage(OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                               OxaMemoryFlags::None, currUV->GetWidth(), currUV->GetHeight() * 2, &pDestPlaneUV);
        if (allocatedUV != OxaResult::Ok) return allocatedUV;
        // Both images enter the context before BOB fills them. Their presence there does not prove
        // that the doubling succeeded; the return value of this method does.
        OXA_CHECKED(L"pContext->SetProperty(OXA_PROPERTY_ID(\"StoredImageY\"), pDestPlaneY.Get())",
                      pContext->SetProperty(L"StoredImageY", static_cast<OxaInterface*>(pDestPlaneY.Get())));
        OXA_CHECKED(L"pContext->SetProperty(OXA_PROPERTY_ID(\"StoredImageUV\"), pDestPlaneUV.Get())",
                      pContext->SetProperty(L"StoredImageUV", static_cast<OxaInterface*>(pDestPlaneUV.Get())));
    } else {
        // Tested in this branch alone, because with the flag on NegotiateOutput asked for no
        // planes and pDstFrame is not used.
        if (!DeintHasNv12Planes(pDstFrame)) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"pDstFrame != NULL");
            return OxaResult::InvalidPointer;
        }
        pDestPlaneY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
        pDestPlaneUV = pDstFrame->GetPlane(OxaPlaneId::PlaneUV);
    }
    BobUnit* pUnit = ExecutionUnit<BobUnit>();
    if (!pUnit) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"ExecutionUnit<BobUnit>()");
        return OxaResult::Fail;
    }
    OXA_CHECKED(L"ExecutionUnit<BobUnit>()->BOB( currY, pDestPlaneY.Get(), isOdd)",
                  pUnit->BOB( currY, pDestPlaneY.Get(), isOdd));
    OXA_CHECKED(L"ExecutionUnit<BobUnit>()->BOB( currUV, pDestPlaneUV.Get(), isOdd)",
                  pUnit->BOB( currUV, pDestPlaneUV.Get(), isOdd));
    // The row count passed is what the field can give, 540 for a chroma field of 270 rows. Keep
    // this after the UV doubling, which writes those rows.
    OXA_RETURN_IF_FAILED(DeintRepeatLastRow(pDestPlaneUV.Get(), 2 * currUV->GetHeight()));
    return OxaResult::Ok;
}

}  // namespace oxa
