// Device time per 1920x1080 frame of every kernel of the kernel table. Each
// benchmark is a job that launches kernels through the units and filters that
// use them (the stabilisation kernels, which no unit uses yet, directly); a
// device that finishes the queue around every launch times each one. The
// benchmark's time is the jobs' kernel time per frame, and one counter per
// kernel gives that kernel's share in milliseconds.
// --kernel-table prints each kernel's id name and entry name and exits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/blt/blt_filter.h"
#include "features/blt/blt_kernels.h"
#include "features/colormanagement/color_management_filter.h"
#include "features/deblocking/deblocking_filter.h"
#include "features/deinterlace/bob_units.h"
#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/caf7_luma_units.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/directional_units.h"
#include "features/deinterlace/ma2_units.h"
#include "features/deinterlace/subfields_splitter_units.h"
#include "features/deinterlace/weave_units.h"
#include "features/dynamiccontrast/dynamic_contrast_filter.h"
#include "features/edgeenhancement/edge_enhancement_units.h"
#include "features/falsecontours/false_contours_filter.h"
#include "features/framerateconversion/frc_units.h"
#include "features/mosquitonoise/mosquito_noise_settings.h"
#include "features/motionestimation/me_search_units.h"
#include "features/motionestimation/motion_estimation_filter.h"
#include "features/motionestimation/vectors_me2.h"
#include "features/pyramidscaler/pyramid_scaler_filter.h"
#include "features/pyramidscaler/pyramid_scaler_units.h"
#include "features/scenechange/scene_change_detector.h"
#include "features/scenechange/scene_change_record.h"
#include "features/temporaldenoise/temporal_denoise_units.h"
#include "features/velmovideo2/velmovideo2_kernels.h"
#include "oxa/frame_impl.h"
#include "oxa/kernel_table.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;

namespace {

// Each Run function builds its inputs once and hands TimeFrames a closure that does one frame of
// work. The units and filters in it are built on the one TimingDevice from Device(), whose
// ExecuteKernel override adds to a map of seconds per kernel and to a running total. TimeFrames
// reads both to set the iteration time and the counters. That state is shared by all jobs, so
// TimeFrames clears the map before its loop and works with differences of the total. The jobs must
// be registered before the library runs them, which main sees to.
constexpr int kWidth = 1920, kHeight = 1080;

// Converts character by character, which is right for plain ASCII names such as kernel
// identifiers; a wider character would be cut down to a single char.
std::string Narrow(const wchar_t* name) { return std::string(name, name + std::wcslen(name)); }

// The kernels: the table's rows, then the output stage's passes and any other kernel outside it.
std::vector<OxaKernelDesc*> Kernels() {
    const OxaKernelTable table = GetKernelTable();
    // Starts from the table's own order, which is also the order --kernel-table prints. The extra
    // descriptors are compared by address, so one that is already a row of the table is not listed
    // twice.
    std::vector<OxaKernelDesc*> all(table.rows, table.rows + table.count);
    for (OxaKernelDesc* extra :
         {&kernels::CopyBltTable, &kernels::CopyBltExTable, &kernels::CopyBltExTableRun, &kernels::NV12CSCTable,
          &kernels::NV12CSCTableNoGamma, &kernels::NV12CSCTableLumaRun, &kernels::BltScaleWeights,
          &kernels::NV12BicubicWithChroma,
          &kernels::NV12CSCBicubicNoGamma, &kernels::NV12CSCBicubicRotated})
        if (std::find(all.begin(), all.end(), extra) == all.end()) all.push_back(extra);
    return all;
}

// The id name of a kernel; the id in decimal for any other.
std::string KernelName(oxa_uint64 id) {
    // Rebuilds the list and searches it from the start on each call. TimeFrames asks for names
    // after its loop, so this cost stays out of the measurement.
    for (OxaKernelDesc* k : Kernels())
        if (OxaKernelIdOf(*k) == id) return Narrow(k->idName);
    return std::to_string(id);
}

// A device that waits for the queue before and after each kernel launch and
// adds the launch's wall time to its kernel's total.
class TimingDevice : public OxaDeviceImpl {
public:
    using OxaDeviceImpl::OxaDeviceImpl;
    OxaResult ExecuteKernel(oxa_uint64 id, oxa_uint32 dims, const qor_size* offset, const qor_size* global,
                            const qor_size* local) override {
        // Drains whatever was queued earlier, such as copies or fills, so that the wait for it is
        // not charged to this kernel. If the drain fails, the kernel is not launched and nothing
        // is added to the totals.
        OxaResult result = FinishQueue();
        if (result != OxaResult::Ok) return result;
        const auto start = std::chrono::steady_clock::now();
        // The qualified call runs the base class's launch; without the qualifier this override
        // would call itself.
        result = OxaDeviceImpl::ExecuteKernel(id, dims, offset, global, local);
        // The second wait lies inside the timed span, because a launch may return before the
        // device has done the work. It is left out when the launch failed, but the time spent is
        // still recorded below.
        if (result == OxaResult::Ok) result = FinishQueue();
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The first launch of a kernel creates its entry at zero. The same span goes into both
        // sums, so over any stretch without a clear the map's entries add up to the growth of
        // total.
        seconds[id] += spent;
        total += spent;
        return result;
    }

    std::map<oxa_uint64, double> seconds;  // per kernel id
    // Runs on through all the jobs and is not reset; TimeFrames takes the difference around each
    // frame.
    double total = 0;
};

// The binary's timing device (initialised once); null without OpenCL.
TimingDevice* Device() {
    // Runs once, on the first call. A missing context or a failed Init leaves the pointer null for
    // the rest of the process with no second try, and each job then reports that there is no
    // device.
    static std::unique_ptr<TimingDevice> device = [] {
        qor::QORContextEx* context = testing_support::SharedContext();
        if (!context) return std::unique_ptr<TimingDevice>();
        auto made = std::make_unique<TimingDevice>(context);
        if (made->Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr) != OxaResult::Ok) return std::unique_ptr<TimingDevice>();
        return made;
    }();
    return device.get();
}

std::unique_ptr<OxaFrameImpl> NewFrame(OxaFrameFormat format, int width, int height) {
    auto frame = std::make_unique<OxaFrameImpl>(format, OxaFrameType::Progressive, width, height);
    // Allocates on Device() without testing it, so a caller must have found the device non-null
    // first. Null comes back when the planes cannot be had, and callers test for that before they
    // use the frame.
    if (frame->AllocatePlanes(Device(), OxaEnumeratePlanes(format, OxaFrameType::Progressive)) != OxaResult::Ok)
        return nullptr;
    return frame;
}

// An NV12 frame (1920x1080 unless told) holding a pattern that differs per seed.
std::unique_ptr<OxaFrameImpl> PatternedFrame(int seed, int width = kWidth, int height = kHeight) {
    auto frame = NewFrame(OxaFrameFormat::NV12, width, height);
    if (!frame) return nullptr;
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = frame->GetPlane(id);
        // Adding the plane's id to the seed gives the luma and chroma planes of one frame
        // different seeds.
        testing_support::WritePlane(plane, testing_support::PatternFor(plane, seed + static_cast<int>(id)));
    }
    return frame;
}

// Runs frame() once per iteration (its first call builds what it needs, untimed)
// and reports the kernel time per frame, in total and per kernel.
void TimeFrames(benchmark::State& state, const std::function<OxaResult()>& frame) {
    TimingDevice* device = Device();
    // This call is outside the loop, so building programs and first allocations do not count. Its
    // launches do land in the device's map, which the next check uses to see that the job runs a
    // kernel at all.
    if (frame() != OxaResult::Ok) return state.SkipWithError("the job failed");
    // Without a kernel no iteration takes time, and the runs would never end.
    if (device->seconds.empty()) return state.SkipWithError("the job runs no kernel");
    // Drops the untimed call's launches, so that the counters below cover the timed iterations
    // alone.
    device->seconds.clear();
    for (auto _ : state) {
        const double before = device->total;
        if (frame() != OxaResult::Ok) return state.SkipWithError("the job failed");
        // The iteration's time is the growth of the kernel total during the frame. Host work, and
        // copies that are no kernel launch, therefore do not show in the result.
        state.SetIterationTime(device->total - before);
    }
    // The map holds seconds summed over all iterations, and kAvgIterations divides by their
    // number. A kernel launched twice per frame at 0.5 ms each, over 10 iterations, sums to 0.010
    // s; times 1e3 that is 10, and divided by 10 it reads 1.0 ms per frame.
    for (const auto& [id, seconds] : device->seconds)
        state.counters[KernelName(id)] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
}

