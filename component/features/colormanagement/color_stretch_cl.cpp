// The CL units "ColorManagementLutGeneration" and "ColorManagementApplyLUT".
#include "features/colormanagement/color_management_kernels.h"
#include "features/colormanagement/color_stretch_units.h"
#include "features/colormanagement/units_trace.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Local names for the labels shared by the colour-management units, passed to the trace calls and
// kernel lookups below.
const wchar_t* const kFacility = kCmUnitsFacility;
const wchar_t* const kFile = kCmUnitsFile;

// Compares width, height and bytes per pixel but not the pitch, which may differ because the
// kernel gets the destination's pitches as arguments. Both images must be non-null, so ApplyLUT
// calls it after CmPresent.
bool SameSize(OxaImage* a, OxaImage* b) {
    if (a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
        a->GetPixelSize() == b->GetPixelSize())
        return true;
    OxaTraceCondition(kFile, __LINE__, kFacility, L"the source and destination planes have one size");
    return false;
}

}  // namespace

// Fills both vibrance tables in one launch from the uploaded regions. The arguments are numbered
// by the running index, so the order of the calls is the kernel's parameter order: 0 and 1 for the
// tables, 2 for the regions.
OxaResult ColorStretchGenerateLUTCL::GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* outputAddLUT, OxaBuffer* regions) {
    if (!CmPresent(outputLUT, outputAddLUT, regions)) return OxaResult::InvalidPointer;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(ColorManagementLutGeneration), kFile, __LINE__,
                                             kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(ColorManagementLutGeneration))");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer(index++, outputLUT, OxaInOut::Out)",
                pKernel->SetArgBuffer(index++, outputLUT, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(index++, outputAddLUT, OxaInOut::Out)",
                pKernel->SetArgBuffer(index++, outputAddLUT, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(index++, regions, OxaInOut::In)",
                pKernel->SetArgBuffer(index++, regions, OxaInOut::In));
    // As many work items as a table has entries, 256 * 256 = 65536, in groups of 8 x 8. The local
    // size has to divide 256.
    const qor_size global[3] = {256, 256, 1};
    const qor_size local[3] = {8, 8, 1};
    OXA_CHECKED(L"pKernel->Execute(2, NULL, global, local)",
                pKernel->Execute(2, nullptr, global, local));
    return OxaResult::Ok;
}

