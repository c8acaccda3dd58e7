// A device that counts kernel launches, 48-byte buffer allocations and image
// uploads, a Blt filter over it, and NV12 / BGRA frames with device planes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "features/blt/blt_filter.h"
#include "oxa/device_impl.h"
#include "oxa/frame_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"

namespace blt_testing {

class CountingDevice : public oxa::OxaDeviceImpl {
public:
    using OxaDeviceImpl::OxaDeviceImpl;
    oxa::OxaResult ExecuteKernel(oxa::oxa_uint64 id, oxa::oxa_uint32 dims, const oxa::qor_size* offset,
                                 const oxa::qor_size* global, const oxa::qor_size* local) override;
    oxa::OxaResult AllocBuffer(const oxa::OxaMemoryFlags& flags, oxa::qor_size size, oxa::OxaBuffer** out) override;
    oxa::OxaResult CopyImageFromHost(oxa::OxaImageHandle* dst, const oxa::qor_size origin[3], const void* src,
                                     const oxa::qor_size region[3], oxa::qor_size pitch, bool blocking) override;

    int kernels = 0;
    int matrixBuffers = 0;
    int imageUploads = 0;
};

// The binary's counting device (initialised once); null without OpenCL.
CountingDevice* Device();

class BltTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A frame of that format with newly allocated planes.
    std::unique_ptr<oxa::OxaFrameImpl> NewFrame(oxa::OxaFrameFormat format, int width, int height);
    void SetInt(const wchar_t* name, oxa::oxa_int32 value);
    void SetFloat(const wchar_t* name, oxa::oxa_float value);
    // Process with the counters cleared first; the device queue finished.
    oxa::OxaResult Run(oxa::OxaFrame* src, oxa::OxaFrame* dst);

    CountingDevice* device = nullptr;
    oxa::OxaPropertyStorageExImpl storage;
    oxa::OxaPropertyStorageImpl context;
    std::unique_ptr<BltFilter> filter;
};

using Bytes = std::vector<std::uint8_t>;
Bytes Read(oxa::OxaFrame* frame, oxa::OxaPlaneId id);
void Write(oxa::OxaFrame* frame, oxa::OxaPlaneId id, const Bytes& bytes);
// Every byte of the plane set to value.
void Fill(oxa::OxaFrame* frame, oxa::OxaPlaneId id, std::uint8_t value);

}  // namespace blt_testing