// One property to set on a filter's storage before its first frame. The name is a bare pointer, so
// the string behind it must live until the setting has been applied.
struct Setting {
    const wchar_t* name;
    OxaVariant value;
};

// Source and destination of a Blt job: 1920x1080 both, 1280x720 up to 1920x1080, or 1920x1080 down
// to 1280x720 (a frame of the same size is always copied bilinearly, so the table kernels are timed
// scaling).
enum class BltSizes { Same, Up, Down };

// The Blt filter from a patterned NV12 frame into a frame of format, the sizes as told.
void RunBlt(benchmark::State& state, OxaFrameFormat format, BltSizes sizes, std::vector<Setting> settings) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{Device(), &storage, "Blt"};
    BltFilter filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    // The settings go in after Init and before the first frame. A refused one ends the job, so
    // that a run under the name of a bicubic or gamma job cannot quietly time the defaults.
    for (const Setting& s : settings)
        if (storage.SetPropertyVariant(s.name, s.value) != OxaResult::Ok) return state.SkipWithError("a setting failed");
    // At most one of the two flags is set. Up shrinks the source to 1280x720 and leaves the
    // destination at full size, Down does the reverse, and Same leaves both at 1920x1080.
    const bool small = sizes == BltSizes::Up, smallOut = sizes == BltSizes::Down;
    auto src = PatternedFrame(0, small ? 1280 : kWidth, small ? 720 : kHeight);
    auto dst = NewFrame(format, smallOut ? 1280 : kWidth, smallOut ? 720 : kHeight);
    if (!src || !dst) return state.SkipWithError("no frames");
    TimeFrames(state, [&] { return filter.Process(&context, src.get(), dst.get()); });
    filter.Terminate();
}

// Both planes of a frame through one unit call per plane.
OxaResult EachPlane(const std::function<OxaResult(OxaPlaneId)>& call) {
    // Stops at the first failure and returns it, so a failed luma call means that chroma is not
    // tried.
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        const OxaResult result = call(id);
        if (result != OxaResult::Ok) return result;
    }
    return OxaResult::Ok;
}

// A frame of 1080 rows split into its two fields.
void RunSplitter(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    SubFieldsSplitterCL unit(Device(), 0);
    auto frame = PatternedFrame(0);
    // Each field takes every second row, hence 540 rows from 1080. The chroma planes halve along
    // with the luma, since both belong to an NV12 frame of the field's size.
    auto top = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight / 2);
    auto bottom = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight / 2);
    if (!frame || !top || !bottom) return state.SkipWithError("no frames");
    TimeFrames(state, [&] {
        return EachPlane([&](OxaPlaneId id) {
            // The last argument picks the field: 0 goes with the top frame and 1 with the bottom
            // one. With both planes that makes four unit calls per frame, and the second of a pair
            // is skipped if the first fails.
            const OxaResult result = unit.SplitFeilds(frame->GetPlane(id), top->GetPlane(id), 0);
            return result != OxaResult::Ok ? result : unit.SplitFeilds(frame->GetPlane(id), bottom->GetPlane(id), 1);
        });
    });
}

// Chooses which of the three units RunFieldsToFrame calls in its loop.
enum class FieldsToFrame { Bob, Weave, CadenceWeave };

// One frame of 1080 rows from a field of 540 (Bob) or from two (Weave, and
// the cadence reconstruction's weave).
void RunFieldsToFrame(benchmark::State& state, FieldsToFrame method) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    // All three units are built whichever method is asked for, but the switch below calls just one
    // of them, so the counters show that unit's kernels.
    BobCL bob(Device(), 0);
    WeaveCL weaver(Device(), 0);
    CadenceReconstructCL cadenceWeaver(Device(), 0);
    auto prev = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight / 2);
    auto curr = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight / 2);
    auto out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!prev || !curr || !out) return state.SkipWithError("no frames");
    // Both fields are filled with seed 1 for both planes, so the weaves join two fields of equal
    // content.
    for (OxaFrameImpl* field : {prev.get(), curr.get()})
        for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV})
            testing_support::WritePlane(field->GetPlane(id), testing_support::PatternFor(field->GetPlane(id), 1));
    TimeFrames(state, [&] {
        return EachPlane([&](OxaPlaneId id) {
            switch (method) {
                // Bob builds the frame from the current field alone; the two weaves also take the
                // previous one.
                case FieldsToFrame::Bob: return bob.BOB(curr->GetPlane(id), out->GetPlane(id), 1);
                case FieldsToFrame::Weave:
                    return weaver.Weave(prev->GetPlane(id), curr->GetPlane(id), out->GetPlane(id), 1);
                case FieldsToFrame::CadenceWeave:
                    return cadenceWeaver.ReconstructWeave(prev->GetPlane(id), curr->GetPlane(id), out->GetPlane(id), 0);
            }
            // Reached only if method holds none of the enumerators. It gives the lambda a result
            // on that path, and TimeFrames would then report a failed job.
            return OxaResult::Fail;
        });
    });
}

// The cadence statistics of a 1920 x 540 field against its neighbours, the
// buffer zeroed first as the detector does.
void RunCadenceStatistics(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    CadenceDetectCL unit(Device(), 0);
    std::unique_ptr<OxaFrameImpl> fields[3];
    // Seeds 0, 1 and 2 make the three fields differ from one another, so the statistics compare
    // unlike content.
    for (int i = 0; i < 3; ++i) fields[i] = PatternedFrame(i, kWidth, kHeight / 2);
    OxaInterfacePtr<OxaBuffer> statistics;
    if (!fields[0] || !fields[1] || !fields[2] ||
        Device()->AllocBuffer(OxaMemoryFlags::None, 16, &statistics) != OxaResult::Ok)
        return state.SkipWithError("no fields");
    TimeFrames(state, [&] {
        // Done anew for each frame, so every launch starts from the same buffer contents. Should
        // it fail, the frame ends here with that error and the unit is not called.
        const OxaResult zeroed = statistics->Zero();
        if (zeroed != OxaResult::Ok) return zeroed;
        return unit.CadenceFeatureExtracting(fields[0]->GetPlane(OxaPlaneId::PlaneY),
                                             fields[1]->GetPlane(OxaPlaneId::PlaneY),
                                             fields[2]->GetPlane(OxaPlaneId::PlaneY), 1, statistics.Get());
    });
}

// Filter F (feature name) from src, unchanged, into a destination every
// frame (the source's copy is no kernel).
template <class F>
void RunFilterOn(benchmark::State& state, const char* name, OxaFrame* src) {
    // The caller owns src and must keep it alive until this returns. Null is allowed and ends the
    // job with an error, which is how RunFalseContoursReal reports that it has no clip. The device
    // is not tested here, so callers do that beforehand.
    if (!src) return state.SkipWithError("no source frame");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{Device(), &storage, name};
    F filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    auto dst = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!dst) return state.SkipWithError("no frames");
    // The same source and destination serve each iteration, and the one context is passed along
    // with them, so whatever a filter keeps in its context stays there from frame to frame.
    TimeFrames(state, [&] { return filter.Process(&context, src, dst.get()); });
    filter.Terminate();
}

