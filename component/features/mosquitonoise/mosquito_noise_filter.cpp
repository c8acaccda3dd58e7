/*
 * Reduces mosquito noise in the luma plane of a frame; chroma is not touched by the processing
 * here. Process sizes the working maps, derives settings and a lookup table from the strength,
 * then runs classification units whose maps feed a gain map, and lastly one or two removal passes
 * guided by that gain map and the table. The maps, the strength record and the table are members
 * reused from frame to frame, so the order of the steps matters: each unit takes buffers that an
 * earlier one was given to fill. Reset drops the buffers, and the next frame builds them again.
 */
#include "features/mosquitonoise/mosquito_noise_filter.h"

#include <algorithm>
#include <cstring>

#include "features/mosquitonoise/mosquito_noise_checks.h"
#include "features/mosquitonoise/mosquito_noise_strength.h"
#include "features/shared/nv12_meta.h"
#include "features/shared/source_apart.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"MosquitoNoiseFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/mosquitonoiseremovalfilter";

// The luma shapes, a null meta giving InvalidPointer.
constexpr Nv12Input kLumaInput{kNv12LumaInput.type, kNv12LumaInput.planes, OxaResult::InvalidPointer};
constexpr Nv12Output kLumaOutput{kNv12LumaOutput.heightScale, kNv12LumaOutput.planes,
                                 kNv12LumaOutput.inPlace,     kNv12LumaOutput.attachable,
                                 OxaResult::InvalidPointer,   kNv12NullMetas};

// The entry with -1 and a null name ends the list, since the property takes only a pointer to it
// and no length. The values 0 to 2 match the range declared for the property.
const OxaEnumEntry kSynthDetectionModes[] = {{0, L"Off"}, {1, L"Smooth"}, {2, L"Strong"}, {-1, nullptr}};

// Passes the pointer through unchanged, so the caller still has to test it. This lets Process look
// up several units, trace each one that is absent, and return once.
template <class T>
T* UnitOrTrace(T* unit, const wchar_t* expression) {
    if (!unit) OxaTraceNull(kFile, __LINE__, kFacility, expression);
    return unit;
}

// The fold expression calls Release on each argument from left to right. The arguments are taken
// by reference so that the members themselves are emptied.
template <class... Objects>
void ReleaseAll(Objects&... objects) {
    (objects.Release(), ...);
}

// Rounds a non-negative value up to a multiple of 16: 1920 stays 1920 and 1921 becomes 1936.
oxa_int32 RoundUp16(oxa_int32 v) { return (v + 15) / 16 * 16; }

using RemovePass = OxaResult (MNRemove::*)(OxaImage*, OxaBuffer*, oxa_int32, OxaBuffer*, OxaImage*, oxa_int32,
                                           oxa_int32, oxa_int32, oxa_int32, oxa_int32, oxa_float, oxa_int32, bool,
                                           oxa_int32, oxa_int32);

}  // namespace

// The frame size is not known yet, so the settings are derived for 1920 x 1080 to have defined
// values; Process derives them again with the real size before using them.
MosquitoNoiseFilter::MosquitoNoiseFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {
    m_settings.removeFilterType = MnrBilateralTwice;
    MnrDeriveSettings(static_cast<oxa_float>(m_strength) / 100.0f, 1920, 1080, &m_settings);
    // All bits set is a NaN pattern in each float, which an ordinary table does not match byte for
    // byte. The first UpdateLut therefore sends its table.
    std::memset(m_lutUploaded, 0xFF, sizeof(m_lutUploaded));
}

OxaResult MosquitoNoiseFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kLumaInput, kFile, kFacility);
}

OxaResult MosquitoNoiseFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    return NegotiateNv12Output(pInMeta, pOutMeta, kLumaOutput, kFile, kFacility);
}

// Returns the filter to the state in which InitResource allocates everything. The uploaded-table
// marker must be spoiled together with releasing m_pLut: otherwise UpdateLut could find an
// unchanged table and leave the new buffer unfilled. The property values already read, and the
// note that they were read, are kept.
OxaResult MosquitoNoiseFilter::Reset() {
    m_initialized = false;
    m_allocatedPitch = 0;
    m_allocatedSlicePitch = 0;
    m_allocatedWidth = 0;
    m_allocatedHeight = 0;
    std::fill(m_lut, m_lut + MNR_REMOVAL_LUT_SIZE, 0.0f);
    std::memset(m_lutUploaded, 0xFF, sizeof(m_lutUploaded));
    ReleaseAll(m_pEdgeMap, m_pFlagMap, m_pGainMap, m_pMosqMap, m_pBlockMap, m_pTextureClassified, m_pLut, m_pInterm);
    return OxaResult::Ok;
}

