// Binds a kernel's arguments in order and launches it; the first failing
// setter is traced with its index and ends the binding.
#pragma once

#include "oxa/buffer.h"
#include "oxa/device.h"
#include "oxa/image.h"
#include "oxa/kernel.h"

namespace oxa {

class FrcKernelArgs {
public:
    FrcKernelArgs(OxaKernel* kernel, const wchar_t* file, const wchar_t* facility)
        : m_kernel(kernel), m_file(file), m_facility(facility) {}

    FrcKernelArgs& Image(OxaImage* image, OxaChannelOrder order, OxaChannelType type);
    FrcKernelArgs& Words(OxaImage* image) { return Image(image, OxaChannelOrder::R, OxaChannelType::UnsignedInt32); }
    FrcKernelArgs& AsBuffer(OxaImage* image);
    FrcKernelArgs& Buffer(OxaBuffer* buffer);
    FrcKernelArgs& Int(oxa_int32 value);
    FrcKernelArgs& Float(oxa_float value);

    // Fail (1) after a failed setter or launch (traced "OxaResult::Ok == err").
    OxaResult Execute(oxa_uint32 dims, const qor_size* global, const qor_size* local);

private:
    FrcKernelArgs& Checked(OxaResult result);

    OxaKernel* m_kernel;
    const wchar_t* m_file;
    const wchar_t* m_facility;
    oxa_uint32 m_index = 0;
    OxaResult m_result = OxaResult::Ok;
};

// The unit's kernel of id; null, traced "pKernel = m_pDevice->GetKernel( ...
// )", when missing.
OxaKernel* FrcUnitKernel(OxaDevice* device, oxa_uint64 id, const wchar_t* call);

// The units' trace facility and source path.
extern const wchar_t kFrcUnitsFacility[];
extern const wchar_t kFrcUnitsFile[];

}  // namespace oxa