// RunFilterOn from a source whose byte at (x, y) of a plane rowBytes by rows
// (pixelSize bytes a pixel) is level(x, y, rowBytes, rows, pixelSize).
template <class F>
void RunFilterFrom(benchmark::State& state, const char* name,
                   const std::function<int(int x, int y, int rowBytes, int rows, int pixelSize)>& level) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    auto src = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!src) return state.SkipWithError("no frames");
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = src->GetPlane(id);
        // The level function works in bytes, not pixels, so the row length is width times pixel
        // size. A chroma plane of 960 two-byte pixels has rows of 1920 bytes, as long as the
        // luma's.
        const int rowBytes = plane->GetWidth() * plane->GetPixelSize();
        // Rows are packed one after the other with no padding, so the byte at (x, y) sits at y *
        // rowBytes + x.
        std::vector<oxa_uint8> bytes(static_cast<std::size_t>(rowBytes) * plane->GetHeight());
        for (int y = 0; y < plane->GetHeight(); ++y)
            for (int x = 0; x < rowBytes; ++x)
                bytes[static_cast<std::size_t>(y) * rowBytes + x] =
                    static_cast<oxa_uint8>(level(x, y, rowBytes, plane->GetHeight(), plane->GetPixelSize()));
        // The cast to a byte above wraps values outside 0 to 255, so a level function must stay in
        // that range for the picture to look as intended.
        testing_support::WritePlane(plane, bytes);
    }
    RunFilterOn<F>(state, name, src.get());
}

// The first frame of the 1920x1080 y4m file named by BENCH_Y4M (8-bit 4:2:0,
// planar chroma) as an NV12 frame; null when it is unset or not such a file.
std::unique_ptr<OxaFrameImpl> Y4mFrame() {
    const char* path = std::getenv("BENCH_Y4M");
    if (!path) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::string header, frameLine;
    // The size tokens are matched with a space on both sides, so W19200 does not pass for W1920.
    // The second getline takes the line that introduces the first frame, which leaves the stream
    // at its first luma byte.
    if (!std::getline(in, header) || header.find(" W1920 ") == std::string::npos ||
        header.find(" H1080 ") == std::string::npos || !std::getline(in, frameLine))
        return nullptr;
    // Luma takes 1920 * 1080 = 2,073,600 bytes. Each chroma plane has a quarter of that, 518,400
    // bytes, being half as wide and half as high.
    std::vector<oxa_uint8> luma(static_cast<std::size_t>(kWidth) * kHeight), u(luma.size() / 4), v(luma.size() / 4);
    // The order of this list is the order of the planes in the file: Y, then U, then V. A file
    // that ends early fails the read and gives null, not a partly filled frame.
    for (std::vector<oxa_uint8>* plane : {&luma, &u, &v})
        if (!in.read(reinterpret_cast<char*>(plane->data()), static_cast<std::streamsize>(plane->size()))) return nullptr;
    std::vector<oxa_uint8> uv(luma.size() / 2);
    // Interleaves the planar chroma into NV12's layout: u[0], v[0], u[1], v[1] and so on,
    // 1,036,800 bytes in all. Swapping the two assignments would exchange the colours.
    for (std::size_t i = 0; i < u.size(); ++i) {
        uv[2 * i] = u[i];
        uv[2 * i + 1] = v[i];
    }
    auto frame = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!frame) return nullptr;
    testing_support::WritePlane(frame->GetPlane(OxaPlaneId::PlaneY), luma);
    testing_support::WritePlane(frame->GetPlane(OxaPlaneId::PlaneUV), uv);
    return frame;
}

// The mosquito-noise units on one patterned frame with the 1080p thresholds of
// strength 100 in the filter's order: pixel, block and sector classification,
// the gain map, then both removal passes from the source into a destination.
void RunMosquitoNoise(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    auto src = PatternedFrame(3);
    auto dst = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!src || !dst) return state.SkipWithError("no frames");
    // Strides are rounded up to a multiple of 16: 1920 stays 1920 and the half-size 960 stays 960.
    // The block stride counts 8-pixel blocks, rounded up, which gives 240.
    const int stride = (kWidth + 15) / 16 * 16, smallStride = (kWidth / 2 + 15) / 16 * 16;
    const int blockStride = (kWidth + 7) / 8;
    // The allocation's result is not looked at here; a failure leaves the pointer empty, and the
    // joint test further down catches that for all seven buffers.
    const auto buffer = [](qor_size bytes) {
        OxaInterfacePtr<OxaBuffer> b;
        Device()->AllocBuffer(OxaMemoryFlags::ReadWrite, bytes, &b);
        return b;
    };
    OxaInterfacePtr<OxaBuffer> edges = buffer(static_cast<qor_size>(stride) * kHeight);
    OxaInterfacePtr<OxaBuffer> gains = buffer(static_cast<qor_size>(stride) * kHeight);
    // Sized for the half-height map with the row count rounded up. The product is formed before
    // the division: 960 * 1081 / 2 = 518,880 bytes, half a row more than 540 rows need.
    OxaInterfacePtr<OxaBuffer> flags = buffer(static_cast<qor_size>(smallStride) * (kHeight + 1) / 2);
    OxaInterfacePtr<OxaBuffer> mosquitos = buffer(static_cast<qor_size>(smallStride) * (kHeight + 1) / 2);
    OxaInterfacePtr<OxaBuffer> blocks = buffer(4u * static_cast<qor_size>(blockStride) * kHeight);
    OxaInterfacePtr<OxaBuffer> record = buffer(sizeof(MnrStrengthInfo));
    OxaInterfacePtr<OxaBuffer> lut = buffer(sizeof(oxa_float) * MNR_REMOVAL_LUT_SIZE);
    MnrSettings settings{};
    MnrDeriveSettings(1.0f, kWidth, kHeight, &settings);
    oxa_float table[MNR_REMOVAL_LUT_SIZE];
    // Both removal passes share this one table; each is given its own offset into it.
    MnrFillLut(settings, table);
    const MnrStrengthInfo initial = MnrInitialStrengthInfo();
    // The buffers are tested before the copies, as || stops at the first true operand, so
    // CopyFromHost is not called through an empty pointer. The blocking copies finish before the
    // first launch needs the data. The record is filled just this once and then carried from frame
    // to frame.
    if (!edges || !gains || !flags || !mosquitos || !blocks || !record || !lut ||
        record->CopyFromHost(OxaSync::Blocking, sizeof initial, &initial) != OxaResult::Ok ||
        lut->CopyFromHost(OxaSync::Blocking, sizeof table, table) != OxaResult::Ok)
        return state.SkipWithError("no maps");
    MNPixelClassifyCL pixel(Device(), 0);
    MNBlockClassifyCL block(Device(), 0);
    MNSectorClassifyCL sector(Device(), 0);
    MNMaximumCL maximum(Device(), 0);
    MNRemoveCL remove(Device(), 0);
    OxaImage* y = src->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* out = dst->GetPlane(OxaPlaneId::PlaneY);
    const MnrSettings& s = settings;
    // The steps form a chain. The pixel step is handed edges and flags, the block step goes from
    // edges to blocks and the record, the sector step from flags to mosquitos, and the maximum
    // step takes all of these to make the gains that both removals use. Each step runs only if the
    // one before succeeded, so the first error is the one returned.
    TimeFrames(state, [&] {
        OxaResult r = pixel.PixelClassify(y, 0, 0, edges, stride, flags, smallStride, s.absFlatThres,
                                          s.highDetailThres, s.midDetailThres, kWidth, kHeight);
        if (r == OxaResult::Ok)
            r = block.BlockClassify(edges, blocks, kWidth, kHeight, stride, blockStride, &s.classifyThresholds,
                                    record);
        if (r == OxaResult::Ok)
            r = sector.SectorClassify(flags, mosquitos, kWidth / 2, kHeight / 2, 0, smallStride, smallStride,
                                      s.sectorEdgenessThres, s.sectorFirstFlatnessThres,
                                      s.sectorSecondFlatnessThres, s.sectorThirdFlatnessThres);
        if (r == OxaResult::Ok)
            r = maximum.Maximum(edges, mosquitos, gains, kWidth, kHeight, stride, smallStride, stride,
                                s.highDetailThres, blocks, blockStride, record);
        if (r == OxaResult::Ok)
            r = remove.BilateralRemove(y, gains, 0, lut, out, 0, kWidth, kHeight, stride, out->GetPitch(), 1.66f,
                                       MNR_LUT_FIRST_PASS_OFFSET, false, 0, 0);
        // Takes the source and the same destination again, not the result of the first removal.
        // The two passes are thus timed on equal input, and what remains in the destination comes
        // from this one.
        if (r == OxaResult::Ok)
            r = remove.SeparateRemove(y, gains, 0, lut, out, 0, kWidth, kHeight, stride, out->GetPitch(), 1.66f,
                                      MNR_LUT_SECOND_PASS_OFFSET, false, 0, 0);
        return r;
    });
}

