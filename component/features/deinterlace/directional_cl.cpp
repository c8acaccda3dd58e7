// The CL units of the directional deinterlacer: their kernels' arguments and
// launches.
#include <algorithm>

#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/directional_checks.h"
#include "features/deinterlace/directional_math.cl.h"
#include "features/deinterlace/directional_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"deinterlacedirectionalunitscl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/deinterlacedirectionalunitscl";

// A negative count becomes 0 before the unsigned cast, which would otherwise turn -1 into a huge
// size.
qor_size RoundUp(oxa_int32 v, qor_size n) { return OxaRoundUp(static_cast<qor_size>(v > 0 ? v : 0), n); }

// Work items of words x rows in groups of local (the kernel's compile size
// when query is set and it answers).
OxaResult Launch(OxaKernel* pKernel, oxa_int32 words, oxa_int32 rows, qor_size localX, qor_size localY,
                 bool query) {
    qor_size localWorkSize[3] = {localX, localY, 1};
    // The query writes into localWorkSize itself, so a failed answer or a zero size may leave it
    // half filled. The caller's sizes are then put back, which also keeps a zero out of the
    // rounding below.
    if (query && (pKernel->GetCompileWorkgroupSize(localWorkSize) != OxaResult::Ok || localWorkSize[0] == 0 ||
                  localWorkSize[1] == 0)) {
        localWorkSize[0] = localX;
        localWorkSize[1] = localY;
        localWorkSize[2] = 1;
    }
    // An empty grid counts as success and launches nothing. A caller whose kernel has to run
    // regardless must ask for at least one item, as LaunchPlanes does.
    if (words <= 0 || rows <= 0) return OxaResult::Ok;
    // The global size is rounded to the group size, so with larger groups the last ones can hold
    // items beyond the plane. The launches in this file use groups of 1 x 1 without the query, so
    // they get exactly the grid they ask for.
    const qor_size globalWorkSize[3] = {RoundUp(words, localWorkSize[0]), RoundUp(rows, localWorkSize[1]), 1};
    OXA_CHECKED(L"pKernel->Execute(2, 0, globalWorkSize, localWorkSize)",
                pKernel->Execute(2, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

// Binds the image as a single 32-bit unsigned channel, whatever its own format. A kernel texel is
// thus four bytes of a row, which is why the units below divide byte widths and pitches by 4.
OxaResult SetImage(OxaKernel* pKernel, oxa_uint32 index, OxaImage* image, OxaInOut inOut) {
    OXA_CHECKED(L"pKernel->SetArgImageAs (index, image, OxaChannelOrder::R, OxaChannelType::UnsignedInt32 )",
                pKernel->SetArgImageAs(index, image, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, inOut));
    return OxaResult::Ok;
}

}  // namespace

// The kernel is looked up before the planes are checked, so a missing kernel gives Fail even when
// the arguments are bad too. The spatial and temporal units do it the other way round, because the
// field's size picks their kernel.
OxaResult PullDownDetectCL::PullDownDetect(OxaBuffer* pPullDownData, OxaImage* pCurrField, OxaImage* pNextField2,
                                           oxa_int32 top0bot1) {
    static const oxa_uint64 kernelIdPulldownDetect = OXA_KERNEL_ID(PullDownDetect);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelIdPulldownDetect, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( kernelIdPulldownDetect )");
    if (!pKernel) return OxaResult::Fail;
    if (!DirPullDownFits(kFile, kFacility, pPullDownData, pCurrField, pNextField2)) return OxaResult::InvalidArgument;
    // There is no output plane here, so the field takes its place. Only width and height are used;
    // storeWidth would merely reflect the field's own pitch.
    const DirLumaSize size = DirLumaSizeOf(pCurrField, pCurrField);
    // InOut, because the record outlives the launch: it holds counts for both parities, and the
    // CPU unit adds its total to the old count instead of replacing it.
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer (0, pPullDownData, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 1, pCurrField, OxaInOut::In));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 2, pNextField2, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (3, top0bot1));
    // One item handles a block of DIR_PD_BYTES x DIR_PD_ROWS, and both divisions round up so that
    // a partial block at the right or bottom gets an item too. The CPU unit steps through the same
    // blocks.
    return Launch(pKernel, (size.width + DIR_PD_BYTES - 1) / DIR_PD_BYTES, (size.height + DIR_PD_ROWS - 1) / DIR_PD_ROWS,
                  1, 1, false);
}