// Binds all tables and planes whatever the switches say; the three flags tell the kernel which
// corrections to apply. startX and stopX are bytes along a row, startY and stopY are rows.
OxaResult ColorStretchApplyLUTCL::ApplyLUT(OxaImage* outUVPlane, OxaImage* outYPlane, OxaBuffer* skinToneLUT,
                                           OxaBuffer* colorStretchLUT, OxaBuffer* colorStretchAddLUT,
                                           OxaImage* inputUVPlane, OxaImage* inputYPlane, bool skinToneEnable,
                                           bool colorStretchEnable, bool blueStretchEnable, oxa_int32 startX,
                                           oxa_int32 stopX, oxa_int32 startY, oxa_int32 stopY, OxaBuffer* regions,
                                           OxaBuffer* blueStretchRegion) {
    if (!CmPresent(outUVPlane, outYPlane, skinToneLUT, colorStretchLUT, colorStretchAddLUT, inputUVPlane, inputYPlane,
                 regions, blueStretchRegion))
        return OxaResult::InvalidPointer;
    // The launch size comes from the input's UV plane alone, so a destination of another size
    // would be written past its end or left partly unfilled.
    if (!SameSize(inputUVPlane, outUVPlane) || !SameSize(inputYPlane, outYPlane)) return OxaResult::InvalidArgument;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(ColorManagementApplyLUT), kFile, __LINE__,
                                             kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(ColorManagementApplyLUT))");
    if (!pKernel) return OxaResult::Fail;
    // The destination planes are bound as plain buffers, so the kernel must work out row offsets
    // itself, from the pitches in arguments 12 and 13.
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer( 0, outUVBuffer)",
                pKernel->SetArgImageAsBuffer(0, outUVPlane, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer( 1, outYBuffer)",
                pKernel->SetArgImageAsBuffer(1, outYPlane, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 2, colorStretchLUT)",
                pKernel->SetArgBuffer(2, colorStretchLUT, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 3, skinToneLUT)",
                pKernel->SetArgBuffer(3, skinToneLUT, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 4, colorStretchAddLUT)",
                pKernel->SetArgBuffer(4, colorStretchAddLUT, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 5, regions)",
                pKernel->SetArgBuffer(5, regions, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 6, blueStretchRegion)",
                pKernel->SetArgBuffer(6, blueStretchRegion, OxaInOut::InOut));
    // Reads the plane as single 32-bit texels, so one read fetches four bytes: two chroma pairs
    // here, four luma pixels in the next argument. This is why pitches and columns below are
    // divided by four.
    OXA_CHECKED(L"pKernel->SetArgImageAs( 7, inputUVPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(7, inputUVPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32,
                                       OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImageAs( 8, inputYPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(8, inputYPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32,
                                       OxaInOut::InOut));
    // OpenCL does not allow bool as a kernel argument type, so the switches travel as 0 or 1.
    OXA_CHECKED(L"pKernel->SetArgInt( 9, skinToneEnable)",
                pKernel->SetArgInt(9, oxa_int32{skinToneEnable ? 1 : 0}));
    OXA_CHECKED(L"pKernel->SetArgInt( 10, colorStretchEnable)",
                pKernel->SetArgInt(10, oxa_int32{colorStretchEnable ? 1 : 0}));
    OXA_CHECKED(L"pKernel->SetArgInt( 11, blueStretchEnable)",
                pKernel->SetArgInt(11, oxa_int32{blueStretchEnable ? 1 : 0}));
    // Rows are written at the destination's pitches, whatever the source's.
    OXA_CHECKED(L"pKernel->SetArgInt( 12, pitchUV / 4)",
                pKernel->SetArgInt(12, outUVPlane->GetPitch() / 4));
    // Counted in 32-bit words: a pitch of 2048 bytes becomes 512.
    OXA_CHECKED(L"pKernel->SetArgInt( 13, pitchY / 4)",
                pKernel->SetArgInt(13, outYPlane->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgInt( 14, startX / 4)", pKernel->SetArgInt(14, startX / 4));
    // From bytes to 32-bit columns, so a stopX of 2048 becomes 512. The rows in the next two
    // arguments are not scaled.
    OXA_CHECKED(L"pKernel->SetArgInt( 15, stopX / 4)", pKernel->SetArgInt(15, stopX / 4));
    OXA_CHECKED(L"pKernel->SetArgInt( 16, startY)", pKernel->SetArgInt(16, startY));
    OXA_CHECKED(L"pKernel->SetArgInt( 17, stopY)", pKernel->SetArgInt(17, stopY));
    // Row length of the UV plane in 32-bit texels, rounded up so that a last partial texel still
    // gets a work item. 962 pairs of two bytes are 1924 bytes, or 481 texels.
    const qor_size uvTexels =
        OxaDivUp(static_cast<qor_size>(inputUVPlane->GetWidth()) * static_cast<qor_size>(inputUVPlane->GetPixelSize()), 4);
    // Rounded up to whole 8 x 8 groups, since the global size must be a multiple of the local size
    // for uniform groups. 481 texels become 488 and 540 rows become 544, so some items lie beyond
    // the plane.
    const qor_size global[3] = {OxaRoundUp(uvTexels, 8),
                                OxaRoundUp(static_cast<qor_size>(inputUVPlane->GetHeight()), 8), 1};
    const qor_size local[3] = {8, 8, 1};
    OXA_CHECKED(L"pKernel->Execute(2, NULL, global, local)",
                pKernel->Execute(2, nullptr, global, local));
    return OxaResult::Ok;
}

}  // namespace oxa