// The deblocking filter on flat 8 x 8 blocks of differing levels with a little noise.
void RunDeblocking(benchmark::State& state) {
    RunFilterFrom<DeblockingFilter>(state, "Deblocking", [](int x, int y, int, int, int pixelSize) {
        // The level steps by 37 per block across and 91 per block down, modulo 120, plus noise of
        // 0 to 4. At luma x = 8, y = 0 this is 60 + 37 + 56 % 5 = 98. The largest value is 60 +
        // 119 + 4 = 183, which fits a byte. Scaling by pixelSize keeps chroma blocks 8 pixels
        // wide, which is 16 bytes.
        return 60 + (x / (8 * pixelSize) * 37 + y / 8 * 91) % 120 + (x * 7 + y * 13) % 5;
    });
}

// One frame of 1080 rows from three fields of 540 through a motion-adaptive
// luma unit (MA2's, or CAF7's with caf7) and the MA2 chroma unit, the motion
// maps carried from frame to frame.
void RunMotionAdaptive(benchmark::State& state, bool caf7) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    MA2LumaProcessingCL ma2Luma(Device(), 0);
    CAF7LumaProcessingCL caf7Luma(Device(), 0);
    // The cast gives both arms the base type, so luma is a reference to whichever unit was chosen
    // and the loop need not know which.
    MotionAdaptiveUnit& luma = caf7 ? static_cast<MotionAdaptiveUnit&>(caf7Luma) : ma2Luma;
    MA2ChromaProcessingCL chroma(Device(), 0);
    std::unique_ptr<OxaFrameImpl> fields[3];
    for (int i = 0; i < 3; ++i) fields[i] = PatternedFrame(i, kWidth, kHeight / 2);
    auto out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!fields[0] || !fields[1] || !fields[2] || !out) return state.SkipWithError("no frames");
    // Indexed by plane first, 0 for luma and 1 for chroma, then by which map of the pair. The
    // comparisons with PlaneUV below supply the first index as a bool.
    OxaInterfacePtr<OxaImage> maps[2][2];
    for (OxaPlaneId id : {OxaPlaneId::PlaneY, OxaPlaneId::PlaneUV}) {
        OxaImage* plane = out->GetPlane(id);
        // A map has one byte per byte of the output plane, packed four to a BGRA texel and rounded
        // up: 1920 bytes need (1920 + 3) / 4 = 480 texels. Its height is that of the full frame,
        // not of a field.
        const int texels = (plane->GetWidth() * plane->GetPixelSize() + 3) / 4;
        for (OxaInterfacePtr<OxaImage>& map : maps[id == OxaPlaneId::PlaneUV])
            if (Device()->AllocImage(OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, texels, plane->GetHeight(), &map) != OxaResult::Ok ||
                map->Zero() != OxaResult::Ok)
                return state.SkipWithError("no motion maps");
    }
    TimeFrames(state, [&] {
        return EachPlane([&](OxaPlaneId id) {
            MotionAdaptiveUnit* unit = id == OxaPlaneId::PlaneY ? &luma : &chroma;
            OxaInterfacePtr<OxaImage>* pair = maps[id == OxaPlaneId::PlaneUV];
            // The maps go in with the same order each time and are not swapped or cleared between
            // frames. They were zeroed once before the loop, so the untimed first frame starts
            // from empty maps and the timed ones from what earlier frames left.
            return unit->Execute(out->GetPlane(id), fields[0]->GetPlane(id), fields[1]->GetPlane(id),
                                 fields[2]->GetPlane(id), pair[0].Get(), pair[1].Get(), 1);
        });
    });
}

// One frame of 1080 rows from five fields of 540 through the directional
// units after warm-up: pull-down detection, angle codes, temporal luma and
// chroma in one launch (TemporalFrame, as the filter calls it), the stores
// carried from frame to frame.
void RunDirectional(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    PullDownDetectCL pullDown(Device(), 0);
    SpatialProcessingCL spatial(Device(), 0);
    TemporalProcessingCL temporal(Device(), 0);
    TemporalChromaProcessingCL chroma(Device(), 0);
    std::unique_ptr<OxaFrameImpl> fields[5];
    // The seeds come out as 0, 1, 0, 1, 2 for i = 0 to 4. Fields of equal parity repeat, as in a
    // still picture, except that the newest one differs from fields 0 and 2.
    for (int i = 0; i < 5; ++i) fields[i] = PatternedFrame(i % 2 + 2 * (i / 4), kWidth, kHeight / 2);
    auto out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!fields[0] || !fields[1] || !fields[2] || !fields[3] || !fields[4] || !out)
        return state.SkipWithError("no frames");
    // Age counts back from the newest field: field(0) is fields[4] and field(4) is fields[0]. The
    // frame is built around field(2), which has two newer and two older neighbours.
    const auto field = [&](int age, OxaPlaneId id) { return fields[4 - age]->GetPlane(id); };
    const int pitch = out->GetPlane(OxaPlaneId::PlaneY)->GetPitch();
    const int rows = kHeight / 2;
    OxaInterfacePtr<OxaImage> codes, pastDiff, futrDiff;
    OxaInterfacePtr<OxaBuffer> motion, record;
    // The stores are sized by the output's pitch, not its width. The codes have 1080 rows and the
    // two difference images 540; motion takes a quarter of the pitch per field row, so a pitch of
    // 1920 would give 540 * 480 = 259,200 bytes. Of the five, pastDiff and the record are zeroed
    // before the first frame.
    if (Device()->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                             OxaMemoryFlags::None, pitch, 2 * rows, &codes) != OxaResult::Ok ||
        Device()->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                             OxaMemoryFlags::None, pitch, rows, &pastDiff) != OxaResult::Ok ||
        Device()->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                             OxaMemoryFlags::None, pitch, rows, &futrDiff) != OxaResult::Ok ||
        Device()->AllocBuffer(OxaMemoryFlags::ReadWrite, static_cast<qor_size>(rows) * (pitch / 4), &motion) !=
            OxaResult::Ok ||
        Device()->AllocBuffer(OxaMemoryFlags::ReadWrite, 32, &record) != OxaResult::Ok ||
        pastDiff->Zero() != OxaResult::Ok || record->Zero() != OxaResult::Ok)
        return state.SkipWithError("no stores");
    OxaImage* outY = out->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* outUV = out->GetPlane(OxaPlaneId::PlaneUV);
    constexpr OxaPlaneId Y = OxaPlaneId::PlaneY, UV = OxaPlaneId::PlaneUV;
    TimeFrames(state, [&] {
        // The record passed here, and the codes passed to the spatial step next, go on to
        // TemporalFrame, so the three calls must keep this order.
        OxaResult r = pullDown.PullDownDetect(record.Get(), field(2, Y), field(0, Y), 0);
        if (r == OxaResult::Ok) r = spatial.SpatialProcessing(outY, codes.Get(), field(2, Y), 0);
        // Filled by position: the output and the motion store, then the middle field, the older
        // one and the newer one. The luma arguments of TemporalFrame likewise name the older
        // fields before the newer ones.
        const DirChromaPlanes chromaPlanes{outUV, motion.Get(), field(2, UV), field(3, UV), field(1, UV)};
        if (r == OxaResult::Ok)
            r = temporal.TemporalFrame(outY, codes.Get(), motion.Get(), pastDiff.Get(), futrDiff.Get(), record.Get(),
                                       field(2, Y), field(3, Y), field(4, Y), field(1, Y), field(0, Y), 0, &chroma,
                                       chromaPlanes);
        return r;
    });
}

// Both planes of a frame denoised against a previous output by the unit (frame or field).
template <class Unit>
void RunDenoise(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    // Unit can be any type built from a device and a number with a Denoise over three planes and a
    // float; RegisterJobs supplies the frame and the field unit.
    Unit unit(Device(), 0);
    auto cur = PatternedFrame(0), prev = PatternedFrame(1), out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!cur || !prev || !out) return state.SkipWithError("no frames");
    TimeFrames(state, [&] {
        return EachPlane([&](OxaPlaneId id) {
            // The output is not fed back as the next previous frame, so each iteration does the
            // same work on the same inputs.
            return unit.Denoise(cur->GetPlane(id), prev->GetPlane(id), out->GetPlane(id), 0.10645f);
        });
    });
}

