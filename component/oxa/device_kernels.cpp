/*
 * Builds kernels, binds their arguments and runs them. GetKernel must have built a kernel's slot
 * before the other calls accept its id. The typed setters record the argument for the dump, if the
 * slot has a dumper, reduce it to raw bytes and hand these to SetKernelArgInternal, which skips
 * the framework call when the cached bytes are the same. ExecuteKernel then runs the kernel
 * between the writing of the dump's inputs and outputs. Slots and their argument caches last until
 * the device is terminated.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxa/device_impl.h"
#include "oxa/device_trace.h"
#include "oxa/dump/dump_arg_entry.h"
#include "oxa/kernel_registry.h"
#include "oxa/perf_scope.h"

namespace oxa {
namespace {

// Goes through uintptr_t so that a pointer of any width fits the 64-bit dump value; the dumper's
// PointerOf turns it back.
oxa_uint64 PointerBits(const void* p) { return static_cast<oxa_uint64>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// Uses the framework device unchecked, so it may run only after Init has obtained one.
void OxaDeviceImpl::PrepareAllKernels(OxaProgressCallback* callback) {
    const qor_size count = m_kernelTable.count;
    // All registered first, so the framework can build their programs side by side.
    std::vector<qor::qor_uint64> frameworkIds;
    // Rows whose id is 0 are left out of the batch.
    for (qor_size i = 0; i < count; ++i)
        if (const oxa_uint64 id = OxaKernelIdOf(*m_kernelTable.rows[i])) frameworkIds.push_back(GetQORKernelId(id));
    m_pQORDeviceCompute->PrepareKernels(frameworkIds.data(), frameworkIds.size());
    for (qor_size done = 0; done < count; ++done) {
        // The result is ignored on purpose of progress: a kernel that fails is traced by
        // GetKernel, and the loop goes on to the next row.
        GetKernel(OxaKernelIdOf(*m_kernelTable.rows[done]));
        // Multiplying before dividing keeps the steps: 3 rows report 33, 66 and 100. An empty
        // table never gets here, so count is not 0 in the division.
        if (callback) callback->ReportProgress(static_cast<oxa_uint32>((done + 1) * 100 / count));
    }
}

OxaKernel* OxaDeviceImpl::GetKernel(oxa_uint64 id) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::GetKernel));
    if (id >= KernelsRegistrySize) {
        std::wstring message;
        OxaFormatMessage(message, 1, L"id < KernelsRegistrySize", L"Kernel ID is out of range %d", static_cast<int>(id));
        OXA_DEVICE_ASSERT(message.c_str());
        return nullptr;
    }
    // Id 0 stands for no kernel and gives null without a trace, unlike an id that is out of range.
    if (id == 0) return nullptr;
    KernelSlot& slot = m_kernels[id];
    if (slot.kernel) return slot.kernel.get();
    const oxa_uint64 qorKernelID = GetQORKernelId(id);
    slot.m_pQORKernel.Reset();
    if (!m_pQORDeviceCompute || m_pQORDeviceCompute->GetKernel(qorKernelID, &slot.m_pQORKernel) != qor::QOR_OK) {
        // Leaves the slot unbuilt, so a later GetKernel for the same id tries again.
        slot.m_pQORKernel.Reset();
        OXA_DEVICE_ASSERT(L"m_pQORDeviceCompute->GetKernel( qorKernelID, &m_kernels[id].m_pQORKernel) == QOR_OK");
        return nullptr;
    }
    // make_unique zeroes the entries, so each starts with size 0, meaning nothing cached. The
    // table takes about 66 KB for each built kernel.
    slot.args = std::make_unique<ArgCacheEntry[]>(kArgCacheEntries);
    // Set after the argument cache, because a non-null kernel tells BuiltSlot that the rest of the
    // slot can be used.
    slot.kernel = std::make_unique<OxaKernelImpl>(id, this);
    // Create may return null, for instance for an overlong path; the kernel then works without a
    // dump.
    if (!m_dumpFolder.empty()) slot.dumper = OxaDumper::Create(m_dumpFolder, slot.m_pQORKernel->GetIdName());
    return slot.kernel.get();
}

// Looks up only and never builds. Id 0 fails here too, since GetKernel fills no slot for it.
KernelSlot* OxaDeviceImpl::BuiltSlot(oxa_uint64 id) {
    if (id < KernelsRegistrySize && m_kernels[id].kernel) return &m_kernels[id];
    OXA_DEVICE_ASSERT(L"m_kernels[id].pKernel != NULL");
    return nullptr;
}

void OxaDeviceImpl::RecordArg(KernelSlot& slot, oxa_uint32 type, oxa_uint64 value, bool input, bool output) {
    // Callers record before they send, so an argument answered from the cache still appears in the
    // dump. A buffer or image is kept as a bare pointer and must stay alive until ExecuteKernel
    // has written the outputs.
    if (slot.dumper) slot.dumper->Record(DumpArgEntry{type, value, 0, input, output});
}

OxaResult OxaDeviceImpl::SetKernelArgInternal(oxa_uint64 id, qor_size index, qor_size size, const void* data,
                                              bool reuse) {
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    // Indices and values beyond the cache are always sent.
    ArgCacheEntry* entry = index < kArgCacheEntries && size <= kArgCacheBytes ? &slot->args[index] : nullptr;
    // Only size and bytes are compared, not the type. Setting an argument to the integer 5 twice
    // sends it once; a following 6 is sent again. Size 0 never matches, so such a call always
    // reaches the framework and its data is not read here.
    if (reuse && entry && entry->size != 0 && entry->size == size && std::memcmp(entry->data, data, size) == 0) {
        PerformanceCounterScope reused(this, CounterId(DeviceCounter::SetKernelArgReuse));
        return OxaResult::Ok;
    }
    // The old bytes are forgotten before the call. If it fails, or if reuse is off, they may no
    // longer match what the kernel holds, and a later equal value would wrongly be skipped.
    if (entry) entry->size = 0;
    qor::QOR_RESULT result;
    {
        PerformanceCounterScope scope(this, CounterId(DeviceCounter::SetKernelArg));
        result = slot->m_pQORKernel->SetArg(static_cast<oxa_uint32>(index), size, data);
    }
    if (result != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"SetArg() - QOR operation failed");
        return OxaResult::Fail;
    }
    // Cached only once the framework took it, so a failed argument is sent again.
    if (reuse && entry && size != 0) {
        entry->size = size;
        std::memcpy(entry->data, data, size);
    }
    return OxaResult::Ok;
}

// Checks the kernel and the image and records the argument, but sends nothing; each caller then
// picks the native object to bind.
OxaResult OxaDeviceImpl::SetImageArg(oxa_uint64 id, OxaImage* image, const OxaInOut& inOut) {
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    if (!image) {
        OXA_DEVICE_ASSERT(L"pImage != NULL");
        return OxaResult::InvalidPointer;
    }
    RecordArg(*slot, kDumpImage, PointerBits(image), HasBits(inOut, OxaInOut::In), HasBits(inOut, OxaInOut::Out));
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetKernelArgImage(oxa_uint64 id, oxa_uint32 index, OxaImage* image, const OxaInOut& inOut) {
    const OxaResult checked = SetImageArg(id, image, inOut);
    if (checked != OxaResult::Ok) return checked;
    auto* pImageImpl = static_cast<OxaImageImpl*>(image);
    void* param = pImageImpl->GetNative()->pPlane->GetNative();
    // The bytes compared are the handle itself, not the pixels, so new contents under the same
    // handle need no new call. An attached image turns reuse off: it is sent each time and leaves
    // the cache entry empty.
    if (SetKernelArgInternal(id, index, sizeof(param), &param, !pImageImpl->IsAttached()) != OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(param), &param, "
                          L"!pImageImpl->IsAttached()) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetKernelArgImageAs(oxa_uint64 id, oxa_uint32 index, OxaImage* image,
                                             const OxaChannelOrder& order, const OxaChannelType& type,
                                             const OxaInOut& inOut) {
    const OxaResult checked = SetImageArg(id, image, inOut);
    if (checked != OxaResult::Ok) return checked;
    auto* pImageImpl = static_cast<OxaImageImpl*>(image);
    // The view is kept with the image's handle, so asking again for the same order and type gives
    // the same pointer and the cache can match it.
    void* pConvertedImage = GetImageView(pImageImpl->GetNative(), order, type);
    if (!pConvertedImage) {
        OXA_DEVICE_ASSERT(L"pConvertedImage != NULL");
        return OxaResult::Fail;
    }
    if (SetKernelArgInternal(id, index, sizeof(pConvertedImage), &pConvertedImage, !pImageImpl->IsAttached()) !=
        OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(pConvertedImage), "
                          L"&pConvertedImage, !pImageImpl->IsAttached()) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetKernelArgImageAsBuffer(oxa_uint64 id, oxa_uint32 index, OxaImage* image,
                                                   const OxaInOut& inOut) {
    const OxaResult checked = SetImageArg(id, image, inOut);
    if (checked != OxaResult::Ok) return checked;
    auto* pImageImpl = static_cast<OxaImageImpl*>(image);
    // The dump still shows an image here, because SetImageArg has recorded the image and not its
    // buffer view.
    void* view = GetBufferView(pImageImpl->GetNative());
    if (!view) {
        OXA_DEVICE_ASSERT(L"image->pBuffer != NULL");
        return OxaResult::Fail;
    }
    if (SetKernelArgInternal(id, index, sizeof(view), &view, !pImageImpl->IsAttached()) != OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(image->pBuffer), "
                          L"&image->pBuffer, !pImageImpl->IsAttached()) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetKernelArgBuffer(oxa_uint64 id, oxa_uint32 index, OxaBuffer* buffer,
                                            const OxaInOut& inOut) {
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    if (!buffer) {
        OXA_DEVICE_ASSERT(L"pBuffer != NULL");
        return OxaResult::InvalidPointer;
    }
    RecordArg(*slot, kDumpBuffer, PointerBits(buffer), HasBits(inOut, OxaInOut::In), HasBits(inOut, OxaInOut::Out));
    void* param = static_cast<OxaBufferImpl*>(buffer)->GetNative()->pData->GetNative();
    if (SetKernelArgInternal(id, index, sizeof(param), &param, true) != OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(param), &param, true) == "
                          L"QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetScalarArg(oxa_uint64 id, oxa_uint32 index, oxa_uint32 type, oxa_uint32 data) {
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    // Scalars are passed by value, so they are recorded as inputs only.
    RecordArg(*slot, type, data, true, false);
    if (SetKernelArgInternal(id, index, sizeof(data), &data, true) != OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), sizeof(data), &data, true) == "
                          L"QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_int32 value) {
    // The cast keeps the bit pattern: -1 travels as 0xFFFFFFFF, and the dumper reads it back as
    // -1.
    return SetScalarArg(id, index, kDumpInt32, static_cast<oxa_uint32>(value));
}

OxaResult OxaDeviceImpl::SetKernelArgInt(oxa_uint64 id, oxa_uint32 index, oxa_uint32 value) {
    return SetScalarArg(id, index, kDumpInt32, value);
}

OxaResult OxaDeviceImpl::SetKernelArgFloat(oxa_uint64 id, oxa_uint32 index, oxa_float value) {
    oxa_uint32 bits;
    // Copies the bits instead of converting the number: 1.0 becomes 0x3F800000, where a cast would
    // give the integer 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return SetScalarArg(id, index, kDumpFloat, bits);
}

// Raw bytes come without a type, so they are not recorded and do not show up in the dump.
OxaResult OxaDeviceImpl::SetKernelArg(oxa_uint64 id, oxa_uint32 index, qor_size size, const void* pData) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::SetKernelArg));
    if (SetKernelArgInternal(id, index, size, pData, true) != OxaResult::Ok) {
        OXA_DEVICE_ASSERT(L"SetKernelArgInternal(id, static_cast<qor_size>(index), size, pData, true) == QOR_OK");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::GetCompileWorkgroupSize(oxa_uint64 id, qor_size local[3]) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::GetWorkgroupSize));
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    if (slot->m_pQORKernel->GetCompileWorkgroupSize(local) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"GetCompileWorkgroupSize() - QOR operation failed");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

OxaResult OxaDeviceImpl::ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset,
                                       const qor_size* global, const qor_size* local) {
    PerformanceCounterScope scope(this, CounterId(DeviceCounter::ExecuteKernel));
    KernelSlot* slot = BuiltSlot(id);
    if (!slot) return OxaResult::Fail;
    // Written before the run, since the kernel may overwrite a buffer or image that is both input
    // and output.
    if (slot->dumper) slot->dumper->WriteInputs();
    const qor::QOR_RESULT result = slot->m_pQORKernel->Execute(dims, offset, global, local);
    // Runs even if execution failed, because it also empties the recorded list. An argument that
    // is not set again before the next run is therefore absent from that run's dump.
    if (slot->dumper) slot->dumper->WriteOutputs();
    if (result != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"Execute() - QOR operation failed");
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
