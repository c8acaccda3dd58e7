// The CL units of the mosquito-noise filter: one launch each (the block counters
// also a queued clearing), four pixels or cells per work item.
#include "features/mosquitonoise/mosquito_noise_checks.h"
#include "features/mosquitonoise/mosquito_noise_kernels.h"
#include "features/mosquitonoise/mosquito_noise_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"MosquitoNoiseCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/mosquitonoiseremovalunitscl";
// Handed to the argument checks, which are shared with the CPU units, so that they can tell which
// implementation called them.
const MnrSite kSite{kFile, kFacility};

// Bytes of a row counted in words of four, rounded up: widths 5 to 8 give 2, and 1918 gives 480.
// The result sizes the launches; the kernel arguments repeat the same arithmetic as a signed
// integer.
qor_size Words(oxa_int32 width) { return static_cast<qor_size>((width + 3) / 4); }

}  // namespace

// The context argument is ignored. No kernel is fetched yet, so a missing kernel shows at the
// first call, not here.
MNPixelClassifyCL::MNPixelClassifyCL(OxaDevice* device, OxaExecutionUnitContext)
    : m_pDevice(device), m_KernelIdMNPixelClassify(OXA_KERNEL_ID(MNR_PixelClassify)) {}

// Checks, fetches the kernel, binds fourteen arguments by position and launches. The argument
// numbers are the contract with the kernel's signature, so a new argument in the middle shifts
// those after it.
OxaResult MNPixelClassifyCL::PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                                           oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride,
                                           oxa_int32 absFlatThres, oxa_int32 highDetailThres,
                                           oxa_int32 midDetailThres, oxa_int32 width, oxa_int32 height) {
    // Comes before any kernel work, so rejected arguments leave nothing queued.
    const OxaResult err =
        MnrCheckPixelClassify(kSite, src, edgeMap, edgeStride, flagMap, flagStride, width, height);
    if (err != OxaResult::Ok) return err;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdMNPixelClassify, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdMNPixelClassify)");
    // The lookup helper has already been given the file, line and condition to trace, so only the
    // failure is passed up.
    if (!pKernel) return OxaResult::Fail;
    // The 8-bit plane is viewed as one 32-bit channel, so a single texel read brings four
    // neighbouring pixels and matches the four pixels of a work item.
    OXA_CHECKED(L"pKernel->SetArgImageAs(0, src, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In)",
                pKernel->SetArgImageAs(0, src, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt(1, offsetX)", pKernel->SetArgInt(1, offsetX));
    OXA_CHECKED(L"pKernel->SetArgInt(2, offsetY)", pKernel->SetArgInt(2, offsetY));
    OXA_CHECKED(L"pKernel->SetArgBuffer(3, edgeMap, OxaInOut::Out)", pKernel->SetArgBuffer(3, edgeMap, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(4, flagMap, OxaInOut::Out)", pKernel->SetArgBuffer(4, flagMap, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt(5, absFlatThres)", pKernel->SetArgInt(5, absFlatThres));
    OXA_CHECKED(L"pKernel->SetArgInt(6, highDetailThres)", pKernel->SetArgInt(6, highDetailThres));
    OXA_CHECKED(L"pKernel->SetArgInt(7, midDetailThres)", pKernel->SetArgInt(7, midDetailThres));
    // The width in words, with a partly filled last word counted whole: 1918 pixels give 480.
    OXA_CHECKED(L"pKernel->SetArgInt(8, (width + 3) / 4)", pKernel->SetArgInt(8, (width + 3) / 4));
    // Pixels of the last word that lie past the picture: 1918 % 4 is 2, which leaves 2. The outer
    // remainder turns the 4 of a width that divides evenly into 0.
    OXA_CHECKED(L"pKernel->SetArgInt(9, (4 - width % 4) % 4)", pKernel->SetArgInt(9, (4 - width % 4) % 4));
    OXA_CHECKED(L"pKernel->SetArgInt(10, height)", pKernel->SetArgInt(10, height));
    OXA_CHECKED(L"pKernel->SetArgInt(11, -1)", pKernel->SetArgInt(11, -1));
    // The kernel addresses the map in words, so the stride is divided by four; the division is
    // exact only for strides that are multiples of 4.
    OXA_CHECKED(L"pKernel->SetArgInt(12, edgeStride / 4)", pKernel->SetArgInt(12, edgeStride / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(13, flagStride / 4)", pKernel->SetArgInt(13, flagStride / 4));
    const qor_size sizeLocal[3] = {64, 4, 1};
    // One group of 64 columns for every 62 words begun: 1920 pixels are 480 words, (480 + 61) / 62
    // is 8 groups, 512 items. The CPU twin reaches two pixels left and one right, at most one word
    // a side, which fits 62 + 1 + 1. The rows are rounded up because the global size must be a
    // multiple of the local size.
    const qor_size sizeGlobal[3] = {(Words(width) + 61) / 62 * 64, OxaRoundUp(static_cast<qor_size>(height), 4), 1};
    OXA_CHECKED(L"(err = pKernel->Execute(3, 0, sizeGlobal, sizeLocal)) == OxaResult::Ok",
                pKernel->Execute(3, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

MNBlockClassifyCL::MNBlockClassifyCL(OxaDevice* device, OxaExecutionUnitContext)
    : m_pDevice(device), m_KernelIdMNBlockClassify(OXA_KERNEL_ID(MNR_BlockClassify)) {}

// The clearing, the launch and its adding of counts belong together: without the clearing, the
// counts of an earlier launch would go into this frame's factor.
OxaResult MNBlockClassifyCL::BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                                           oxa_int32 edgeStride, oxa_int32 blockStride,
                                           const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo) {
    // The threshold pointer is among the checked arguments and is read only further down, after
    // the check has passed.
    const OxaResult err = MnrCheckBlockClassify(kSite, edgeMap, blockMap, width, height, edgeStride, blockStride,
                                          thresholds, strengthInfo);
    if (err != OxaResult::Ok) return err;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdMNBlockClassify, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdMNBlockClassify)");
    if (!pKernel) return OxaResult::Fail;
    // The launch adds its counts to cleared counters and its groups count
    // themselves in the reserved word; the queue keeps the clearing first.
    const oxa_uint32 zero = 0;
    // Sixteen bytes from offset 4 are the three block counters and the reserved word. The adaptive
    // strength before them and the history index and history after them must stay, since the
    // history carries over from earlier frames.
    OXA_CHECKED(L"pStrengthInfo->Fill(4, 16, &zero, 4)", strengthInfo->Fill(4, 16, &zero, 4));
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, edgeMap, OxaInOut::In)", pKernel->SetArgBuffer(0, edgeMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, blockMap, OxaInOut::Out)",
                pKernel->SetArgBuffer(1, blockMap, OxaInOut::Out));
    // The width in pixels, not in words: blocks are counted where complete.
    OXA_CHECKED(L"pKernel->SetArgInt(2, width)", pKernel->SetArgInt(2, width));
    OXA_CHECKED(L"pKernel->SetArgInt(3, height)", pKernel->SetArgInt(3, height));
    // Rounded up to words, whereas the pixel classification divides the stride plainly; the two
    // agree when the stride is a multiple of 4.
    OXA_CHECKED(L"pKernel->SetArgInt(4, (edgeStride + 3) / 4)", pKernel->SetArgInt(4, (edgeStride + 3) / 4));
    // Passed undivided, because this stride already counts floats.
    OXA_CHECKED(L"pKernel->SetArgInt(5, blockStride)", pKernel->SetArgInt(5, blockStride));
    // The flat threshold comes first here although the structure lists it second. Both are floats,
    // so a swap would compile and quietly reverse the two tests.
    OXA_CHECKED(L"pKernel->SetArgFloat(6, thresholds->flatThresh)", pKernel->SetArgFloat(6, thresholds->flatThresh));
    OXA_CHECKED(L"pKernel->SetArgFloat(7, thresholds->detailThresh)",
                pKernel->SetArgFloat(7, thresholds->detailThresh));
    OXA_CHECKED(L"pKernel->SetArgInt(8, thresholds->edgeCountThreshold)",
                pKernel->SetArgInt(8, thresholds->edgeCountThreshold));
    OXA_CHECKED(L"pKernel->SetArgInt(9, thresholds->textureCountThreshold)",
                pKernel->SetArgInt(9, thresholds->textureCountThreshold));
    OXA_CHECKED(L"pKernel->SetArgFloat(10, thresholds->mosquitoToTextureThreshold)",
                pKernel->SetArgFloat(10, thresholds->mosquitoToTextureThreshold));
    OXA_CHECKED(L"pKernel->SetArgFloat(11, thresholds->mosquitoToTextureDev)",
                pKernel->SetArgFloat(11, thresholds->mosquitoToTextureDev));
    OXA_CHECKED(L"pKernel->SetArgFloat(12, thresholds->edgedBlocksCountThreshold)",
                pKernel->SetArgFloat(12, thresholds->edgedBlocksCountThreshold));
    OXA_CHECKED(L"pKernel->SetArgFloat(13, thresholds->edgedBlocksCountDev)",
                pKernel->SetArgFloat(13, thresholds->edgedBlocksCountDev));
    // Bound for reading and writing: the launch adds to the counters and needs the history that
    // earlier frames left.
    OXA_CHECKED(L"pKernel->SetArgBuffer(14, strengthInfo, OxaInOut::InOut)",
                pKernel->SetArgBuffer(14, strengthInfo, OxaInOut::InOut));
    const oxa_uint32 paramDim = 3;
    const qor_size sizeLocal[3] = {64, 4, 1};
    // One item per 8 x 8 block, then rounded up to whole groups: 1920 x 1080 has 240 x 135 blocks
    // and launches 256 x 136 items.
    const qor_size sizeGlobal[3] = {OxaRoundUp(static_cast<qor_size>(MnrBlocks(width)), 64),
                                    OxaRoundUp(static_cast<qor_size>(MnrBlocks(height)), 4), 1};
    OXA_CHECKED(L"(err = pKernel->Execute(paramDim, 0, sizeGlobal, sizeLocal)) == OxaResult::Ok",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

MNSectorClassifyCL::MNSectorClassifyCL(OxaDevice* device, OxaExecutionUnitContext)
    : m_pDevice(device), m_KernelIdMNSectorClassify(OXA_KERNEL_ID(MNR_SectorClassify)) {}

// Same course as the pixel classification, but in cells: the flag map is read and the mosquito map
// written, both addressed in words of four cells.
OxaResult MNSectorClassifyCL::SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2,
                                             oxa_int32 shift, oxa_int32 flagStride, oxa_int32 mosqStride,
                                             oxa_int32 edgeness, oxa_int32 flat1, oxa_int32 flat2, oxa_int32 flat3) {
    const OxaResult err = MnrCheckSectorClassify(kSite, flagMap, mosqMap, w2, h2, flagStride, mosqStride);
    if (err != OxaResult::Ok) return err;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdMNSectorClassify, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdMNSectorClassify)");
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, flagMap, OxaInOut::In)", pKernel->SetArgBuffer(0, flagMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, mosqMap, OxaInOut::Out)", pKernel->SetArgBuffer(1, mosqMap, OxaInOut::Out));
    // Cells counted in words: 960 cells give 240. A last word that is only partly inside w2 is
    // processed whole, so the mosquito map's rows need room for it.
    OXA_CHECKED(L"pKernel->SetArgInt(2, (w2 + 3) / 4)", pKernel->SetArgInt(2, (w2 + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(3, h2)", pKernel->SetArgInt(3, h2));
    // Like the mosquito stride below, divided without rounding, so both should be multiples of 4.
    OXA_CHECKED(L"pKernel->SetArgInt(4, flagStride / 4)", pKernel->SetArgInt(4, flagStride / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(5, shift)", pKernel->SetArgInt(5, shift));
    OXA_CHECKED(L"pKernel->SetArgInt(6, mosqStride / 4)", pKernel->SetArgInt(6, mosqStride / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(7, edgeness)", pKernel->SetArgInt(7, edgeness));
    OXA_CHECKED(L"pKernel->SetArgInt(8, flat1)", pKernel->SetArgInt(8, flat1));
    OXA_CHECKED(L"pKernel->SetArgInt(9, flat2)", pKernel->SetArgInt(9, flat2));
    OXA_CHECKED(L"pKernel->SetArgInt(10, flat3)", pKernel->SetArgInt(10, flat3));
    const oxa_uint32 paramDim = 3;
    const qor_size sizeLocal[3] = {16, 16, 1};
    // Square groups of 16 x 16 words and rows. 960 x 540 cells are 240 words by 540 rows, and the
    // launch becomes 240 x 544.
    const qor_size sizeGlobal[3] = {OxaRoundUp(Words(w2), 16), OxaRoundUp(static_cast<qor_size>(h2), 16), 1};
    OXA_CHECKED(L"(err = pKernel->Execute(paramDim, 0, sizeGlobal, sizeLocal)) == OxaResult::Ok",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

MNMaximumCL::MNMaximumCL(OxaDevice* device, OxaExecutionUnitContext)
    : m_pDevice(device), m_KernelIdMNMaximum(OXA_KERNEL_ID(MNR_Maximum)) {}

// Reads the maps and the strength of this frame, so it must be queued after both the block and the
// sector classification. When it is done the block counts are gone, while the strength and the
// history remain.
OxaResult MNMaximumCL::Maximum(OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap, oxa_int32 width,
                               oxa_int32 height, oxa_int32 edgeStride, oxa_int32 mosqStride, oxa_int32 gainStride,
                               oxa_int32 highDetailThres, OxaBuffer* blockMap, oxa_int32 blockStride,
                               OxaBuffer* strengthInfo) {
    const OxaResult err = MnrCheckMaximum(kSite, edgeMap, mosqMap, gainMap, width, height, edgeStride, mosqStride,
                                          gainStride, blockMap, blockStride, strengthInfo);
    if (err != OxaResult::Ok) return err;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdMNMaximum, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdMNMaximum)");
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, edgeMap, OxaInOut::In)", pKernel->SetArgBuffer(0, edgeMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, mosqMap, OxaInOut::In)", pKernel->SetArgBuffer(1, mosqMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(2, gainMap, OxaInOut::Out)", pKernel->SetArgBuffer(2, gainMap, OxaInOut::Out));
    // The gain map is written in whole words, so for a width of 1918 its rows hold 1920 entries.
    OXA_CHECKED(L"pKernel->SetArgInt(3, (width + 3) / 4)", pKernel->SetArgInt(3, (width + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(4, height)", pKernel->SetArgInt(4, height));
    // The three strides are rounded up to words here, in the same manner as in the block
    // classification that shares the edge map.
    OXA_CHECKED(L"pKernel->SetArgInt(5, (edgeStride + 3) / 4)", pKernel->SetArgInt(5, (edgeStride + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(6, (mosqStride + 3) / 4)", pKernel->SetArgInt(6, (mosqStride + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(7, (gainStride + 3) / 4)", pKernel->SetArgInt(7, (gainStride + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(8, highDetailThres)", pKernel->SetArgInt(8, highDetailThres));
    OXA_CHECKED(L"pKernel->SetArgBuffer(9, blockMap, OxaInOut::In)", pKernel->SetArgBuffer(9, blockMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt(10, blockStride)", pKernel->SetArgInt(10, blockStride));
    // Bound as input although the record changes in this method: the launch only reads it, and the
    // counters are cleared by the separate fill at the end.
    OXA_CHECKED(L"pKernel->SetArgBuffer(11, strengthInfo, OxaInOut::In)",
                pKernel->SetArgBuffer(11, strengthInfo, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt(12, 0)", pKernel->SetArgInt(12, 0));
    // The mosquito map holds width / 2 cells a row: the last pixel of an odd width uses the last one.
    OXA_CHECKED(L"pKernel->SetArgInt(13, width / 2 - 1)", pKernel->SetArgInt(13, width / 2 - 1));
    const oxa_uint32 paramDim = 3;
    const qor_size sizeLocal[3] = {64, 4, 1};
    // Here a group advances by 60 words, not 62: 480 words give 8 groups, 481 give 9. The CPU twin
    // searches seven pixels to each side, which is at most two words a side, and 60 + 2 + 2 fills
    // the 64 columns.
    const qor_size sizeGlobal[3] = {(Words(width) + 59) / 60 * 64, OxaRoundUp(static_cast<qor_size>(height), 4), 1};
    OXA_CHECKED(L"(err = pKernel->Execute(paramDim, 0, sizeGlobal, sizeLocal)) == OxaResult::Ok",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    // The next frame's block classification counts from zero; the queue keeps this after the launch.
    const oxa_uint32 zero = 0;
    OXA_CHECKED(L"pStrengthInfo->Fill(4, 16, &zero, 4)", strengthInfo->Fill(4, 16, &zero, 4));
    return OxaResult::Ok;
}

// Both kernel IDs are constants named in the two pass methods, so only the device is stored.
MNRemoveCL::MNRemoveCL(OxaDevice* device, OxaExecutionUnitContext) : m_pDevice(device) {}

// Differs from SeparateRemove in the kernel ID alone; the two kernels must therefore keep the same
// argument list.
OxaResult MNRemoveCL::BilateralRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                      OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                      oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                      oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) {
    return Launch(OXA_KERNEL_ID(MNR_Remove), input, gainMap, mapOffset, lut, output, outputOffset, width, height,
                  gainStride, outputPitch, gain, lutOffset, drawGain, offsetX, offsetY);
}

OxaResult MNRemoveCL::SeparateRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                     OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                     oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                     oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) {
    return Launch(OXA_KERNEL_ID(MNR_SeparateFilter), input, gainMap, mapOffset, lut, output, outputOffset, width,
                  height, gainStride, outputPitch, gain, lutOffset, drawGain, offsetX, offsetY);
}

// Binds the sixteen arguments common to both passes. outputOffset goes to the check and no
// further: the position in the output comes from offsetX and offsetY.
OxaResult MNRemoveCL::Launch(oxa_uint64 kernelId, OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset,
                             OxaBuffer* lut, OxaImage* output, oxa_int32 outputOffset, oxa_int32 width,
                             oxa_int32 height, oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                             oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) {
    const OxaResult err = MnrCheckRemove(kSite, input, gainMap, mapOffset, lut, output, outputOffset, width, height,
                                         gainStride, outputPitch, lutOffset, offsetX, offsetY);
    if (err != OxaResult::Ok) return err;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelId, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( kernelId)");
    if (!pKernel) return OxaResult::Fail;
    // Four pixels a texel, as in the pixel classification.
    OXA_CHECKED(L"pKernel->SetArgImageAs(0, input, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In)",
                pKernel->SetArgImageAs(0, input, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, gainMap, OxaInOut::In)", pKernel->SetArgBuffer(1, gainMap, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt(2, mapOffset)", pKernel->SetArgInt(2, mapOffset));
    OXA_CHECKED(L"pKernel->SetArgBuffer(3, lut, OxaInOut::In)", pKernel->SetArgBuffer(3, lut, OxaInOut::In));
    // The output is bound as a buffer, not as an image, so the kernel has to compute its addresses
    // itself and needs the start word and the pitch given below.
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(4, output, OxaInOut::Out)",
                pKernel->SetArgImageAsBuffer(4, output, OxaInOut::Out));
    // First output word of the region. With offsetX 8, offsetY 2 and a pitch of 1920 it is (8 + 3
    // + 3840) / 4 = 962, two words into the third row; with both offsets 0 the added 3 vanishes in
    // the division.
    OXA_CHECKED(L"pKernel->SetArgInt(5, (offsetX + 3 + outputPitch * offsetY) / 4)",
                pKernel->SetArgInt(5, (offsetX + 3 + outputPitch * offsetY) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(6, (width + 3) / 4)", pKernel->SetArgInt(6, (width + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(7, height)", pKernel->SetArgInt(7, height));
    // The input pitch is asked of the image itself, while the output pitch is the caller's
    // argument.
    OXA_CHECKED(L"pKernel->SetArgInt(8, input->GetPitch() / 4)", pKernel->SetArgInt(8, input->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(9, gainStride / 4)", pKernel->SetArgInt(9, gainStride / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(10, outputPitch / 4)", pKernel->SetArgInt(10, outputPitch / 4));
    OXA_CHECKED(L"pKernel->SetArgFloat(11, gain)", pKernel->SetArgFloat(11, gain));
    OXA_CHECKED(L"pKernel->SetArgInt(12, lutOffset)", pKernel->SetArgInt(12, lutOffset));
    // OpenCL does not allow a bool as a kernel argument, so the flag travels as 0 or 1.
    OXA_CHECKED(L"pKernel->SetArgInt(13, oxa_int32{drawGain ? 1 : 0})",
                pKernel->SetArgInt(13, oxa_int32{drawGain ? 1 : 0}));
    // The horizontal offset once more, this time in words and rounded up, with the row offset kept
    // apart in the next argument.
    OXA_CHECKED(L"pKernel->SetArgInt(14, (offsetX + 3) / 4)", pKernel->SetArgInt(14, (offsetX + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(15, offsetY)", pKernel->SetArgInt(15, offsetY));
    const oxa_uint32 paramDim = 3;
    const qor_size sizeLocal[3] = {64, 4, 1};
    // Sized like the pixel classification: the filters reach two pixels to each side, so one spare
    // word a side is enough and a group advances by 62.
    const qor_size sizeGlobal[3] = {(Words(width) + 61) / 62 * 64, OxaRoundUp(static_cast<qor_size>(height), 4), 1};
    OXA_CHECKED(L"(err = pKernel->Execute(paramDim, 0, sizeGlobal, sizeLocal)) == OxaResult::Ok",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

}  // namespace oxa