// The luma plane of a frame enhanced at strength 50.
void RunEdgeEnhancement(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    EdgeEnhancementCL unit(Device(), 0);
    auto in = PatternedFrame(0), out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!in || !out) return state.SkipWithError("no frames");
    TimeFrames(state, [&] {
        // The strength goes in scaled as (s - 1) / 99, so 50 becomes 49 / 99, about 0.495.
        return unit.Enhance(in->GetPlane(OxaPlaneId::PlaneY), out->GetPlane(OxaPlaneId::PlaneY), 49.0f / 99);
    });
}

// The block search of a 1920x1080 level: 120 x 68 blocks of 16 x 16 between
// two patterned frames, from a zero prediction, with half-pel refinement.
void RunMotionSearch(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    MEVectorsSearchAdvKernelGPU unit(Device(), 0);
    auto first = PatternedFrame(0), second = PatternedFrame(1);
    OxaInterfacePtr<VectorsME2> field, history;
    OxaInterfacePtr<OxaBuffer> coeffs, scene;
    // 1920 / 16 gives 120 blocks across. 1080 / 16 is 67.5, rounded up to 68, so the last row of
    // blocks reaches past the bottom of the picture.
    if (!first || !second || VectorsME2::Create(Device(), 120, 68, 16, 16, 1.0f, &field) != OxaResult::Ok ||
        VectorsME2::Create(Device(), 120, 68, 16, 16, 1.0f, &history) != OxaResult::Ok ||
        Device()->AllocBuffer(OxaMemoryFlags::None, 8, &coeffs) != OxaResult::Ok ||
        Device()->AllocBuffer(OxaMemoryFlags::None, 12, &scene) != OxaResult::Ok)
        return state.SkipWithError("no frames");
    coeffs->Zero();
    scene->Zero();
    history->GetVectorsImage()->Zero();
    const oxa_uint32 spline = 1;
    TimeFrames(state, [&] {
        // Cleared on each frame, so a search does not start from the vectors the previous
        // iteration found; without this the later iterations would time another case. The history
        // image and the two buffers are cleared once, before the loop.
        field->GetVectorsImage()->Zero();
        return unit.Search(first->GetPlane(OxaPlaneId::PlaneY), second->GetPlane(OxaPlaneId::PlaneY),
                           field->GetVectorsImage(), coeffs, history->GetVectorsImage(), field->GetAddInfoImage(), 8,
                           0, scene, true, spline);
    });
}

// The levels below a frame's plane down to the fifth (the pyramid scaler's
// default), luma through PyramidScaleY, chroma through PyramidScaleUV.
void RunPyramid(benchmark::State& state, OxaPlaneId id) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    PyramidScaleKernelGPU unit(Device(), 0);
    auto frame = PatternedFrame(0);
    if (!frame) return state.SkipWithError("no frames");
    std::vector<OxaInterfacePtr<OxaImage>> levels(1);
    levels[0] = frame->GetPlane(id);
    const oxa_int32 pixelSize = levels[0]->GetPixelSize();
    for (int k = 1; k < 5; ++k) {
        // The bare image pointer is taken before the vector grows. emplace_back may move the smart
        // pointers to new storage, which would leave a reference to the old last element dangling,
        // while the image itself stays where it is.
        OxaImage* finer = levels.back().Get();
        levels.emplace_back();
        // Each level's size comes from the level above it, not from the frame, so any rounding in
        // the two size functions adds up from level to level.
        if (Device()->AllocImage(finer->GetChannelOrder(), finer->GetChannelType(), OxaTilingMode::Linear,
                                 OxaMemoryFlags::None, PyramidLevelWidth(finer->GetWidth(), pixelSize),
                                 PyramidLevelHeight(finer->GetHeight()), &levels.back()) != OxaResult::Ok)
            return state.SkipWithError("no level image");
    }
    TimeFrames(state, [&] {
        // Starts at 1 because level 0 is the frame's own plane. Each pass reads what the pass
        // before it wrote, so the four calls must run in this order.
        for (size_t k = 1; k < levels.size(); ++k) {
            const OxaResult result = id == OxaPlaneId::PlaneY ? unit.PyramidScaleY(levels[k - 1].Get(), levels[k].Get())
                                                              : unit.PyramidScaleUV(levels[k - 1].Get(), levels[k].Get());
            if (result != OxaResult::Ok) return result;
        }
        return OxaResult::Ok;
    });
}

// The dynamic-contrast filter at its defaults on a patterned frame, from that
// source into the destination: histogram, adjustment, table and chroma gain.
void RunDynamicContrast(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{Device(), &storage, "DynamicContrast"};
    DynamicContrastFilter filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    auto src = PatternedFrame(0), dst = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!src || !dst) return state.SkipWithError("no frames");
    // Both frames are reused each time with one context and one filter, so what the filter keeps
    // between frames carries over, and the untimed first call gives it its start.
    TimeFrames(state, [&] { return filter.Process(&context, src.get(), dst.get()); });
    filter.Terminate();
}

// The false-contour filter on slow ramps quantised to whole levels (bands one
// level apart in both planes).
void RunFalseContours(benchmark::State& state) {
    RunFilterFrom<FalseContoursRemovalFilter>(state, "FalseContoursRemoval", [](int x, int y, int rowBytes, int rows, int) {
        // Runs from 70 to 81: x + y is at most rowBytes + rows - 2, so the quotient stays below
        // 12. On the luma plane the divisor is 1920 + 1080 = 3000, so a band is 250 steps of x + y
        // wide, in diagonals across the picture.
        return 70 + (x + y) * 12 / (rowBytes + rows);
    });
}

// The false-contour filter at its defaults on the first frame of BENCH_Y4M.
void RunFalseContoursReal(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    auto src = Y4mFrame();
    // The frame may be null here. RunFilterOn tests for it and skips the job with an error, so a
    // run without BENCH_Y4M goes on to the other jobs.
    RunFilterOn<FalseContoursRemovalFilter>(state, "FalseContoursRemoval", src.get());
}

// The colour-management filter with all three switches on a patterned frame;
// the vibrance strength alternates, so that its tables are rebuilt every frame.
void RunColorManagement(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{Device(), &storage, "ColorManagement"};
    ColorManagementFilter filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    for (const wchar_t* name : {L"ColorVibranceEnable", L"SkinToneCorrectionEnable", L"BrighterWhitesEnable"})
        filter.SetProperty(name, true);
    auto src = PatternedFrame(0), dst = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!src || !dst) return state.SkipWithError("no frames");
    oxa_int32 strength = 40;
    TimeFrames(state, [&] {
        // Flips between 60 and 40: the untimed first frame uses 60, the first timed one 40.
        // Because no two frames in a row share a strength, tables kept from the previous frame do
        // not fit the next.
        strength = 100 - strength;
        filter.SetProperty(L"ColorVibranceStrength", strength);
        return filter.Process(&context, src.get(), dst.get());
    });
    filter.Terminate();
}