// Declares the three user properties and registers the processing units. The strength is a
// percentage: the default 68 reaches the settings as 0.68.
OxaResult MosquitoNoiseFilter::DeclareProperties() {
    const OxaPropertyInfo properties[] = {
        {PropertyMosquitoNoiseReductionStrength, L"Filtration strength", OxaVariantType::Int32,
         OxaVariant(oxa_int32{68}), OxaVariant(oxa_int32{-1}), OxaVariant(oxa_int32{100}), 1, nullptr},
        {PropertyAdaptiveFiltration, L"Adaptive filtration strength", OxaVariantType::Bool, OxaVariant(true),
         OxaVariant(false), OxaVariant(true), 1, nullptr},
        {PropertySynthDetection, L"Synthethic detection", OxaVariantType::Int32, OxaVariant(oxa_int32{0}),
         OxaVariant(oxa_int32{0}), OxaVariant(oxa_int32{2}), 1, kSynthDetectionModes}};
    for (const OxaPropertyInfo& info : properties) AddPropertyInfo(&info);
    // Each of the five unit interfaces is registered under one name for both CL and CPU, so the
    // processing code asks for the interface and does not mention an implementation. A new unit
    // needs both registrations to be available on both.
    RegisterExecutionUnit(MNPixelClassify::UnitName(), L"CL", &OxaCreateExecutionUnit<MNPixelClassifyCL>);
    RegisterExecutionUnit(MNBlockClassify::UnitName(), L"CL", &OxaCreateExecutionUnit<MNBlockClassifyCL>);
    RegisterExecutionUnit(MNSectorClassify::UnitName(), L"CL", &OxaCreateExecutionUnit<MNSectorClassifyCL>);
    RegisterExecutionUnit(MNMaximum::UnitName(), L"CL", &OxaCreateExecutionUnit<MNMaximumCL>);
    RegisterExecutionUnit(MNRemove::UnitName(), L"CL", &OxaCreateExecutionUnit<MNRemoveCL>);
    RegisterExecutionUnit(MNPixelClassify::UnitName(), L"CPU", &OxaCreateExecutionUnit<MNPixelClassifyCPU>);
    RegisterExecutionUnit(MNBlockClassify::UnitName(), L"CPU", &OxaCreateExecutionUnit<MNBlockClassifyCPU>);
    RegisterExecutionUnit(MNSectorClassify::UnitName(), L"CPU", &OxaCreateExecutionUnit<MNSectorClassifyCPU>);
    RegisterExecutionUnit(MNMaximum::UnitName(), L"CPU", &OxaCreateExecutionUnit<MNMaximumCPU>);
    RegisterExecutionUnit(MNRemove::UnitName(), L"CPU", &OxaCreateExecutionUnit<MNRemoveCPU>);
    return OxaResult::Ok;
}

