// The CL deblocking units: one launch of the program's kernel each, one work
// item per block or per span of a block row.
#include "features/deblocking/deblocking_kernels.h"
#include "features/deblocking/deblocking_support.h"
#include "features/deblocking/deblocking_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"deblockingcl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/deblockingunitscl";

// Looks the kernel up on every call, because the id is shared by all units while the kernel
// belongs to one device. Callers turn a null result into Fail.
OxaKernel* KernelOf(OxaDevice* device, oxa_uint64 kernelId) {
    return OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( kernelId)");
}

// Launches over a x b work items in groups of the kernel's compile size; a
// map without blocks launches nothing.
OxaResult Execute(OxaKernel* pKernel, qor_size a, qor_size b) {
    if (a == 0 || b == 0) return OxaResult::Ok;
    const oxa_uint32 paramDim = 3;
    // Group size for a kernel that reports none of its own; the third dimension stays 1, as the
    // work is a flat grid of a x b items.
    qor_size sizeLocal[3] = {8, 8, 1};
    pKernel->GetCompileWorkgroupSize(sizeLocal);
    // A zero in either of the first two dimensions resets both, so that the rounding below never
    // works with a group size of 0.
    if (sizeLocal[0] == 0 || sizeLocal[1] == 0) sizeLocal[0] = sizeLocal[1] = 8;
    // The global size becomes a multiple of the group size in each dimension. With groups of 8 x
    // 8, a grid of 30 x 135 items is launched as 32 x 136, so a kernel also gets work items beyond
    // the map and has to leave them idle.
    const qor_size sizeGlobal[3] = {OxaRoundUp(a, sizeLocal[0]), OxaRoundUp(b, sizeLocal[1]), 1};
    OXA_CHECKED(L"pKernel->Execute( paramDim, 0, sizeGlobal, sizeLocal )",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

// Launches one work item per span of a block row of map.
OxaResult ExecuteSpans(OxaKernel* pKernel, DeblockingBlockMap map) {
    // This has to stay equal to the kernels' own span length: a larger value here would leave
    // blocks unprocessed. The division below rounds up, so a map 90 blocks wide gives 12 spans,
    // the last with only 2 blocks, and a width of 0 gives no span and no launch.
    constexpr qor_size kSpanBlocks = 8;  // DBK_SPAN of the kernels
    return Execute(pKernel, (static_cast<qor_size>(map.width) + kSpanBlocks - 1) / kSpanBlocks,
                   static_cast<qor_size>(map.height));
}

// The removal kernels share their arguments.
OxaResult Remove(OxaDevice* device, oxa_uint64 kernelId, OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag,
                 OxaBuffer* pWeights, bool drawBlocks) {
    // Comes before everything else because the argument calls below read sizes and pitches from
    // both images without testing the pointers again.
    const OxaResult checked = DeblockingCheckPlanes(kFile, kFacility, pYInOut, pUVInOut, {pFlag, pWeights});
    if (checked != OxaResult::Ok) return checked;
    OxaKernel* pKernel = KernelOf(device, kernelId);
    if (!pKernel) return OxaResult::Fail;
    // Argument numbers follow the parameter order of the removal kernels, which both take the same
    // list; a change to one kernel's parameters therefore has to be made to the other and here.
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(0, pYInOut, OxaInOut::InOut)",
                pKernel->SetArgImageAsBuffer(0, pYInOut, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(1, pUVInOut, OxaInOut::InOut)",
                pKernel->SetArgImageAsBuffer(1, pUVInOut, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(2, pFlag, OxaInOut::In)", pKernel->SetArgBuffer(2, pFlag, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(3, pWeights, OxaInOut::In)", pKernel->SetArgBuffer(3, pWeights, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt(4, pYInOut->GetWidth())", pKernel->SetArgInt(4, pYInOut->GetWidth()));
    OXA_CHECKED(L"pKernel->SetArgInt(5, pYInOut->GetHeight())", pKernel->SetArgInt(5, pYInOut->GetHeight()));
    // Both pitches are passed in 4-byte units, not bytes: a pitch of 2048 bytes goes over as 512.
    // The pitch therefore has to be a multiple of 4.
    OXA_CHECKED(L"pKernel->SetArgInt(6, pYInOut->GetPitch() / 4)", pKernel->SetArgInt(6, pYInOut->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(7, pUVInOut->GetPitch() / 4)", pKernel->SetArgInt(7, pUVInOut->GetPitch() / 4));
    // OpenCL does not launch a kernel with an unset argument, so 8 and 9 are set although they are
    // 0 in every launch here.
    OXA_CHECKED(L"pKernel->SetArgInt(8, 0)", pKernel->SetArgInt(8, 0));
    OXA_CHECKED(L"pKernel->SetArgInt(9, 0)", pKernel->SetArgInt(9, 0));
    // Passed as an int because OpenCL does not allow bool as a kernel argument type.
    OXA_CHECKED(L"pKernel->SetArgInt(10, drawBlocks ? 1 : 0)", pKernel->SetArgInt(10, drawBlocks ? 1 : 0));
    // The size of the launch comes from the Y plane alone, and this one launch serves both planes.
    return ExecuteSpans(pKernel, DeblockingBlockMapOf(pYInOut->GetWidth(), pYInOut->GetHeight()));
}

}  // namespace

// Checks the plane and the four maps, sets the kernel's arguments and launches it over the spans
// of the plane's block map. Any failure before the launch leaves the maps unwritten.
OxaResult DeblockingDetectBlocksCL::DetectBlocks(OxaImage* pYIn, OxaBuffer* pFlagV, OxaBuffer* pFlagH,
                                                 OxaBuffer* pWeightsV, OxaBuffer* pWeightsH, oxa_int32 strength) {
    const OxaResult checked =
        DeblockingCheckPlane(kFile, kFacility, pYIn, {pFlagV, pFlagH, pWeightsV, pWeightsH});
    if (checked != OxaResult::Ok) return checked;
    // A function-local static, so the id is worked out once, on the first call, and then shared by
    // all instances of the unit.
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(DetectBlocks);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(0, pYIn, OxaInOut::In)",
                pKernel->SetArgImageAsBuffer(0, pYIn, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, pFlagV, OxaInOut::Out)", pKernel->SetArgBuffer(1, pFlagV, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(2, pFlagH, OxaInOut::Out)", pKernel->SetArgBuffer(2, pFlagH, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(3, pWeightsV, OxaInOut::Out)",
                pKernel->SetArgBuffer(3, pWeightsV, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(4, pWeightsH, OxaInOut::Out)",
                pKernel->SetArgBuffer(4, pWeightsH, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt(5, pYIn->GetWidth())", pKernel->SetArgInt(5, pYIn->GetWidth()));
    OXA_CHECKED(L"pKernel->SetArgInt(6, pYIn->GetHeight())", pKernel->SetArgInt(6, pYIn->GetHeight()));
    OXA_CHECKED(L"pKernel->SetArgInt(7, pYIn->GetPitch() / 4)", pKernel->SetArgInt(7, pYIn->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(8, 0)", pKernel->SetArgInt(8, 0));
    OXA_CHECKED(L"pKernel->SetArgInt(9, 0)", pKernel->SetArgInt(9, 0));
    // The strength is handed over unchanged, whereas the CPU twin turns it into an edge threshold
    // on the host before its loops.
    OXA_CHECKED(L"pKernel->SetArgInt(10, strength)", pKernel->SetArgInt(10, strength));
    return ExecuteSpans(pKernel, DeblockingBlockMapOf(pYIn->GetWidth(), pYIn->GetHeight()));
}

// Launches the averaging for both weight maps at once. There is no image to take a size from, so
// the caller gives the map size in blocks; it has to be that of the detected plane, width / 8 by
// height / 8, or rows would be read at the wrong offsets.
OxaResult DeblockingProcessWeightMapCL::ProcessWeightMap(OxaBuffer* pWeightsVIn, OxaBuffer* pWeightsHIn,
                                                         OxaBuffer* pWeightsVOut, OxaBuffer* pWeightsHOut,
                                                         oxa_uint32 blockMapWidth, oxa_uint32 blockMapHeight) {
    const DeblockingBlockMap map{static_cast<oxa_int32>(blockMapWidth), static_cast<oxa_int32>(blockMapHeight)};
    const OxaResult checked =
        DeblockingCheckMaps(kFile, kFacility, map, {pWeightsVIn, pWeightsHIn, pWeightsVOut, pWeightsHOut});
    if (checked != OxaResult::Ok) return checked;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(DetectBlocksPass2);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    // The output maps have to be other buffers than the input maps: work items run in no fixed
    // order, and a mean over neighbours that were already averaged would depend on that order.
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, pWeightsVIn, OxaInOut::In)",
                pKernel->SetArgBuffer(0, pWeightsVIn, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, pWeightsHIn, OxaInOut::In)",
                pKernel->SetArgBuffer(1, pWeightsHIn, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(2, pWeightsVOut, OxaInOut::Out)",
                pKernel->SetArgBuffer(2, pWeightsVOut, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(3, pWeightsHOut, OxaInOut::Out)",
                pKernel->SetArgBuffer(3, pWeightsHOut, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt(4, map.width)", pKernel->SetArgInt(4, map.width));
    OXA_CHECKED(L"pKernel->SetArgInt(5, map.height)", pKernel->SetArgInt(5, map.height));
    return ExecuteSpans(pKernel, map);
}

OxaResult DeblockingVerticalEdgesRemovalCL::VerticalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut,
                                                                 OxaBuffer* pFlag, OxaBuffer* pWeights,
                                                                 bool drawBlocks) {
    // The id is kept here and not in Remove, since a static there would hold the first pass's
    // kernel for both passes.
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(VerticalRemoval);
    return Remove(m_pDevice, kernelId, pYInOut, pUVInOut, pFlag, pWeights, drawBlocks);
}

OxaResult DeblockingHorizontalEdgesRemovalCL::HorizontalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut,
                                                                     OxaBuffer* pFlag, OxaBuffer* pWeights,
                                                                     bool drawBlocks) {
    // The kernel's name is spelled with an s in its declaration, and the id is formed from that
    // name, so both have to change together.
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(HorisontalRemoval);
    return Remove(m_pDevice, kernelId, pYInOut, pUVInOut, pFlag, pWeights, drawBlocks);
}

}  // namespace oxa