// The scene-change detector on two patterned frames in turn, each in a fresh
// frame context: region histograms and the divergence step.
void RunSceneChange(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl storage;
    OxaPropertyStorageImpl context;
    const OxaFilterParams params{Device(), &storage, "SceneChangeDetector"};
    SceneChangeDetector filter(&params);
    if (filter.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    std::unique_ptr<OxaFrameImpl> frames[2] = {PatternedFrame(0), PatternedFrame(1)};
    if (!frames[0] || !frames[1]) return state.SkipWithError("no frames");
    int n = 0;
    TimeFrames(state, [&] {
        // Removes the record that the previous iteration may have left under this key, so the one
        // context object serves as a fresh one each time.
        context.RemoveProperty(kSceneChangeRecordKey);
        // The counter alternates the two frames, so each is compared with a different predecessor.
        // The same frame is passed as source and destination.
        OxaFrameImpl* frame = frames[n++ % 2].get();
        return filter.Process(&context, frame, frame);
    });
    filter.Terminate();
}

// The frame-rate compensator's units on one 1080p output: the fallback
// analysis of two 240x135 vector fields, the blur and static gain of the
// 960x540 luma, and the interpolation at c = 0.5 on each level's kernel.
void RunFrameRateConversion(benchmark::State& state) {
    constexpr const wchar_t* kFacility = L"bench";
    constexpr const wchar_t* kFile = L"bench";
    if (!Device()) return state.SkipWithError("no OpenCL device");
    // Makes an image and fills it with a pattern seeded by width + height, so images of one kind
    // and size start from the same seed.
    auto image = [](OxaChannelOrder order, int width, int height) {
        OxaInterfacePtr<OxaImage> made;
        if (Device()->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::None,
                                 width, height, &made) == OxaResult::Ok)
            testing_support::WritePlane(made.Get(), testing_support::PatternFor(made.Get(), width + height));
        return made;
    };
    // One vector per 8x8 pixels: 1920 / 8 = 240 across and (1080 + 7) / 8 = 135 down.
    constexpr int kFieldW = kWidth / 8, kFieldH = (kHeight + 7) / 8;
    constexpr OxaChannelOrder R = OxaChannelOrder::R, RGBA = OxaChannelOrder::RGBA;
    auto older = PatternedFrame(0), newer = PatternedFrame(1), out = NewFrame(OxaFrameFormat::NV12, kWidth, kHeight);
    if (!older || !newer || !out) return state.SkipWithError("no frames");
    std::vector<OxaInterfacePtr<OxaImage>> fields;
    for (int i = 0; i < 8; ++i) fields.push_back(image(RGBA, kFieldW, kFieldH));
    // The interpolation's two fields move smoothly, a few pixels a field, as
    // footage's do (the pattern's vectors jump by up to 128 pixels).
    for (int f = 4; f < 6; ++f) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kFieldW) * kFieldH * 4);
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                // Field 5 is the exact negative of field 4. Since the cast drops the fraction
                // towards zero for both signs, the two stay mirror images after conversion too.
                const double sign = f == 4 ? 1.0 : -1.0;
                // The horizontal part lies between 500 and 1100 in size and the vertical part
                // below between 200 and 600, well inside 16 bits. The differing divisors make the
                // waves run at a slant, so neighbouring vectors differ just slightly.
                const auto vx = static_cast<std::int16_t>(sign * (800.0 + 300.0 * std::sin(x / 17.0 + y / 29.0)));
                const auto vy = static_cast<std::int16_t>(sign * (-400.0 + 200.0 * std::cos(y / 13.0 - x / 41.0)));
                std::uint8_t* texel = &bytes[(static_cast<std::size_t>(y) * kFieldW + x) * 4];
                // Each vector is packed as two signed 16-bit numbers, low byte first, x before y.
                // A vx of 800 is 0x0320 and is stored as 0x20, 0x03; a vy of -400 is 0xFE70 and is
                // stored as 0x70, 0xFE.
                texel[0] = static_cast<std::uint8_t>(vx & 0xFF);
                texel[1] = static_cast<std::uint8_t>((vx >> 8) & 0xFF);
                texel[2] = static_cast<std::uint8_t>(vy & 0xFF);
                texel[3] = static_cast<std::uint8_t>((vy >> 8) & 0xFF);
            }
        testing_support::WritePlane(fields[f].Get(), bytes);
    }
    OxaInterfacePtr<OxaImage> statistics = image(RGBA, 256, 1), analysis = image(RGBA, 256, 1);
    // The mask has one more row and column than the vector fields, 241 by 136, as do the corners
    // of a grid of 240 by 135 cells.
    OxaInterfacePtr<OxaImage> result = image(RGBA, 256, 1), mask = image(R, kFieldW + 1, kFieldH + 1);
    OxaInterfacePtr<OxaImage> low = image(R, kWidth / 2, kHeight / 2), blurred[2] = {image(R, kWidth / 2, kHeight / 2),
                                                                                  image(R, kWidth / 2, kHeight / 2)};
    OxaInterfacePtr<OxaImage> history = image(RGBA, kWidth / 8, kHeight / 2), gain = image(RGBA, kWidth / 8, kHeight / 2);
    OxaInterfacePtr<OxaBuffer> scene;
    if (Device()->AllocBuffer(OxaMemoryFlags::ReadWrite, 12, &scene) != OxaResult::Ok || scene->Zero() != OxaResult::Ok)
        return state.SkipWithError("no scene record");
    // These three were filled with the pattern when they were made and are cleared here, while the
    // mask, history and gain images keep theirs for the first, untimed frame.
    for (OxaImage* zeroed : {statistics.Get(), analysis.Get(), result.Get()}) zeroed->Zero();
    FRCVIFallbackAnalysisGPU fallback(Device(), 0);
    FrcVIBlurImageGPU blur(Device(), 0);
    FRCVICalculateStaticGainGPU staticGain(Device(), 0);
    FrcVIInterpolateGPU interpolate(Device(), 0);
    // An aggregate filled by position, so the order must follow the struct's members. It holds
    // bare pointers; the smart pointers above own the images and must outlive the loop. Fields 6
    // and 7 are passed twice.
    const FrcFallbackInputs fallbackIn{fields[0].Get(), fields[1].Get(), fields[2].Get(), fields[3].Get(),
                                       fields[4].Get(), fields[5].Get(), fields[6].Get(), fields[7].Get(),
                                       fields[6].Get(), fields[7].Get(), statistics.Get(), analysis.Get(),
                                       scene.Get(),     result.Get(),    mask.Get(),      6,
                                       25,              50,              256,             32,
                                       true,            0};
    TimeFrames(state, [&]() -> OxaResult {
        OXA_RETURN_IF_FAILED(fallback.Analyse(fallbackIn));
        // Blurs into the first of the two pictures. The second is not touched in the loop and
        // keeps its pattern, so the static gain below compares a blurred picture with an unblurred
        // one.
        OXA_RETURN_IF_FAILED(blur.Blur(low.Get(), blurred[0].Get()));
        OXA_RETURN_IF_FAILED(staticGain.Calculate(blurred[0].Get(), blurred[1].Get(), fields[4].Get(), fields[5].Get(),
                                                  history.Get(), gain.Get(), 8, 2.0f));
        // Runs the interpolation once for each of the levels 0, 1 and 2 on the same inputs. All
        // three write to the same output planes, so the result of the last remains and one
        // iteration includes the time of all three.
        for (oxa_int32 level = 0; level < 3; ++level) {
            // Newer planes come before older ones, and field 5 before field 4, in both pairs. The
            // gain, result and mask are the images that the earlier units of this frame were
            // given, so those calls must come first.
            const FrcInterpolateInputs in{newer->GetPlane(OxaPlaneId::PlaneY), older->GetPlane(OxaPlaneId::PlaneY),
                                          out->GetPlane(OxaPlaneId::PlaneY),   newer->GetPlane(OxaPlaneId::PlaneUV),
                                          older->GetPlane(OxaPlaneId::PlaneUV), out->GetPlane(OxaPlaneId::PlaneUV),
                                          gain.Get(),                           fields[5].Get(),
                                          fields[4].Get(),                      fields[5].Get(),
                                          fields[4].Get(),                      result.Get(),
                                          mask.Get(),                           0.5f,
                                          8,                                    true,
                                          true,                                 false,
                                          level};
            OXA_RETURN_IF_FAILED(interpolate.Interpolate(in));
        }
        return OxaResult::Ok;
    });
}

// Motion estimation at its defaults (High, both directions) behind the pyramid
// scaler, on two patterned frames in turn: every kernel of the estimation.
void RunMotionEstimation(benchmark::State& state) {
    if (!Device()) return state.SkipWithError("no OpenCL device");
    OxaPropertyStorageExImpl scalerStorage, meStorage;
    const OxaFilterParams scalerParams{Device(), &scalerStorage, "PyramidScaler"};
    const OxaFilterParams meParams{Device(), &meStorage, "MotionEstimationVI"};
    PyramidScalerVIFilter scaler(&scalerParams);
    MotionEstimationVIFilter estimation(&meParams);
    if (scaler.Init() != OxaResult::Ok || estimation.Init() != OxaResult::Ok) return state.SkipWithError("Init failed");
    std::unique_ptr<OxaFrameImpl> frames[2] = {PatternedFrame(0), PatternedFrame(1)};
    if (!frames[0] || !frames[1]) return state.SkipWithError("no frames");
    int n = 0;
    // The first computed frame only zeroes the fields: two untimed frames.
    const auto frame = [&] {
        // A new context for each frame, shared by the two filters, so what the scaler puts there
        // for this frame is what the estimation finds. The scaler therefore has to run first, and
        // its failure ends the frame.
        OxaPropertyStorageImpl context;
        OxaFrameImpl* f = frames[n++ % 2].get();
        const OxaResult scaled = scaler.Process(&context, f, f);
        return scaled != OxaResult::Ok ? scaled : estimation.Process(&context, f, f);
    };
    // This is the first of the two untimed frames; the second is the call TimeFrames makes before
    // its own loop.
    if (frame() != OxaResult::Ok) return state.SkipWithError("the job failed");
    TimeFrames(state, frame);
    estimation.Terminate();
    scaler.Terminate();
}

