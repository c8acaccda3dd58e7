// Steady-state cost per 1920x1080 NV12 source frame of the Blt filter on the device.
#include <benchmark/benchmark.h>

#include <memory>

#include "features/blt/blt_filter.h"
#include "oxa/frame_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::unique_ptr<OxaFrameImpl> NewFrame(OxaDeviceImpl* device, OxaFrameFormat format, int width, int height) {
    auto frame = std::make_unique<OxaFrameImpl>(format, OxaFrameType::Progressive, width, height);
    if (frame->AllocatePlanes(device, OxaEnumeratePlanes(format, OxaFrameType::Progressive)) != OxaResult::Ok)
        return nullptr;
    return frame;
}

// One patterned NV12 source processed into a destination of that format and size; scaleType as the filter's.
void RunBlt(benchmark::State& state, OxaFrameFormat format, int width, int height, int scaleType) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{device, &storage, "Blt"};
    BltFilter filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    if (storage.SetProperty(PropertyScaling, oxa_int32{scaleType}) != OxaResult::Ok)
        return state.SkipWithError("no ScaleType");
    auto src = NewFrame(device, OxaFrameFormat::NV12, kWidth, kHeight);
    auto dst = NewFrame(device, format, width, height);
    if (!src || !dst) return state.SkipWithError("no frames");
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = src->GetPlane(id);
        testing_support::WritePlane(plane, testing_support::PatternFor(plane, static_cast<int>(id)));
    }
    for (auto _ : state) {
        if (filter.Process(&context, src.get(), dst.get()) != OxaResult::Ok) return state.SkipWithError("Process failed");
        device->FinishQueue();
    }
    filter.Terminate();
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3 / 2);
}

BENCHMARK_CAPTURE(RunBlt, NV12_1to1, OxaFrameFormat::NV12, kWidth, kHeight, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunBlt, NV12_to_720p_bilinear, OxaFrameFormat::NV12, 1280, 720, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunBlt, NV12_to_720p_bicubic, OxaFrameFormat::NV12, 1280, 720, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunBlt, NV12_to_BGRA_1to1, OxaFrameFormat::BGRA, kWidth, kHeight, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunBlt, NV12_to_BGRA_bicubic, OxaFrameFormat::BGRA, kWidth, kHeight, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