// Keeps two groups of resources. The table and the strength record do not depend on the frame and
// are made once until Reset; the maps and the intermediate image are remade when the pitch, slice
// pitch, width or height of the source changes. Call it before UpdateLut, which writes into
// m_pLut.
OxaResult MosquitoNoiseFilter::InitResource(OxaFrame* pSrcFrame, OxaDevice* pDevice) {
    if (!m_initialized) {
        // An earlier attempt that stopped halfway may have left a buffer here, so it is released
        // before the pointer is filled again.
        m_pLut.Release();
        OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(oxa_float)*MNR_REMOVAL_LUT_SIZE, &m_pLut)",
                    pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(oxa_float) * MNR_REMOVAL_LUT_SIZE, &m_pLut));
        m_pTextureClassified.Release();
        OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(MnrStrengthInfo), &m_pTextureClassified)",
                    pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(MnrStrengthInfo), &m_pTextureClassified));
        // The record starts from known values. The source of this non-blocking copy is a member,
        // so it is still alive if the transfer happens after this method returns.
        OXA_CHECKED(L"m_pTextureClassified->CopyFromHost(OxaSync::NonBlocking, sizeof(MnrStrengthInfo), "
                    L"&m_initialStrengthInfo)",
                    m_pTextureClassified->CopyFromHost(OxaSync::NonBlocking, sizeof(m_initialStrengthInfo),
                                                       &m_initialStrengthInfo));
        // Set only after both buffers and the initial record are in place, so that an incomplete
        // setup is started over by the next frame.
        m_initialized = true;
    }
    OxaImage* planeY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    const oxa_int32 width = pSrcFrame->GetWidth();
    const oxa_int32 height = pSrcFrame->GetHeight();
    // The comparison uses the pitch as the plane reports it, which is also what is stored at the
    // end. Storing the widened pitch instead would make a narrow-pitch source reallocate on every
    // frame.
    if (planeY->GetPitch() == m_allocatedPitch && planeY->GetSlicePitch() == m_allocatedSlicePitch &&
        width == m_allocatedWidth && height == m_allocatedHeight)
        return OxaResult::Ok;
    ReleaseAll(m_pEdgeMap, m_pFlagMap, m_pGainMap, m_pMosqMap, m_pBlockMap, m_pInterm);
    // The remembered sizes are cleared before the first allocation. If one of them fails, the next
    // call cannot take the early return above with maps missing.
    m_allocatedPitch = m_allocatedSlicePitch = 0;
    m_allocatedWidth = m_allocatedHeight = 0;
    // The strides hold the rows the units write even when the pitch is smaller.
    const oxa_int32 pitch = std::max(planeY->GetPitch(), MnrEdgeRowBytes(width));
    // Rounding to 16 also satisfies the multiple of 4 that the argument checks demand. A pitch of
    // 1928 gives a full stride of 1936 and a half stride of 976, from 964. The block stride counts
    // blocks of 8 pixels, not bytes: a width of 1926 gives 241.
    m_strideMap = RoundUp16(pitch);
    m_strideSmallMap = RoundUp16(pitch / 2);
    m_strideBlockMap = MnrBlocks(width);
    // The half-resolution maps hold (height + 1) / 2 rows: the flag map is written for odd heights too.
    const qor_size smallMap = static_cast<qor_size>(m_strideSmallMap) * static_cast<qor_size>(MnrCellRows(height));
    // Sizes are widened to qor_size before the multiplication, so it is not carried out in 32-bit
    // int.
    const qor_size fullMap = static_cast<qor_size>(m_strideMap) * static_cast<qor_size>(height);
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, m_strideMap * height, &m_pGainMap)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, fullMap, &m_pGainMap));
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, m_strideMap * height, &m_pEdgeMap)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, fullMap, &m_pEdgeMap));
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, m_strideSmallMap * ((height + 1) / 2), &m_pFlagMap)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, smallMap, &m_pFlagMap));
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, m_strideSmallMap * ((height + 1) / 2), &m_pMosqMap)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, smallMap, &m_pMosqMap));
    // This reserves a row of blocks per pixel row, more than the one per eight that
    // MnrCheckBlockClassify asks for. At 1920 x 1080 it is 240 x 1080 x 4 = 1036800 bytes, against
    // 129600 needed.
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, m_strideBlockMap * height * sizeof(float), &m_pBlockMap)",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite,
                                     static_cast<qor_size>(m_strideBlockMap) * static_cast<qor_size>(height) *
                                         sizeof(float),
                                     &m_pBlockMap));
    // Becomes the input of the second removal pass. It is allocated at exactly the frame width
    // because MnrCheckRemove refuses an input plane that is wider.
    OXA_CHECKED(L"pDevice->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, "
                L"OxaMemoryFlags::ReadWrite, width, height, &m_pInterm)",
                pDevice->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                    OxaMemoryFlags::ReadWrite, width, height, &m_pInterm));
    m_allocatedPitch = planeY->GetPitch();
    m_allocatedSlicePitch = planeY->GetSlicePitch();
    m_allocatedWidth = width;
    m_allocatedHeight = height;
    return OxaResult::Ok;
}

// Rebuilds the table for each frame but sends it only when its bytes differ from those last sent,
// so a steady strength and size cost no transfer.
OxaResult MosquitoNoiseFilter::UpdateLut(const MnrSettings* settings) {
    MnrFillLut(*settings, m_lut);
    if (std::memcmp(m_lut, m_lutUploaded, sizeof(m_lut)) == 0) return OxaResult::Ok;
    // The copy is taken before sending, and the transfer reads from it. m_lut can then be refilled
    // by the next frame without altering the data handed to the non-blocking copy.
    std::memcpy(m_lutUploaded, m_lut, sizeof(m_lut));
    const OxaResult sent = m_pLut->CopyFromHost(OxaSync::NonBlocking, sizeof(m_lutUploaded), m_lutUploaded);
    // The device keeps its older LUT: the next frame sends this one again.
    if (sent != OxaResult::Ok) std::memset(m_lutUploaded, 0xFF, sizeof(m_lutUploaded));
    return sent;
}

