// Steady-state cost per 1920x1080 NV12 source frame of the Blt filter on the device.
// With BLT_DUMP_DIR set, each job writes its destination planes there (JOB.PLANE.bin)
// after its last frame, so that two builds can be compared byte for byte.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "features/blt/blt_filter.h"
#include "oxa/frame_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;

namespace {

// Each BLT_JOB line registers one run of RunBlt with its own BltJob. RunBlt sets up the shared
// device, a BltFilter and two frames once, then times Process followed by FinishQueue on that same
// pair of frames. The filter must be initialised and its three properties set before the loop.
// After the last iteration DumpPlanes reads the destination back, outside the timed part.
constexpr int kWidth = 1920, kHeight = 1080;

// One patterned NV12 source processed into a destination of this format and size;
// scaleType as the filter's; brightness and gamma 0 and 1 leave the colour as it is.
struct BltJob {
    OxaFrameFormat format;
    int width, height;
    int scaleType;
    float brightness = 0.0f, gamma = 1.0f;
};

std::unique_ptr<OxaFrameImpl> NewFrame(OxaDeviceImpl* device, OxaFrameFormat format, int width, int height) {
    auto frame = std::make_unique<OxaFrameImpl>(format, OxaFrameType::Progressive, width, height);
    // A failed allocation gives null instead of a half-built frame, so RunBlt tests both frames
    // before it takes their planes.
    if (frame->AllocatePlanes(device, OxaEnumeratePlanes(format, OxaFrameType::Progressive)) != OxaResult::Ok)
        return nullptr;
    return frame;
}

bool DumpPlanes(const std::string& name, OxaFrame* frame) {
    const char* dir = std::getenv("BLT_DUMP_DIR");
    if (!dir) return true;
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV, OxaPlaneId::PlaneBGRA}) {
        OxaImage* plane = frame->GetPlane(id);
        // A format without this plane is skipped, so one list of ids serves both the NV12 and the
        // BGRA jobs.
        if (!plane) continue;
        const auto bytes = testing_support::ReadPlane(plane);
        std::ofstream out(std::string(dir) + "/" + name + "." + std::to_string(static_cast<int>(id)) + ".bin",
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that did not open and a write that failed both leave the stream in a failed
        // state, so this one test covers the two.
        if (!out) return false;
    }
    return true;
}

void RunBlt(benchmark::State& state, const char* name, BltJob job) {
    OxaDeviceImpl* device = testing_support::SharedDevice();
    if (!device) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{device, &storage, "Blt"};
    BltFilter filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    if (storage.SetProperty(PropertyScaling, oxa_int32{job.scaleType}) != OxaResult::Ok ||
        storage.SetProperty(PropertyBrightness, oxa_float{job.brightness}) != OxaResult::Ok ||
        storage.SetProperty(PropertyGamma, oxa_float{job.gamma}) != OxaResult::Ok)
        return state.SkipWithError("no ScaleType, Brightness or Gamma");
    auto src = NewFrame(device, OxaFrameFormat::NV12, kWidth, kHeight);
    auto dst = NewFrame(device, job.format, job.width, job.height);
    if (!src || !dst) return state.SkipWithError("no frames");
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = src->GetPlane(id);
        testing_support::WritePlane(plane, testing_support::PatternFor(plane, static_cast<int>(id)));
    }
    for (auto _ : state) {
        if (filter.Process(&context, src.get(), dst.get()) != OxaResult::Ok) return state.SkipWithError("Process failed");
        // Waiting here puts the device's work inside the timed iteration; otherwise frames could
        // pile up in the queue and the time would be that of queueing them.
        device->FinishQueue();
    }
    if (!DumpPlanes(name, dst.get())) state.SkipWithError("dump failed");
    filter.Terminate();
    // An NV12 frame has a full-size luma plane and half as many chroma bytes: 1920 * 1080 * 3 / 2
    // = 3,110,400 bytes per iteration, counted on the source whatever the destination size.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3 / 2);
}

// The trailing arguments fill BltJob in member order and omitted ones keep their defaults, so a
// gamma job has to spell out brightness 0.0f first.
#define BLT_JOB(NAME, ...) \
    BENCHMARK_CAPTURE(RunBlt, NAME, #NAME, BltJob{__VA_ARGS__})->Unit(benchmark::kMillisecond)->UseRealTime()

BLT_JOB(NV12_1to1, OxaFrameFormat::NV12, kWidth, kHeight, 0);
BLT_JOB(NV12_1to1_brightness, OxaFrameFormat::NV12, kWidth, kHeight, 0, 10.0f);
BLT_JOB(NV12_1to1_gamma, OxaFrameFormat::NV12, kWidth, kHeight, 0, 0.0f, 1.8f);
BLT_JOB(NV12_to_720p_bilinear, OxaFrameFormat::NV12, 1280, 720, 0);
// Both sizes are odd, so neither divides evenly by two for the half-size chroma plane.
BLT_JOB(NV12_to_853x481_bilinear, OxaFrameFormat::NV12, 853, 481, 0);
BLT_JOB(NV12_to_720p_bicubic, OxaFrameFormat::NV12, 1280, 720, 1);
BLT_JOB(NV12_to_BGRA_1to1, OxaFrameFormat::BGRA, kWidth, kHeight, 0);
BLT_JOB(NV12_to_BGRA_1to1_gamma, OxaFrameFormat::BGRA, kWidth, kHeight, 0, 0.0f, 1.8f);
BLT_JOB(NV12_to_BGRA_853x481, OxaFrameFormat::BGRA, 853, 481, 0);
BLT_JOB(NV12_to_BGRA_bicubic, OxaFrameFormat::BGRA, kWidth, kHeight, 1);

}  // namespace

BENCHMARK_MAIN();
