/*
 * Feeds arguments to a GPU kernel by chained calls and then launches it. Each setter uses m_index
 * as the argument's position, so the order of calls is the binding. Checked records a failure in
 * m_result, after which the remaining setters do nothing and Execute skips the launch. Callers
 * therefore check one result at the end of the chain.
 */
#include "features/framerateconversion/frc_kernel_args.h"

#include <string>

#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

// The extern declarations in the header give these const arrays external linkage; without them,
// const at namespace scope would keep them private to this source.
const wchar_t kFrcUnitsFacility[] = L"FRCVICompensatorKernelsGPU";
const wchar_t kFrcUnitsFile[] =
    L"impl/components/VideoProcessor/features/"
    L"framerateconversion/frccompensatorkernelgpu";

FrcKernelArgs& FrcKernelArgs::Checked(OxaResult result) {
    if (result != OxaResult::Ok) {
        const std::wstring call = L"pKernel->SetArg( " + std::to_wstring(m_index) + L", ... )";
        // Traced before the increment, so the message names the argument that failed.
        OxaTraceResult(m_file, __LINE__, m_facility, result, call.c_str());
        m_result = result;
    }
    ++m_index;
    return *this;
}

FrcKernelArgs& FrcKernelArgs::Image(OxaImage* image, OxaChannelOrder order, OxaChannelType type) {
    if (m_result != OxaResult::Ok) return *this;
    return Checked(m_kernel->SetArgImageAs(m_index, image, order, type, OxaInOut::InOut));
}

FrcKernelArgs& FrcKernelArgs::AsBuffer(OxaImage* image) {
    if (m_result != OxaResult::Ok) return *this;
    return Checked(m_kernel->SetArgImageAsBuffer(m_index, image, OxaInOut::InOut));
}

FrcKernelArgs& FrcKernelArgs::Buffer(OxaBuffer* buffer) {
    if (m_result != OxaResult::Ok) return *this;
    return Checked(m_kernel->SetArgBuffer(m_index, buffer, OxaInOut::InOut));
}

FrcKernelArgs& FrcKernelArgs::Int(oxa_int32 value) {
    if (m_result != OxaResult::Ok) return *this;
    return Checked(m_kernel->SetArgInt(m_index, value));
}

FrcKernelArgs& FrcKernelArgs::Float(oxa_float value) {
    if (m_result != OxaResult::Ok) return *this;
    return Checked(m_kernel->SetArgFloat(m_index, value));
}

OxaResult FrcKernelArgs::Execute(oxa_uint32 dims, const qor_size* global, const qor_size* local) {
    // A failed binding and a failed launch both end as Fail; the specific setter code is only in
    // the trace.
    if (m_result == OxaResult::Ok) m_result = m_kernel->Execute(dims, nullptr, global, local);
    if (m_result == OxaResult::Ok) return OxaResult::Ok;
    OxaTraceCondition(m_file, __LINE__, m_facility, L"OxaResult::Ok == err");
    return OxaResult::Fail;
}

OxaKernel* FrcUnitKernel(OxaDevice* device, oxa_uint64 id, const wchar_t* call) {
    return OxaGetKernelOrTrace(device, id, kFrcUnitsFile, __LINE__, kFrcUnitsFacility, call);
}

}  // namespace oxa
