// The CL false-contour smoothing units: one work item per block.
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_kernels.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"falsecontoursremovalunitscl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscl";

// The arguments after the strength, in the kernels' order, and the launch: groups of the
// kernel's own size (16 block columns by its block rows), groupsAcross of them across the
// rows of blocks, blockRows.
OxaResult SetTailAndExecute(OxaKernel* pKernel, oxa_uint32 i, OxaImage* pOutputFrame, int dstPitch, int dstLeft,
                            int dstRight, int dstTop, int dstBottom, int dstOffset, int tweakParam, int groupsAcross,
                            int blockRows) {
    // The index arrives by value and carries on where the caller stopped, after the strength.
    // Arguments are positional, so a call added, dropped or moved here shifts what the kernel
    // receives. Note the order left, right, top, bottom, which differs from the units' own
    // parameters (left, top, right, bottom).
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(i++, pOutputFrame)",
                pKernel->SetArgImageAsBuffer(i++, pOutputFrame, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstPitch)", pKernel->SetArgInt(i++, dstPitch));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstLeft)", pKernel->SetArgInt(i++, dstLeft));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstRight)", pKernel->SetArgInt(i++, dstRight));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstTop)", pKernel->SetArgInt(i++, dstTop));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstBottom)", pKernel->SetArgInt(i++, dstBottom));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, dstOffset)", pKernel->SetArgInt(i++, dstOffset));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, tweakParam)", pKernel->SetArgInt(i++, tweakParam));
    const oxa_uint32 paramDim = 2;
    qor_size localWorkSize[3] = {16, 16, 1};
    // The group size is taken from localWorkSize after this query, and both the rounding below and
    // the launch depend on it, so the query has to come before them.
    OXA_CHECKED(L"pKernel->GetCompileWorkgroupSize(localWorkSize)", pKernel->GetCompileWorkgroupSize(localWorkSize));
    const qor_size rows = localWorkSize[1];
    // Both global sizes are made multiples of the group size. With groups of 16 x 4, 30 groups
    // across give 480 items, and 270 block rows become (270 + 3) / 4 * 4 = 272, so the last groups
    // also hold items for two block rows below the picture.
    const qor_size globalWorkSize[3] = {static_cast<qor_size>(groupsAcross) * localWorkSize[0],
                                        (static_cast<qor_size>(blockRows) + rows - 1) / rows * rows, 1};
    OXA_CHECKED(L"pKernel->Execute(paramDim, 0, globalWorkSize, localWorkSize)",
                pKernel->Execute(paramDim, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

// The arguments before the strength.
OxaResult SetHead(OxaKernel* pKernel, oxa_uint32& i, OxaImage* pInputPlane, OxaBuffer* pFCMap, int mapPitch,
                  OxaBuffer* pDitheringMatrix, int width, int height) {
    // The index is a reference, so the caller goes on with the strength at the next free position.
    // The input is bound as one unsigned 32-bit channel, which packs four bytes of the plane into
    // a texel.
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, pInputPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(i++, pInputPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pFCMap)", pKernel->SetArgBuffer(i++, pFCMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapPitch)", pKernel->SetArgInt(i++, mapPitch));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pDitheringMatrix)",
                pKernel->SetArgBuffer(i++, pDitheringMatrix, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, width)", pKernel->SetArgInt(i++, width));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, height)", pKernel->SetArgInt(i++, height));
    return OxaResult::Ok;
}

// Shared by both units, so a failed lookup is traced with this helper's line whichever unit asked.
// Callers test the result for null and return Fail.
OxaKernel* KernelOf(OxaDevice* device, oxa_uint64 kernelId) {
    return OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( kernelId)");
}

// Division rounded up, for a not negative and b positive: DivUp(1930, 64) is 1993 / 64 = 31, while
// DivUp(1920, 64) stays 30. The sum is formed in int before the cast.
qor_size DivUp(int a, int b) { return static_cast<qor_size>((a + b - 1) / b); }

}  // namespace

OxaResult FCRRemoveYUnitCL::FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                       OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                       OxaBuffer* pSliderValue, int dstLeft, int dstTop, int dstRight, int dstBottom,
                                       int dstOffset, int dstPitch, int tweakParam) {
    // Presence is tested before the geometry, so a null argument is reported as InvalidPointer and
    // not as InvalidArgument.
    if (!ArgumentsPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix, pSliderValue))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    // The id is worked out once and kept across calls, while the kernel itself is looked up on
    // each call because it belongs to this unit's device.
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_RemoveY);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 i = 0;
    const OxaResult head = SetHead(pKernel, i, pInputPlane, pFCMap, mapPitch, pDitheringMatrix, width, height);
    if (head != OxaResult::Ok) return head;
    // Luma hands the strength over as a buffer, so its value is not read on the host here; the
    // chroma unit passes a plain int in the same position.
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pSliderValue)",
                pKernel->SetArgBuffer(i++, pSliderValue, OxaInOut::In));
    // A group spans 16 blocks of 4 samples, hence 64. The launch is sized from the plane's own
    // dimensions, while width and height reach the kernel as arguments: a 1920 x 1080 plane gives
    // 30 groups across and 270 block rows.
    return SetTailAndExecute(pKernel, i, pOutputFrame, dstPitch, dstLeft, dstRight, dstTop, dstBottom, dstOffset,
                             tweakParam, static_cast<int>(DivUp(pInputPlane->GetWidth(), 64)),
                             static_cast<int>(DivUp(pInputPlane->GetHeight(), 4)));
}

OxaResult FCRRemoveUVUnitCL::FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                         OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                         int sliderValue, int dstLeft, int dstTop, int dstRight, int dstBottom,
                                         int dstOffset, int dstPitch, int tweakParam) {
    // One pointer fewer than for luma, since the strength is an int here and has no presence to
    // test.
    if (!ArgumentsPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_RemoveUV);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 i = 0;
    const OxaResult head = SetHead(pKernel, i, pInputPlane, pFCMap, mapPitch, pDitheringMatrix, width, height);
    if (head != OxaResult::Ok) return head;
    // Has to stay between the head and the tail, because the running index alone decides which
    // kernel argument this becomes.
    OXA_CHECKED(L"pKernel->SetArgInt ( i++, sliderValue)", pKernel->SetArgInt(i++, sliderValue));
    // Here width counts bytes of interleaved pairs: 16 blocks of 4 pairs of 2 bytes make 128 bytes
    // per group. A width of 1920 and a height of 540 give 15 groups across and 135 block rows.
    return SetTailAndExecute(pKernel, i, pOutputFrame, dstPitch, dstLeft, dstRight, dstTop, dstBottom, dstOffset,
                             tweakParam, static_cast<int>(DivUp(width, 128)), static_cast<int>(DivUp(height, 4)));
}

}  // namespace oxa