// One launch of a kernel with its arguments over a global size.
struct Launch {
    OxaKernelDesc* desc;
    // Called before each launch to set the kernel's arguments, on every frame and not just the
    // first.
    std::function<void(OxaKernel*)> args;
    // The range the kernel has to cover, before any rounding up to whole work groups.
    qor_size global[2];
    // When set, the kernel is launched with the work-group size it was compiled for; otherwise no
    // local size is given.
    bool groupOfCompileSize;
};

// The stabilisation kernels in the order of a frame's work: border detection
// and motion search on the luma plane (blocks of 32, +-2 pixels), the model,
// the half-size luma, warp-and-fuse and border fill of both planes.
void RunStabilisation(benchmark::State& state) {
    TimingDevice* device = Device();
    if (!device) return state.SkipWithError("no OpenCL device");
    auto cur = PatternedFrame(0), ref = PatternedFrame(1), dst = PatternedFrame(2);
    auto half = NewFrame(OxaFrameFormat::NV12, kWidth / 2, kHeight / 2);
    if (!cur || !ref || !dst || !half) return state.SkipWithError("no frames");
    constexpr int kBlock = 32, kRange = 2;
    // Rounds up to whole blocks: (1920 + 31) / 32 = 60 across and (1080 + 31) / 32 = 34 down, 2040
    // in all. The 34th row is partly below the picture, as 1080 is 33.75 blocks.
    const int blocksX = (kWidth + kBlock - 1) / kBlock, blocksY = (kHeight + kBlock - 1) / kBlock;
    const qor_size blocks = static_cast<qor_size>(blocksX) * blocksY;
    OxaInterfacePtr<OxaBuffer> rows, cols, borders, locations, vectors, model;
    // Sizes are in bytes: four per row and per column for the counts, and eight per block, or
    // 16,320, for the locations and the vectors. Each entry pairs a size with the address that
    // AllocBuffer writes the new buffer to.
    const std::pair<OxaBuffer**, qor_size> buffers[] = {
        {&rows, kHeight * 4}, {&cols, kWidth * 4}, {&borders, 16}, {&locations, blocks * 8}, {&vectors, blocks * 8},
        {&model, 8}};
    for (const auto& [buffer, size] : buffers)
        if (device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, buffer) != OxaResult::Ok)
            return state.SkipWithError("no buffers");
    // The row and column counts and the vectors start at zero. The other three buffers are left as
    // allocated, so the launches that fill them have to come before those that read them.
    for (OxaBuffer* buffer : {rows.Get(), cols.Get(), vectors.Get()}) {
        const std::vector<oxa_uint8> zeros(buffer->GetSize());
        if (buffer->CopyFromHost(OxaSync::Blocking, zeros.size(), zeros.data()) != OxaResult::Ok)
            return state.SkipWithError("no buffers");
    }
    OxaImage* curY = cur->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* refY = ref->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* halfY = half->GetPlane(OxaPlaneId::PlaneY);
    const auto span = [](OxaBuffer* counts, int n, OxaBuffer* out) {
        // Captures by value because counts, n and out are parameters of span and are gone once it
        // returns. The buffers they point to belong to this function and live through the loop.
        return [=](OxaKernel* k) {
            k->SetArgBuffer(0, counts);
            k->SetArgInt(1, n);
            k->SetArgInt(2, 1);
            k->SetArgBuffer(3, out);
        };
    };
    const auto blockGrid = [&](OxaBuffer* first) {
        return [=](OxaKernel* k) {
            // The running index lets one setter serve both kernels. Without a first buffer the
            // locations are argument 0 and the values 60, 34 and 32 follow as 1 to 3; with the
            // model in front, each moves up by one.
            oxa_uint32 i = 0;
            if (first) k->SetArgBuffer(i++, first);
            k->SetArgBuffer(i++, locations);
            k->SetArgInt(i++, blocksX);
            k->SetArgInt(i++, blocksY);
            k->SetArgInt(i++, kBlock);
        };
    };
    const auto warp = [&](OxaPlaneId id) {
        // The id is a parameter and must be copied. The frames are captured by reference, which
        // holds because they outlive the table of launches.
        return [&, id](OxaKernel* k) {
            k->SetArgImage(0, cur->GetPlane(id));
            k->SetArgImage(1, ref->GetPlane(id));
            k->SetArgImage(2, dst->GetPlane(id));
            k->SetArgFloat(3, 1.25f);
            k->SetArgFloat(4, -0.75f);
            k->SetArgFloat(5, 0.5f);
        };
    };
    const auto fill = [&](OxaPlaneId id, int scale) {
        return [&, id, scale](OxaKernel* k) {
            k->SetArgImage(0, cur->GetPlane(id));
            k->SetArgImage(1, dst->GetPlane(id));
            // Left, top, right and bottom of the area inside the border, in pixels of the plane.
            // Luma gets 8, 6, 1912 and 1074; chroma with scale 2 gets 4, 3, 956 and 537, the same
            // area at half size.
            const int edges[] = {8 / scale, 6 / scale, (kWidth - 8) / scale, (kHeight - 6) / scale};
            for (oxa_uint32 i = 0; i < 4; ++i) k->SetArgInt(2 + i, edges[i]);
        };
    };
    const qor_size w = kWidth, h = kHeight, bx = blocksX, by = blocksY;
    using namespace kernels;
    // The order matters, since launches pass data on through the buffers: the first is given the
    // row and column counts that the two scans after it take, the initial locations precede the
    // search, the search precedes the model fit with its vectors, and the model precedes the
    // simplified prediction. A new entry belongs after whatever fills its inputs.
    const Launch launches[] = {
        {&VV2_BorderdetectStatScan,
         [&](OxaKernel* k) {
             k->SetArgImage(0, curY);
             k->SetArgInt(1, 16);
             k->SetArgBuffer(2, rows);
             k->SetArgBuffer(3, cols);
         },
         {h, 1}, false},
        {&VV2_BorderdetectVStatScan, span(cols, kWidth, borders), {1, 1}, false},
        {&VV2_BorderdetectHStatScan, span(rows, kHeight, borders), {1, 1}, false},
        {&VV2_MotionModelGenInitialMEPredictedLocations, blockGrid(nullptr), {bx, by}, false},
        {&VV2_MotionSearch,
         [&](OxaKernel* k) {
             k->SetArgImage(0, curY);
             k->SetArgImage(1, refY);
             k->SetArgBuffer(2, locations);
             k->SetArgBuffer(3, vectors);
             k->SetArgInt(4, blocksX);
             k->SetArgInt(5, blocksY);
             k->SetArgInt(6, kRange);
         },
         {bx, by}, false},
        {&VV2_MotionModelFitToMotionVectorField,
         [&](OxaKernel* k) {
             k->SetArgBuffer(0, vectors);
             // Passes the number of vectors, 60 * 34 = 2040, converted because the argument setter
             // takes a signed 32-bit value.
             k->SetArgInt(1, static_cast<oxa_int32>(blocks));
             k->SetArgBuffer(2, model);
         },
         {1, 1}, false},
        {&VV2_MotionModelGenMEPredictedLocationsSimplified, blockGrid(model), {bx, by}, false},
        {&VV2_ScalingBicubic,
         [&](OxaKernel* k) {
             k->SetArgImage(0, curY);
             k->SetArgImage(1, halfY);
         },
         {w / 2, h / 2}, false},
        {&VV2_WarpFuseYNormalizedBlack, warp(OxaPlaneId::PlaneY), {w, h}, false},
        {&VV2_WarpFuseUVNormalizedBlack, warp(OxaPlaneId::PlaneUV), {w / 2, h / 2}, false},
        {&VV2_WarpFuseYNormalizedEdge, warp(OxaPlaneId::PlaneY), {w, h}, false},
        {&VV2_WarpFuseUVNormalizedEdge, warp(OxaPlaneId::PlaneUV), {w / 2, h / 2}, false},
        {&VV2_WarpFuseYNormalizedMirror, warp(OxaPlaneId::PlaneY), {w, h}, false},
        {&VV2_WarpFuseUVNormalizedMirror, warp(OxaPlaneId::PlaneUV), {w / 2, h / 2}, false},
        {&VV2_WarpFuseBorderFillYNormalized, fill(OxaPlaneId::PlaneY, 1), {w, h}, false},
        {&VV2_WarpFuseBorderFillUVNormalized, fill(OxaPlaneId::PlaneUV, 2), {w / 2, h / 2}, false},
        {&VV2_WarpFuseBorderFillBicubicYLDS,
         [&](OxaKernel* k) {
             k->SetArgImage(0, curY);
             k->SetArgImage(1, dst->GetPlane(OxaPlaneId::PlaneY));
             k->SetArgFloat(2, 1.25f);
             k->SetArgFloat(3, -0.75f);
         },
         {w, h}, true},
    };
    TimeFrames(state, [&] {
        for (const Launch& l : launches) {
            // Looked up by id on each launch, and null ends the frame as a failure. The first,
            // untimed frame goes through the whole table, so kernels built on first request are
            // ready before timing starts.
            OxaKernel* kernel = device->GetKernel(OxaKernelIdOf(*l.desc));
            if (!kernel) return OxaResult::Fail;
            l.args(kernel);
            // With ones in place the rounding below changes nothing. For an entry that asks for
            // its compiled size, the call on the next line overwrites them.
            qor_size local[3] = {1, 1, 1};
            if (l.groupOfCompileSize && kernel->GetCompileWorkgroupSize(local) != OxaResult::Ok) return OxaResult::Fail;
            // Rounds each side up to a multiple of the group size, as a global size has to divide
            // evenly by a given local one. If the group were 32 high, 1080 rows would become (1080
            // + 31) / 32 * 32 = 1088, so such a kernel is also run for items past the picture's
            // edge.
            const qor_size global[2] = {(l.global[0] + local[0] - 1) / local[0] * local[0],
                                        (l.global[1] + local[1] - 1) / local[1] * local[1]};
            const OxaResult result = kernel->Execute(2, nullptr, global, l.groupOfCompileSize ? local : nullptr);
            if (result != OxaResult::Ok) return result;
        }
        return OxaResult::Ok;
    });
}