OxaResult SpatialProcessingCL::SpatialProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialOut, OxaImage* pCurrField,
                                                 oxa_int32 top0bot1) {
    static const oxa_uint64 kernelIdSpatialProcessingHD0 = OXA_KERNEL_ID(SpatialProcessingHD0);
    static const oxa_uint64 kernelIdSpatialProcessingHD1 = OXA_KERNEL_ID(SpatialProcessingHD1);
    // The check runs first because the kernel is chosen by the field's width, which can be read
    // only once the planes are known to be present.
    if (!DirSpatialFits(kFile, kFacility, pPlaneOut, pSpatialOut, pCurrField)) return OxaResult::InvalidArgument;
    const DirLumaSize size = DirLumaSizeOf(pCurrField, pPlaneOut);
    // Dividing by 4 turns bytes into texels, so the switch is at 1280 bytes: 1279 / 4 = 319 picks
    // HD0 and 1280 / 4 = 320 picks HD1. The CPU units make the same choice with width >= 1280, and
    // the two limits must change together.
    const oxa_uint64 kernelIdSpatialProcessing =
        size.width / 4 < 320 ? kernelIdSpatialProcessingHD0 : kernelIdSpatialProcessingHD1;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelIdSpatialProcessing, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( kernelIdSpatialProcessing )");
    if (!pKernel) return OxaResult::Fail;
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 0, pPlaneOut, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 1, pSpatialOut, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 2, pCurrField, OxaInOut::In));
    // This number is also storeWidth / 4, the texels in one row of the written store: a pitch of
    // 2048 gives 512.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (3, DirMotionRowBytes(pPlaneOut)));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (4, top0bot1));
    // Columns are counted over storeWidth, not the field's width, so the codes reach as far as the
    // temporal launch, which spans storeWidth as well. An item covers DIR_SSPAN bytes of DIR_SROWS
    // field rows.
    return Launch(pKernel, (size.storeWidth + DIR_SSPAN - 1) / DIR_SSPAN, (size.height + DIR_SROWS - 1) / DIR_SROWS, 1, 1,
                  false);
}

OxaResult TemporalProcessingCL::TemporalProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                                   OxaImage* pPastDiff, OxaImage* pFutrDiff,
                                                   OxaBuffer* pPullDownData, OxaImage* pCurrField,
                                                   OxaImage* pPrevField1, OxaImage* pPrevField2,
                                                   OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode) {
    // The order is fixed: LaunchPlanes binds these as arguments 6 to 10 and takes entry 0 as the
    // field that sets all sizes. The null chroma planes make it a luma-only launch.
    OxaImage* const fields[5] = {pCurrField, pPrevField1, pPrevField2, pNextField1, pNextField2};
    return LaunchPlanes(pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff, pPullDownData, fields, mode, nullptr);
}

OxaResult TemporalProcessingCL::TemporalFrame(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                              OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                              OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                              OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode,
                                              TemporalChromaProcessingUnit* chroma,
                                              const DirChromaPlanes& chromaPlanes) {
    // One launch can fill both planes only if the chroma unit agrees, both planes use the same
    // motion map, and their map rows have the same length, since the kernel receives a single row
    // length. Pitches of 2048 for both give 512 and 512 and pass; a chroma pitch of 1024 gives 256
    // and does not. The null tests stand before the pitches are read.
    const bool together = chroma && chroma->RidesOnTemporalLaunch() && pPlaneOut && chromaPlanes.out &&
                          chromaPlanes.motionMap == pMotionMap &&
                          DirMotionRowBytes(chromaPlanes.out) == DirMotionRowBytes(pPlaneOut);
    // The base class gets every argument unchanged, the chroma unit included, so the chroma plane
    // is still its concern. A null pPlaneOut takes this path as well.
    if (!together)
        return TemporalProcessingUnit::TemporalFrame(pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff,
                                                     pPullDownData, pCurrField, pPrevField1, pPrevField2,
                                                     pNextField1, pNextField2, mode, chroma, chromaPlanes);
    OxaImage* const fields[5] = {pCurrField, pPrevField1, pPrevField2, pNextField1, pNextField2};
    return LaunchPlanes(pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff, pPullDownData, fields, mode,
                        &chromaPlanes);
}

