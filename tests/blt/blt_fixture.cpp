/*
 * Keeps one counting device for the whole test binary and gives each test its own filter, property
 * storage and frames on it. SetUp fetches the device, which is created on the first request, and
 * builds the filter over it; TearDown ends the filter while the device stays. The overrides raise
 * a counter and pass the call on unchanged, so tests can see how much work the filter caused. The
 * counters belong to the shared device and so carry over from test to test.
 */
#include "blt_fixture.h"

#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;

namespace blt_testing {

OxaResult CountingDevice::ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset,
                                        const qor_size* global, const qor_size* local) {
    ++kernels;
    return OxaDeviceImpl::ExecuteKernel(id, dims, offset, global, local);
}

OxaResult CountingDevice::AllocBuffer(const OxaMemoryFlags& flags, qor_size size, OxaBuffer** out) {
    // Only the size is tested, so a 48-byte buffer for another purpose counts as well, and so does
    // an allocation that then fails.
    if (size == 48) ++matrixBuffers;
    return OxaDeviceImpl::AllocBuffer(flags, size, out);
}

OxaResult CountingDevice::CopyImageFromHost(OxaImageHandle* dst, const qor_size origin[3], const void* src,
                                            const qor_size region[3], qor_size pitch, bool blocking) {
    ++imageUploads;
    return OxaDeviceImpl::CopyImageFromHost(dst, origin, src, region, pitch, blocking);
}

namespace {

class DeviceEnvironment : public ::testing::Environment {
public:
    explicit DeviceEnvironment(std::unique_ptr<CountingDevice>* device) : m_device(device) {}
    // Frees the device as the test run ends, ahead of static destruction.
    void TearDown() override { m_device->reset(); }

private:
    std::unique_ptr<CountingDevice>* m_device;
};

}  // namespace

CountingDevice* Device() {
    static std::unique_ptr<CountingDevice> device;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed set-up is not repeated: later calls get null from
        // the empty pointer.
        tried = true;
        qor::QORContextEx* context = testing_support::SharedContext();
        if (!context || !testing_support::SharedDevice()) return nullptr;
        auto made = std::make_unique<CountingDevice>(context);
        if (made->Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr) != OxaResult::Ok) return nullptr;
        device = std::move(made);
        ::testing::AddGlobalTestEnvironment(new DeviceEnvironment(&device));
    }
    return device.get();
}

void BltTest::SetUp() {
    device = Device();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    const OxaFilterParams params{device, &storage, "Blt"};
    filter = std::make_unique<BltFilter>(&params);
    ASSERT_EQ(filter->Init(), OxaResult::Ok);
}

void BltTest::TearDown() {
    // GoogleTest calls this after a skipped or failed SetUp too, when the filter may be null.
    if (filter) filter->Terminate();
    filter.reset();
}

std::unique_ptr<OxaFrameImpl> BltTest::NewFrame(OxaFrameFormat format, int width, int height) {
    auto frame = std::make_unique<OxaFrameImpl>(format, OxaFrameType::Progressive, width, height);
    EXPECT_EQ(frame->AllocatePlanes(device, OxaEnumeratePlanes(format, OxaFrameType::Progressive)), OxaResult::Ok);
    return frame;
}

void BltTest::SetInt(const wchar_t* name, oxa_int32 value) {
    ASSERT_EQ(storage.SetProperty(name, value), OxaResult::Ok) << name;
}

void BltTest::SetFloat(const wchar_t* name, oxa_float value) {
    ASSERT_EQ(storage.SetProperty(name, value), OxaResult::Ok) << name;
}

OxaResult BltTest::Run(OxaFrame* src, OxaFrame* dst) {
    // Only the kernel count restarts here; a test on the other two has to compare values before
    // and after.
    device->kernels = 0;
    const OxaResult result = filter->Process(&context, src, dst);
    EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
    return result;
}

Bytes Read(OxaFrame* frame, OxaPlaneId id) { return testing_support::ReadPlane(frame->GetPlane(id)); }

void Write(OxaFrame* frame, OxaPlaneId id, const Bytes& bytes) { testing_support::WritePlane(frame->GetPlane(id), bytes); }

void Fill(OxaFrame* frame, OxaPlaneId id, std::uint8_t value) {
    OxaImage* image = frame->GetPlane(id);
    Write(frame, id, Bytes(static_cast<std::size_t>(image->GetWidth() * image->GetPixelSize() * image->GetHeight()), value));
}

}  // namespace blt_testing