// A property that cannot be read leaves its member at the previous value, so the result is Ok in
// every case. The flag is set at once, which limits the early read in Process to the first frame
// that gets that far.
OxaResult MosquitoNoiseFilter::ReadParams() {
    m_paramsRead = true;
    oxa_int32 synthDetection = 0;
    if (GetProperty(PropertySynthDetection, &synthDetection) == OxaResult::Ok) m_synthDetection = synthDetection;
    oxa_int32 strength = 0;
    if (GetProperty(PropertyMosquitoNoiseReductionStrength, &strength) == OxaResult::Ok) m_strength = strength;
    bool adaptive = true;
    if (GetProperty(PropertyAdaptiveFiltration, &adaptive) == OxaResult::Ok) m_adaptiveFiltration = adaptive;
    return OxaResult::Ok;
}

// Edits the strength record on the host, so it has to run after BlockClassify has been given the
// record and before Maximum takes it. The synthetic share stays 0 when detection is off and also
// on the analyzer's first run, which has no earlier histogram to judge.
OxaResult MosquitoNoiseFilter::AdjustStrength(OxaFrame* pSrcFrame, OxaResult& analyzerResult) {
    OxaLockedMemory<OxaBuffer> record;
    OXA_CHECKED(L"m_pTextureClassified->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pStrengthInfo) )",
                record.Lock(m_pTextureClassified.Get(), OxaLock::ReadWrite));
    oxa_float r = 0.0f;
    // The analyzer's result goes out through its own parameter instead of ending this method, so a
    // failed analysis still lets the record be adjusted with r and the frame be filtered.
    if (m_synthDetection != 0) analyzerResult = m_synthAnalyzer.Analyze(pSrcFrame, GetDevice(), &r);
    MnrAdjustStrength(record.As<MnrStrengthInfo>(), m_adaptiveFiltration, m_synthDetection, r);
    // Unlocked explicitly rather than left to the destructor, so that a failure is noticed before
    // Maximum uses the record.
    OXA_CHECKED(L"m_pTextureClassified->Unlock()", record.Unlock());
    return OxaResult::Ok;
}

