// What a 1920x1080 frame's moves between host memory and the device cost in
// steady state: Convert of a host surface to the OpenCL type and back, and
// one frame through the component from a host input to a host output. Each
// reports per iteration (a Convert there and back, or a frame) the page
// faults of the process (new memory touched), the operator new calls and
// their bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "qor/context.h"
#include "videoprocessor/video_processor.h"

namespace {

std::atomic<long> g_newCalls{0};
std::atomic<long> g_newBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
    g_newBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes free here for a mismatch with the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace qor;

constexpr int kWidth = 1920, kHeight = 1080;

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Counts what the timed loop does and reports it per iteration.
class PerFrame {
public:
    PerFrame() : m_faults(PageFaults()), m_calls(g_newCalls.load()), m_bytes(g_newBytes.load()) {}
    void Report(benchmark::State& state) const {
        const auto per = [&](double v) { return benchmark::Counter(v / static_cast<double>(state.iterations())); };
        state.counters["faults"] = per(static_cast<double>(PageFaults() - m_faults));
        state.counters["news"] = per(static_cast<double>(g_newCalls.load() - m_calls));
        state.counters["newBytes"] = per(static_cast<double>(g_newBytes.load() - m_bytes));
    }

private:
    long m_faults, m_calls, m_bytes;
};

QORPtr<QORContext> OpenCLContext() {
    QORContextConfig config;
    config.openCLReady = true;
    QORPtr<QORContext> context;
    return QORCreateContext(config, &context) == QOR_OK ? context : QORPtr<QORContext>();
}

// Convert of a host NV12 surface to the OpenCL type (argument 0) or back (1),
// timed alone.
void BM_Convert(benchmark::State& state) {
    QORPtr<QORContext> context = OpenCLContext();
    QORPtr<QORSurface> surface;
    if (!context || context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, kWidth, kHeight, &surface) != QOR_OK)
        return state.SkipWithError("no OpenCL surface");
    QORPtr<QORSurfaceEx> ex = QORQuery<QORSurfaceEx>(surface.Get());
    const bool toDevice = state.range(0) == 0;
    const QOR_MEMORY_TYPE timed = toDevice ? QOR_MEMORY_OPENCL : QOR_MEMORY_SYSTEM;
    const QOR_MEMORY_TYPE other = toDevice ? QOR_MEMORY_SYSTEM : QOR_MEMORY_OPENCL;
    ex->Convert(other);
    const PerFrame counts;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QOR_RESULT r = ex->Convert(timed);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (r != QOR_OK || ex->Convert(other) != QOR_OK) return state.SkipWithError("Convert failed");
    }
    counts.Report(state);
}
BENCHMARK(BM_Convert)->ArgName("back")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame through the component as the tool sends it: a host NV12 input
// (two surfaces taken in turn), a host output of OutputFormat (argument) from
// the pool, read and given back.
void BM_ComponentFrame(benchmark::State& state) {
    QORPtr<QORContext> context;
    if (QORCreateContext(QORContextConfig{}, &context) != QOR_OK) return state.SkipWithError("no context");
    QORPtr<QORVideoProcessorImpl> component(new QORVideoProcessorImpl(context.Get()));
    QORVariant format;
    QORVariantAssignInt64(&format, state.range(0));
    if (component->SetProperty(L"OutputFormat", format) != QOR_OK ||
        component->Init(QOR_SURFACE_NV12, kWidth, kHeight) != QOR_OK)
        return state.SkipWithError("Init failed");
    QORPtr<QORSurface> inputs[2];
    for (QORPtr<QORSurface>& input : inputs)
        if (context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, kWidth, kHeight, &input) != QOR_OK)
            return state.SkipWithError("no input");
    const auto frame = [&](long i) {
        QORSurface* input = inputs[i % 2].Get();
        if (input->GetMemoryType() != QOR_MEMORY_SYSTEM) QORQuery<QORSurfaceEx>(input)->Convert(QOR_MEMORY_SYSTEM);
        static_cast<std::uint8_t*>(input->GetPlaneByIndex(0)->GetNative())[0] = static_cast<std::uint8_t>(i);
        input->SetPts(i);
        QORData* out = nullptr;
        const bool ok = component->SubmitInput(input) == QOR_OK && component->QueryOutput(&out) == QOR_OK && out;
        QORPtr<QORData> held(out, false);
        QORPtr<QORSurface> surface = QORQuery<QORSurface>(out);
        return ok && surface && surface->GetMemoryType() == QOR_MEMORY_SYSTEM &&
               surface->GetPlaneByIndex(0)->GetNative() != nullptr;
    };
    for (long i = 0; i < 4; ++i)
        if (!frame(i)) return state.SkipWithError("frame failed");
    long i = 4;
    const PerFrame counts;
    for (auto _ : state)
        if (!frame(i++)) return state.SkipWithError("frame failed");
    counts.Report(state);
}
BENCHMARK(BM_ComponentFrame)->ArgName("format")->Arg(QOR_SURFACE_NV12)->Arg(QOR_SURFACE_BGRA)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
