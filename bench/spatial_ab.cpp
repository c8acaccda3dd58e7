// The directional spatial pass (HD 1) of two source trees in one process, for
// a change measured on a host whose speed moves under both builds: each tree's
// program text (its prelude, directional_math.cl.h and directional_spatial.cl)
// is built on the OpenCL device, both run on the first top field of a 1080p
// y4m file, and the rounds launch them in turn (three launches each, the best
// taken). The counters: the median of the rounds' new / old ratios, its
// quartiles and each tree's best launch in milliseconds; "same" is 1 when
// both gave the same bytes. Run it with POCL_MAX_PTHREAD_COUNT=1 and taskset
// for one device thread on one core.
// Environment: BENCH_OLD_TREE and BENCH_NEW_TREE (checkouts' top folders),
// BENCH_Y4M (a 1920x1080 y4m file), BENCH_ROUNDS (default 20). Not run by CI.
#include <benchmark/benchmark.h>

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFieldRows = kHeight / 2;
// The stand-in's plane header: eight 32-bit words in front of the rows.
constexpr size_t kHeaderBytes = 128;

template <class T, cl_int (*Release)(T)>
struct ClRelease {
    void operator()(T object) const { Release(object); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cl_context>, ClRelease<cl_context, clReleaseContext>>;
using Queue =
    std::unique_ptr<std::remove_pointer_t<cl_command_queue>, ClRelease<cl_command_queue, clReleaseCommandQueue>>;
using Program = std::unique_ptr<std::remove_pointer_t<cl_program>, ClRelease<cl_program, clReleaseProgram>>;
using Kernel = std::unique_ptr<std::remove_pointer_t<cl_kernel>, ClRelease<cl_kernel, clReleaseKernel>>;
using Memory = std::unique_ptr<std::remove_pointer_t<cl_mem>, ClRelease<cl_mem, clReleaseMemObject>>;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A plane of width x rows bytes (width a multiple of 64, so also its pitch).
Memory Plane(cl_context context, int width, int rows, const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> bytes(kHeaderBytes + static_cast<size_t>(width) * rows);
    const cl_uint header[8] = {static_cast<cl_uint>(width), static_cast<cl_uint>(rows), 1, static_cast<cl_uint>(width),
                               static_cast<cl_uint>(rows), static_cast<cl_uint>(width), 0, 0};
    std::copy(reinterpret_cast<const unsigned char*>(header), reinterpret_cast<const unsigned char*>(header + 8),
              bytes.begin());
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + kHeaderBytes);
    return Memory(
        clCreateBuffer(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, bytes.size(), bytes.data(), nullptr));
}

std::vector<unsigned char> Read(cl_command_queue queue, cl_mem plane, size_t size) {
    std::vector<unsigned char> bytes(size);
    clEnqueueReadBuffer(queue, plane, CL_TRUE, 0, size, bytes.data(), 0, nullptr, nullptr);
    return bytes;
}

// One tree's spatial pass with its own output planes and its work items' pixels
// (columns and rows).
struct Version {
    Program program;
    Kernel kernel;
    Memory out, codes;
    int span = 0, rows = 0;
};

// The value of the first of names that the text defines, else 0.
int Defined(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const size_t at = text.find(std::string("#define ") + name + " ");
        if (at != std::string::npos) return std::atoi(text.c_str() + at + std::strlen(name) + 9);
    }
    return 0;
}

bool Build(cl_context context, cl_device_id device, const std::string& tree, cl_mem field, Version* v) {
    const std::string folder = tree + "/component/features/deinterlace/";
    const std::string math = Slurp(folder + "directional_math.cl.h");
    const std::string text =
        Slurp(tree + "/host/cl/prelude.cl") + "\n" + math + "\n" + Slurp(folder + "directional_spatial.cl");
    v->span = Defined(math, {"DIR_SSPAN", "DIR_SPAN"});
    v->rows = Defined(math, {"DIR_SROWS"});
    if (v->span <= 0 || v->rows <= 0) return false;
    const char* source = text.c_str();
    v->program.reset(clCreateProgramWithSource(context, 1, &source, nullptr, nullptr));
    if (!v->program || clBuildProgram(v->program.get(), 1, &device, "-D HD=1 -Dcl_tovek_media_ops2", nullptr,
                                      nullptr) != CL_SUCCESS)
        return false;
    v->kernel.reset(clCreateKernel(v->program.get(), "SpatialProcessing", nullptr));
    v->out = Plane(context, kWidth, kHeight, {});
    v->codes = Plane(context, kWidth, kHeight, {});
    if (!v->kernel || !v->out || !v->codes) return false;
    const cl_int words = kWidth / 4, top = 0;
    const cl_mem args[3] = {v->out.get(), v->codes.get(), field};
    for (cl_uint i = 0; i < 3; ++i) clSetKernelArg(v->kernel.get(), i, sizeof(cl_mem), &args[i]);
    clSetKernelArg(v->kernel.get(), 3, sizeof(cl_int), &words);
    clSetKernelArg(v->kernel.get(), 4, sizeof(cl_int), &top);
    return true;
}