// Runs one or two passes from source to destination. Both use the same gain map but different
// parts of the table, chosen by the pass offset.
OxaResult MosquitoNoiseFilter::RemovalPasses(OxaImage* source, OxaImage* destination, oxa_int32 width,
                                             oxa_int32 height) {
    auto* remove = UnitOrTrace(ExecutionUnit<MNRemove>(), L"ExecutionUnit<MNRemove>()");
    if (!remove) return OxaResult::Fail;
    const oxa_int32 type = m_settings.removeFilterType;
    // Two tests cover three cases: MnrBilateralTwice gives bilateral in both passes,
    // MnrSeparateTwice gives separate in both, and any other type gives bilateral first and
    // separate second.
    const RemovePass pPass0 = type == MnrSeparateTwice ? &MNRemove::SeparateRemove : &MNRemove::BilateralRemove;
    const RemovePass pPass1 = type == MnrBilateralTwice ? &MNRemove::BilateralRemove : &MNRemove::SeparateRemove;
    // The percentage is added on top of 1, so a gainPercent of 50 gives a gain of 1.5.
    oxa_float gain = static_cast<oxa_float>(m_settings.gainPercent) / 100.0f + 1.0f;
    // In place, the first pass reads a copy: its 5 x 5 reads never see its own writes.
    OxaInterfacePtr<OxaImage> input;
    OXA_CHECKED(L"SourceApartFrom( pSrcFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneY), "
                L"input )",
                SourceApartFrom(source, destination, input));
    // The gain is drawn only by the last pass that runs. When a second one follows, this pass gets
    // false, so that the drawing is not fed into the second pass as picture content.
    OXA_CHECKED(L"(ExecutionUnit<MNRemove>()->*pPass0)( pSrcFrame->GetPlane(OxaPlaneId::PlaneY), m_pGainMap.Get(), 0, "
                L"m_pLut.Get(), pDstFrame->GetPlane(OxaPlaneId::PlaneY), 0, width, height, m_strideMap, "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY)->GetPitch(), gain, MNR_LUT_FIRST_PASS_OFFSET, "
                L"(m_settings.filterOrder > 0 ? false : m_isDrawGain), 0, 0 )",
                (remove->*pPass0)(input.Get(), m_pGainMap.Get(), 0, m_pLut.Get(), destination, 0, width, height,
                                  m_strideMap, destination->GetPitch(), gain, MNR_LUT_FIRST_PASS_OFFSET,
                                  m_settings.filterOrder > 0 ? false : m_isDrawGain, 0, 0));
    if (m_settings.filterOrder <= 0) return OxaResult::Ok;
    // Only the pair of bilateral passes halves the gain for the second one: 1.5 becomes 0.75. In
    // the other combinations both passes use the full gain.
    if (type == MnrBilateralTwice) gain *= 0.5f;
    // The second pass also writes to the destination, and MnrCheckRemove refuses one image as both
    // input and output. The first result is therefore copied to m_pInterm and read from there.
    OXA_CHECKED(L"pDstFrame->GetPlane(OxaPlaneId::PlaneY)->Copy(m_pInterm.Get())", destination->Copy(m_pInterm.Get()));
    OXA_CHECKED(L"(ExecutionUnit<MNRemove>()->*pPass1)( m_pInterm.Get(), m_pGainMap.Get(), 0, m_pLut.Get(), "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY), 0, width, height, m_strideMap, "
                L"pDstFrame->GetPlane(OxaPlaneId::PlaneY)->GetPitch(), gain, MNR_LUT_SECOND_PASS_OFFSET, "
                L"m_isDrawGain, 0, 0 )",
                (remove->*pPass1)(m_pInterm.Get(), m_pGainMap.Get(), 0, m_pLut.Get(), destination, 0, width, height,
                                  m_strideMap, destination->GetPitch(), gain, MNR_LUT_SECOND_PASS_OFFSET,
                                  m_isDrawGain, 0, 0));
    return OxaResult::Ok;
}