// Shared by both entry points; a null chromaPlanes means luma only. Luma and chroma planes are
// both checked before the kernel is looked up, so a bad chroma plane stops the luma work too.
OxaResult TemporalProcessingCL::LaunchPlanes(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                             OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                             OxaImage* const fields[5], oxa_int32 mode,
                                             const DirChromaPlanes* chromaPlanes) {
    static const oxa_uint64 kernelIdTemporalProcessingHD0 = OXA_KERNEL_ID(TemporalProcessingHD0);
    static const oxa_uint64 kernelIdTemporalProcessingHD1 = OXA_KERNEL_ID(TemporalProcessingHD1);
    if (!DirTemporalFits(kFile, kFacility, pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff, pPullDownData,
                         fields))
        return OxaResult::InvalidArgument;
    if (chromaPlanes && !DirChromaFits(kFile, kFacility, chromaPlanes->out, chromaPlanes->motionMap,
                                       chromaPlanes->curr, chromaPlanes->prev, chromaPlanes->next))
        return OxaResult::InvalidArgument;
    const DirLumaSize size = DirLumaSizeOf(fields[0], pPlaneOut);
    // The limit is the one used for the spatial kernel, so for the same field the codes written by
    // one variant are read by the variant of the same number.
    const oxa_uint64 kernelIdTemporalProcessing =
        size.width / 4 < 320 ? kernelIdTemporalProcessingHD0 : kernelIdTemporalProcessingHD1;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelIdTemporalProcessing, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( kernelIdTemporalProcessing )");
    if (!pKernel) return OxaResult::Fail;
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 0, pPlaneOut, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 1, pSpatialIn, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer (2, pMotionMap, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 3, pPastDiff, OxaInOut::In));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 4, pFutrDiff, OxaInOut::Out));
    // InOut, as in the CPU unit: one parity's counts are read to find the pull-down state, and the
    // other parity's words are rewritten for the next field.
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer (5, pPullDownData, OxaInOut::InOut));
    for (oxa_uint32 k = 0; k < 5; ++k)
        OXA_RETURN_IF_FAILED(SetImage(pKernel, 6 + k, fields[k], OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (11, DirMotionRowBytes(pPlaneOut)));
    // mode packs two values, which the CPU unit splits as mode & 1 for the parity and mode >> 1
    // for the pull-down setting. A mode of 5 means parity 1 and setting 2.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (12, mode));
    // Without chroma the luma field stands in for its planes.
    OxaImage* const chromaImages[4] = {chromaPlanes ? chromaPlanes->out : fields[0],
                                       chromaPlanes ? chromaPlanes->curr : fields[0],
                                       chromaPlanes ? chromaPlanes->prev : fields[0],
                                       chromaPlanes ? chromaPlanes->next : fields[0]};
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 13, chromaImages[0], chromaPlanes ? OxaInOut::Out : OxaInOut::In));
    for (oxa_uint32 k = 1; k < 4; ++k)
        OXA_RETURN_IF_FAILED(SetImage(pKernel, 13 + k, chromaImages[k], OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (17, chromaPlanes ? 1 : 0));
    // At least one item, so that the record is kept up to date; with chroma, enough rows for its field rows
    // (DIR_TROWS / 2 an item).
    const oxa_int32 chromaItemRows =
        chromaPlanes ? (chromaPlanes->curr->GetHeight() + DIR_TROWS / 2 - 1) / (DIR_TROWS / 2) : 0;
    // The row count is the larger of what luma and chroma need. With an even DIR_TROWS, 540 luma
    // rows and 270 chroma rows need the same number of items, so chroma adds rows only when its
    // field is taller than half the luma field. The lower bound of 1 keeps Launch from skipping an
    // empty field, which would leave the record stale.
    return Launch(pKernel, std::max((size.storeWidth + DIR_SPAN - 1) / DIR_SPAN, 1),
                  std::max({(size.height + DIR_TROWS - 1) / DIR_TROWS, chromaItemRows, 1}), 1, 1, false);
}

OxaResult TemporalChromaProcessingCL::TemporalChromaProcessing(OxaImage* pPlaneOut, OxaBuffer* pMotionMap,
                                                               OxaImage* pCurrField, OxaImage* pPrevField,
                                                               OxaImage* pNextField, oxa_int32 top0bot1) {
    static const oxa_uint64 kernelIdTemporalChromaProcessing = OXA_KERNEL_ID(TemporalChromaProcessing);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelIdTemporalChromaProcessing, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( kernelIdTemporalChromaProcessing )");
    if (!pKernel) return OxaResult::Fail;
    if (!DirChromaFits(kFile, kFacility, pPlaneOut, pMotionMap, pCurrField, pPrevField, pNextField))
        return OxaResult::InvalidArgument;
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 0, pPlaneOut, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer (1, pMotionMap, OxaInOut::In));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 2, pCurrField, OxaInOut::In));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 3, pPrevField, OxaInOut::In));
    OXA_RETURN_IF_FAILED(SetImage(pKernel, 4, pNextField, OxaInOut::In));
    // Arguments 5 and 6 get the same value, since pitch / 4 is both the number of four-byte texels
    // in an output row and the number of bytes in a motion-map row.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (5, DirMotionRowBytes(pPlaneOut)));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (6, DirMotionRowBytes(pPlaneOut)));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt (7, top0bot1));
    // The width comes from the output's pitch rounded down to 4 bytes, as storeWidth does for
    // luma, and the rows from the field. Each item takes DIR_SPAN bytes of DIR_CROWS field rows.
    return Launch(pKernel, (4 * DirMotionRowBytes(pPlaneOut) + DIR_SPAN - 1) / DIR_SPAN,
                  (pCurrField->GetHeight() + DIR_CROWS - 1) / DIR_CROWS, 1, 1, false);
}

}  // namespace oxa