// Milliseconds of one launch, waited for.
double Launch(cl_command_queue queue, const Version& v) {
    const size_t global[2] = {static_cast<size_t>((kWidth + v.span - 1) / v.span),
                              static_cast<size_t>((kFieldRows + v.rows - 1) / v.rows)};
    const size_t local[2] = {1, 1};
    const auto start = std::chrono::steady_clock::now();
    clEnqueueNDRangeKernel(queue, v.kernel.get(), 2, nullptr, global, local, 0, nullptr, nullptr);
    clFinish(queue);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The top field of the first frame's luma.
std::vector<unsigned char> TopField(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<unsigned char> frame(static_cast<size_t>(kWidth) * kHeight), field(frame.size() / 2);
    in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    if (!in || line != "FRAME") return {};
    for (int i = 0; i < kFieldRows; ++i)
        std::copy_n(frame.begin() + 2 * i * kWidth, kWidth, field.begin() + static_cast<size_t>(i) * kWidth);
    return field;
}

void RunSpatialAB(benchmark::State& state) {
    const char* oldTree = std::getenv("BENCH_OLD_TREE");
    const char* newTree = std::getenv("BENCH_NEW_TREE");
    const char* y4m = std::getenv("BENCH_Y4M");
    if (!oldTree || !newTree || !y4m) return state.SkipWithError("set BENCH_OLD_TREE, BENCH_NEW_TREE and BENCH_Y4M");
    const int rounds = std::max(4, std::atoi(std::getenv("BENCH_ROUNDS") ? std::getenv("BENCH_ROUNDS") : "20"));
    const std::vector<unsigned char> pixels = TopField(y4m);
    if (pixels.empty()) return state.SkipWithError("not a 1920x1080 y4m file");
    cl_platform_id platform;
    cl_device_id device;
    if (clGetPlatformIDs(1, &platform, nullptr) != CL_SUCCESS ||
        clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device, nullptr) != CL_SUCCESS)
        return state.SkipWithError("no OpenCL device");
    const Context context(clCreateContext(nullptr, 1, &device, nullptr, nullptr, nullptr));
    const Queue queue(clCreateCommandQueue(context.get(), device, 0, nullptr));
    const Memory field = Plane(context.get(), kWidth, kFieldRows, pixels);
    std::array<Version, 2> versions;
    if (!queue || !field || !Build(context.get(), device, oldTree, field.get(), &versions[0]) ||
        !Build(context.get(), device, newTree, field.get(), &versions[1]))
        return state.SkipWithError("a tree's spatial program does not build");
    for (const Version& v : versions) Launch(queue.get(), v);
    const size_t bytes = kHeaderBytes + static_cast<size_t>(kWidth) * kHeight;
    const bool same =
        Read(queue.get(), versions[0].out.get(), bytes) == Read(queue.get(), versions[1].out.get(), bytes) &&
        Read(queue.get(), versions[0].codes.get(), bytes) == Read(queue.get(), versions[1].codes.get(), bytes);
    for (auto _ : state) {
        std::vector<double> ratios;
        std::array<double, 2> best = {1e9, 1e9};
        for (int r = 0; r < rounds; ++r) {
            std::array<double, 2> round = {1e9, 1e9};
            // Which tree goes first alternates from round to round.
            for (int k = 0; k < 6; ++k) {
                const int v = (r + k) % 2;
                round[v] = std::min(round[v], Launch(queue.get(), versions[v]));
            }
            ratios.push_back(round[1] / round[0]);
            for (int v = 0; v < 2; ++v) best[v] = std::min(best[v], round[v]);
        }
        std::sort(ratios.begin(), ratios.end());
        state.SetIterationTime(best[1] / 1000);
        state.counters["new_over_old"] = ratios[ratios.size() / 2];
        state.counters["q1"] = ratios[ratios.size() / 4];
        state.counters["q3"] = ratios[3 * ratios.size() / 4];
        state.counters["old_ms"] = best[0];
        state.counters["new_ms"] = best[1];
        state.counters["same"] = same;
    }
}

}  // namespace

BENCHMARK(RunSpatialAB)->Name("Deinterlace/directional_spatial_ab")->UseManualTime()->Iterations(1);
BENCHMARK_MAIN();