// Filters one frame. A missing frame gives InvalidArgument and a missing luma plane
// InvalidPointer, both before any resource is touched. The property storage argument is unused;
// values are read through GetProperty.
OxaResult MosquitoNoiseFilter::Process(OxaPropertyStorage*, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame != 0 && pDstFrame != 0");
        return OxaResult::InvalidArgument;
    }
    OxaImage* srcY = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* dstY = pDstFrame->GetPlane(OxaPlaneId::PlaneY);
    if (!srcY || !dstY) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pSrcFrame and pDstFrame hold PlaneY");
        return OxaResult::InvalidPointer;
    }
    const oxa_int32 width = pSrcFrame->GetWidth();
    const oxa_int32 height = pSrcFrame->GetHeight();
    OXA_CHECKED(L"InitResource( pSrcFrame, GetDevice() )", InitResource(pSrcFrame, GetDevice()));
    // A strength set before the first frame shapes that frame; a later change
    // takes effect from the frame after the one that reads it.
    if (!m_paramsRead) ReadParams();
    // Derived for each frame, since both the strength and the frame size may have changed since
    // the last one. This must come before UpdateLut, which builds the table from these settings.
    MnrDeriveSettings(static_cast<oxa_float>(m_strength) / 100.0f, width, height, &m_settings);
    OXA_CHECKED(L"UpdateLut(&m_settings)", UpdateLut(&m_settings));
    ReadParams();

    // All four units are looked up before the test, so each absent one leaves its own trace and no
    // unit is started unless all four exist. The removal unit is looked up later, in
    // RemovalPasses.
    auto* pixel = UnitOrTrace(ExecutionUnit<MNPixelClassify>(), L"ExecutionUnit<MNPixelClassify>()");
    auto* block = UnitOrTrace(ExecutionUnit<MNBlockClassify>(), L"ExecutionUnit<MNBlockClassify>()");
    auto* sector = UnitOrTrace(ExecutionUnit<MNSectorClassify>(), L"ExecutionUnit<MNSectorClassify>()");
    auto* maximum = UnitOrTrace(ExecutionUnit<MNMaximum>(), L"ExecutionUnit<MNMaximum>()");
    if (!pixel || !block || !sector || !maximum) return OxaResult::Fail;
    // Takes the source luma together with the edge map and the flag map. These are the inputs of
    // the block and sector steps that follow, so this step runs first.
    OXA_CHECKED(L"ExecutionUnit<MNPixelClassify>()->PixelClassify( pSrcFrame->GetPlane(OxaPlaneId::PlaneY), 0, 0, "
                L"m_pEdgeMap.Get(), m_strideMap, m_pFlagMap.Get(), m_strideSmallMap, m_settings.absFlatThres, "
                L"m_settings.highDetailThres, m_settings.midDetailThres, width, height )",
                pixel->PixelClassify(srcY, 0, 0, m_pEdgeMap.Get(), m_strideMap, m_pFlagMap.Get(), m_strideSmallMap,
                                     m_settings.absFlatThres, m_settings.highDetailThres, m_settings.midDetailThres,
                                     width, height));
    // Takes the edge map to the block map and the strength record. The block stride is passed in
    // blocks, unlike the byte strides of the other maps.
    OXA_CHECKED(L"ExecutionUnit<MNBlockClassify>()->BlockClassify( m_pEdgeMap.Get(), m_pBlockMap.Get(), width, "
                L"height, m_strideMap, m_strideBlockMap, &m_settings.classifyThresholds, m_pTextureClassified.Get() )",
                block->BlockClassify(m_pEdgeMap.Get(), m_pBlockMap.Get(), width, height, m_strideMap,
                                     m_strideBlockMap, &m_settings.classifyThresholds, m_pTextureClassified.Get()));
    // Works at half resolution with the halves rounded down, so a 1919 x 1079 frame is handled as
    // 959 x 539 cells. The flag and mosquito maps have the same layout and share one stride.
    OXA_CHECKED(L"ExecutionUnit<MNSectorClassify>()->SectorClassify( m_pFlagMap.Get(), m_pMosqMap.Get(), width/2, "
                L"height/2, 0, m_strideSmallMap, m_strideSmallMap, m_settings.sectorEdgenessThres, "
                L"m_settings.sectorFirstFlatnessThres, m_settings.sectorSecondFlatnessThres, "
                L"m_settings.sectorThirdFlatnessThres )",
                sector->SectorClassify(m_pFlagMap.Get(), m_pMosqMap.Get(), width / 2, height / 2, 0, m_strideSmallMap,
                                       m_strideSmallMap, m_settings.sectorEdgenessThres,
                                       m_settings.sectorFirstFlatnessThres, m_settings.sectorSecondFlatnessThres,
                                       m_settings.sectorThirdFlatnessThres));
    OxaResult analyzerResult = OxaResult::Ok;
    // With detection off and adaptive filtration on, the record goes from BlockClassify to Maximum
    // unchanged, and the host does not have to lock it.
    if (m_synthDetection != 0 || !m_adaptiveFiltration)
        OXA_CHECKED(L"AdjustStrength( pSrcFrame, analyzerResult )", AdjustStrength(pSrcFrame, analyzerResult));
    // Brings the edge, mosquito and block maps and the record together into the gain map that the
    // removal passes read. The full-size stride is passed twice because the edge and gain maps
    // share it, and highDetailThres is the same threshold the pixel step received.
    OXA_CHECKED(L"ExecutionUnit<MNMaximum>()->Maximum( m_pEdgeMap.Get(), m_pMosqMap.Get(), m_pGainMap.Get(), width, "
                L"height, m_strideMap, m_strideSmallMap, m_strideMap, m_settings.highDetailThres, m_pBlockMap.Get(), "
                L"m_strideBlockMap, m_pTextureClassified.Get() )",
                maximum->Maximum(m_pEdgeMap.Get(), m_pMosqMap.Get(), m_pGainMap.Get(), width, height, m_strideMap,
                                 m_strideSmallMap, m_strideMap, m_settings.highDetailThres, m_pBlockMap.Get(),
                                 m_strideBlockMap, m_pTextureClassified.Get()));
    OXA_CHECKED(L"RemovalPasses( pSrcFrame->GetPlane(OxaPlaneId::PlaneY), pDstFrame->GetPlane(OxaPlaneId::PlaneY), "
                L"width, height )",
                RemovalPasses(srcY, dstY, width, height));
    // Reached after the picture has been filtered: an analyzer failure is still reported to the
    // caller, but it does not keep the frame from being written.
    return analyzerResult;
}

}  // namespace oxa