void Register(const char* name, const std::function<void(benchmark::State&)>& job) {
    // Manual time makes the library use the value from SetIterationTime instead of its own clock,
    // which would include host work and the waits between launches. The added minimum is worked
    // out over the repetitions when a run asks for several.
    benchmark::RegisterBenchmark(name, job)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void RegisterJobs() {
    // The jobs run after RegisterJobs has returned, so the lambdas that use these two settings
    // capture them by value; a reference would dangle by then.
    const Setting bicubic{PropertyScaling, OxaVariant(oxa_int32{1})};
    const Setting gamma{PropertyGamma, OxaVariant(oxa_float{1.5f})};
    Register("Blt/NV12_from_720p_bicubic",
             [=](benchmark::State& s) { RunBlt(s, OxaFrameFormat::NV12, BltSizes::Up, {bicubic}); });
    // At equal sizes with no scaling setting, so the brightness change is the only thing this job
    // adds to a plain NV12 copy.
    Register("Blt/NV12_brightness", [](benchmark::State& s) {
        RunBlt(s, OxaFrameFormat::NV12, BltSizes::Same, {{PropertyBrightness, OxaVariant(oxa_float{10})}});
    });
    Register("Blt/NV12_gamma", [=](benchmark::State& s) { RunBlt(s, OxaFrameFormat::NV12, BltSizes::Same, {gamma}); });
    Register("Blt/BGRA_copy", [](benchmark::State& s) { RunBlt(s, OxaFrameFormat::BGRA, BltSizes::Same, {}); });
    Register("Blt/BGRA_from_720p_bicubic",
             [=](benchmark::State& s) { RunBlt(s, OxaFrameFormat::BGRA, BltSizes::Up, {bicubic}); });
    // Gamma takes the bicubic conversion's other final pass. (Rotated maps, and with them the map
    // forms of the bilinear kernels and the one-pass bicubic conversion, come only from extra blits.)
    Register("Blt/BGRA_from_720p_bicubic_gamma",
             [=](benchmark::State& s) { RunBlt(s, OxaFrameFormat::BGRA, BltSizes::Up, {bicubic, gamma}); });
    Register("Blt/NV12_to_720p_bicubic",
             [=](benchmark::State& s) { RunBlt(s, OxaFrameFormat::NV12, BltSizes::Down, {bicubic}); });
    Register("Blt/NV12_to_720p_lanczos", [](benchmark::State& s) {
        // The scaling property takes 2 here, where the bicubic jobs give 1.
        RunBlt(s, OxaFrameFormat::NV12, BltSizes::Down, {{PropertyScaling, OxaVariant(oxa_int32{2})}});
    });
    Register("Deinterlace/split_fields", RunSplitter);
    Register("Deinterlace/bob", [](benchmark::State& s) { RunFieldsToFrame(s, FieldsToFrame::Bob); });
    Register("Deinterlace/weave", [](benchmark::State& s) { RunFieldsToFrame(s, FieldsToFrame::Weave); });
    Register("Deinterlace/ma2", [](benchmark::State& s) { RunMotionAdaptive(s, false); });
    Register("Deinterlace/caf7", [](benchmark::State& s) { RunMotionAdaptive(s, true); });
    Register("Deinterlace/cadence_statistics", RunCadenceStatistics);
    Register("Deinterlace/cadence_weave", [](benchmark::State& s) { RunFieldsToFrame(s, FieldsToFrame::CadenceWeave); });
    Register("Deinterlace/directional", RunDirectional);
    Register("Deblocking/blocky", RunDeblocking);
    Register("Stabilisation/all", RunStabilisation);
    // The template argument picks the unit; frames, planes and settings are the same for both
    // jobs, so their times can be set side by side.
    Register("Denoise/frame", RunDenoise<FrameTemporalDenoiseCL>);
    Register("Denoise/field", RunDenoise<FieldTemporalDenoiseCL>);
    Register("EdgeEnhancement/luma", RunEdgeEnhancement);
    Register("ColorManagement/all", RunColorManagement);
    Register("DynamicContrast/frame", RunDynamicContrast);
    Register("FalseContours/banded", RunFalseContours);
    Register("FalseContours/real", RunFalseContoursReal);
    Register("MosquitoNoise/units", RunMosquitoNoise);
    Register("MotionEstimation/search", RunMotionSearch);
    Register("MotionEstimation/frame", RunMotionEstimation);
    // Luma and chroma are separate jobs because they go through different kernels, and each then
    // has an iteration time of its own.
    Register("PyramidScaler/luma", [](benchmark::State& state) { RunPyramid(state, OxaPlaneId::PlaneY); });
    Register("PyramidScaler/chroma", [](benchmark::State& state) { RunPyramid(state, OxaPlaneId::PlaneUV); });
    Register("SceneChange/frame", RunSceneChange);
    Register("FrameRateConversion/units", RunFrameRateConversion);
}

}  // namespace

int main(int argc, char** argv) {
    // Taken only when this is the sole argument. It prints from the descriptors and returns before
    // the benchmark library or the device is touched, so it works on a machine without OpenCL.
    if (argc == 2 && std::strcmp(argv[1], "--kernel-table") == 0) {
        for (OxaKernelDesc* k : Kernels()) std::printf("%s %s\n", Narrow(k->idName).c_str(), k->entryName);
        return 0;
    }
    // Initialize takes the library's own flags, such as a name filter, out of the arguments. The
    // jobs have to be registered before the run call, which picks from those it knows by then.
    benchmark::Initialize(&argc, argv);
    RegisterJobs();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
