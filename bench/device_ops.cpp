// Steady-state cost per frame of the device operations a filter uses.
#include <benchmark/benchmark.h>

#include "oxa/kernel_registry.h"
#include "support/device_fixture.h"

using namespace oxa;

namespace {

// Three benchmarks share one device: taking an image and giving it back, setting a kernel argument
// to the value it already has, and running a small kernel over a whole plane. The last two get
// their kernel from TouchKernel, which registers this source on its first call. Each one does its
// first-time work before its loop, except for the launch itself.
const char kTouch[] = R"(
__kernel void Touch(__global uint* dst, int pitchWords, int widthWords, int height) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < widthWords && y < height) dst[y * pitchWords + x] += 1u;
}
)";

constexpr int kWidth = 1920, kHeight = 1080;

OxaResult AllocPlane(OxaDeviceImpl* device, OxaImage** out) {
    return device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                              OxaMemoryFlags::ReadWrite, kWidth, kHeight, out);
}

void BM_PooledAllocImageRelease(benchmark::State& state) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    OxaImage* first = nullptr;
    AllocPlane(device, &first);
    // Released before the loop so that the device has an image of this size to hand out again; the
    // loop then expects that same pointer each time.
    first->Release();
    for (auto _ : state) {
        OxaImage* image = nullptr;
        AllocPlane(device, &image);
        if (image != first) return state.SkipWithError("steady state allocated a new image");
        image->Release();
    }
}
BENCHMARK(BM_PooledAllocImageRelease);

OxaKernel* TouchKernel(OxaDeviceImpl* device) {
    // The static makes registration happen once per process, however many benchmarks ask. sizeof
    // counts the string's closing zero, hence the minus one.
    static const oxa_uint64 id =
        RegisterKernel(L"Touch", "Touch", sizeof(kTouch) - 1, reinterpret_cast<const oxa_uint8*>(kTouch), "");
    return device->GetKernel(id);
}

void BM_CachedSetArg(benchmark::State& state) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    OxaKernel* kernel = device ? TouchKernel(device) : nullptr;
    if (!kernel) return state.SkipWithError("no kernel");
    // Sets the value once up front, so that each timed call repeats an unchanged argument.
    kernel->SetArgInt(1, 480);
    for (auto _ : state) benchmark::DoNotOptimize(kernel->SetArgInt(1, 480));
}
BENCHMARK(BM_CachedSetArg);

void BM_ExecuteTrivialKernelOnFullHdPlane(benchmark::State& state) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    OxaKernel* kernel = device ? TouchKernel(device) : nullptr;
    if (!kernel) return state.SkipWithError("no kernel");
    OxaInterfacePtr<OxaImage> plane;
    AllocPlane(device, &plane);
    // One work item covers four bytes of a row, so the range is 480 by 1080, or 518,400 items.
    const qor::qor_size global[2] = {kWidth / 4, kHeight};
    for (auto _ : state) {
        kernel->SetArgImageAsBuffer(0, plane, OxaInOut::InOut);
        // The kernel indexes 4-byte words, so the pitch in bytes is divided by four to step one
        // row.
        kernel->SetArgInt(1, plane->GetPitch() / 4);
        kernel->SetArgInt(2, kWidth / 4);
        kernel->SetArgInt(3, kHeight);
        kernel->Execute(2, nullptr, global, nullptr);
        device->FinishQueue();
    }
}
BENCHMARK(BM_ExecuteTrivialKernelOnFullHdPlane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
