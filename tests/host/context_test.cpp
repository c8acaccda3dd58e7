// The stand-in context: which devices answer, what their Init calls return,
// and which memory types can then be allocated.
#include <gtest/gtest.h>

#include <string>

#include "qor/context.h"

using namespace qor;

namespace {

// A context is created from a configuration, put through a fixed sequence of calls, and everything
// it answers is recorded in one of these records for comparison with a table row. The order
// matters: handles are read, the Init calls made, handles read again, then each compute device is
// initialised twice and looked up. The separate tests after the table cover what it cannot
// express: identity of devices, bad arguments, and which memory types can be allocated at each
// stage. Table rows fill the fields by position, so reordering them changes what every row means.
struct Answers {
    // Handles before any Init: DX9, DX11 (110), DX11.1 (111), OpenGL, OpenCL.
    bool before[5];
    QOR_RESULT initDX9, initDX11, initOpenCL;
    bool after[5];
    QOR_RESULT dx9Compute, dx9ComputeAgain, dx11Compute, dx11ComputeAgain;
    // GetDeviceCompute of 4, 101, 102 at the end.
    bool compute[3];
};

// A field added to Answers has to be added here too, or a difference in it goes unnoticed.
bool operator==(const Answers& a, const Answers& b) {
    for (int i = 0; i < 5; ++i)
        if (a.before[i] != b.before[i] || a.after[i] != b.after[i]) return false;
    for (int i = 0; i < 3; ++i)
        if (a.compute[i] != b.compute[i]) return false;
    return a.initDX9 == b.initDX9 && a.initDX11 == b.initDX11 && a.initOpenCL == b.initOpenCL &&
           a.dx9Compute == b.dx9Compute && a.dx9ComputeAgain == b.dx9ComputeAgain &&
           a.dx11Compute == b.dx11Compute && a.dx11ComputeAgain == b.dx11ComputeAgain;
}

// Lets a failed comparison print both records in a compact form. With OpenCL alone, the handles
// after Init appear as 00001.
std::ostream& operator<<(std::ostream& os, const Answers& a) {
    const auto flags = [&](const bool* f, int n) {
        for (int i = 0; i < n; ++i) os << f[i];
        os << ' ';
    };
    flags(a.before, 5);
    os << a.initDX9 << ',' << a.initDX11 << ',' << a.initOpenCL << ' ';
    flags(a.after, 5);
    os << a.dx9Compute << ',' << a.dx9ComputeAgain << ',' << a.dx11Compute << ',' << a.dx11ComputeAgain << ' ';
    flags(a.compute, 3);
    return os;
}

struct ContextCase {
    std::string name;
    QORContextConfig config;
    Answers expected;
};

// googletest finds this by name when it prints a parameter, and so shows the case name instead of
// raw bytes.
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

// Fields not set here keep the defaults of QORContextConfig. The rows built from this alone expect
// Init to be needed before any handle but OpenGL's answers.
QORContextConfig Config(bool dx9, bool dx11, bool dx11_1, bool gl, bool cl) {
    QORContextConfig c;
    c.hasDX9 = dx9;
    c.hasDX11 = dx11;
    c.hasDX11_1 = dx11_1;
    c.hasOpenGL = gl;
    c.hasOpenCL = cl;
    return c;
}

// Sets all three flags whichever devices exist. The row ReadyFlagsWithoutDevices relies on that to
// show that a flag alone produces no device.
QORContextConfig Ready(QORContextConfig c) {
    c.dx9Ready = c.dx11Ready = c.openCLReady = true;
    return c;
}

// Works on a copy and returns it, so that a row of the constant table can adjust single fields
// inside its initialiser.
template <class F>
QORContextConfig With(QORContextConfig c, F&& change) {
    change(c);
    return c;
}

// Writes five entries, in the order documented at Answers::before.
void Handles(QORContext* c, bool* out) {
    out[0] = c->GetDX9Device(90) != nullptr;
    out[1] = c->GetDX11Device(110) != nullptr;
    out[2] = c->GetDX11Device(111) != nullptr;
    out[3] = c->GetOpenGLContext() != nullptr;
    out[4] = c->GetOpenCLContext() != nullptr;
}

// Short names that keep the table rows readable.
constexpr QOR_RESULT NO = QOR_NO_DEVICE;
constexpr QOR_RESULT AGAIN = QOR_ALREADY_INITIALIZED;

// The rows show how the devices depend on each other. OpenGL answers without any Init. Both
// compute devices need OpenCL, and the DX11 one needs 11.1 as well: in DX11Without11_1, InitDX11
// succeeds and handle 110 appears, yet InitDX11ComputeDevice reports no device and only the OpenCL
// entry of the last group is set.
const ContextCase kContextCases[] = {
    {"OpenCLOnly", Config(false, false, false, false, true),
     {{0, 0, 0, 0, 0}, NO, NO, QOR_OK, {0, 0, 0, 0, 1}, NO, NO, NO, NO, {1, 0, 0}}},
    {"Everything", Config(true, true, true, true, true),
     {{0, 0, 0, 1, 0}, QOR_OK, QOR_OK, QOR_OK, {1, 1, 1, 1, 1}, QOR_OK, AGAIN, QOR_OK, AGAIN, {1, 1, 1}}},
    {"EverythingReady", Ready(Config(true, true, true, true, true)),
     {{1, 1, 1, 1, 1}, QOR_OK, QOR_OK, QOR_OK, {1, 1, 1, 1, 1}, QOR_OK, AGAIN, QOR_OK, AGAIN, {1, 1, 1}}},
    {"DX11Without11_1", Config(false, true, false, false, true),
     {{0, 0, 0, 0, 0}, NO, QOR_OK, QOR_OK, {0, 1, 0, 0, 1}, NO, NO, NO, NO, {1, 0, 0}}},
    {"Only11_1FlagIsNoDevice", Config(false, false, true, false, true),
     {{0, 0, 0, 0, 0}, NO, NO, QOR_OK, {0, 0, 0, 0, 1}, NO, NO, NO, NO, {1, 0, 0}}},
    {"ReadyFlagsWithoutDevices", Ready(Config(false, false, false, false, false)),
     {{0, 0, 0, 0, 0}, NO, NO, NO, {0, 0, 0, 0, 0}, NO, NO, NO, NO, {0, 0, 0}}},
    {"NoOpenCLMeansNoComputeDevices", Config(true, true, true, false, false),
     {{0, 0, 0, 0, 0}, QOR_OK, QOR_OK, NO, {1, 1, 1, 0, 0}, NO, NO, NO, NO, {0, 0, 0}}},
    {"InitFailuresInjected",
     With(Config(true, true, true, false, true),
          [](QORContextConfig& c) {
              // An injected Init failure is returned as it is and leaves the handle null. The
              // compute devices then report that there is no device.
              c.initDX9Result = QOR_DEVICE_FAILED;
              c.initDX11Result = QOR_FAIL;
              c.initOpenCLResult = QOR_UNSUPPORTED;
          }),
     {{0, 0, 0, 0, 0}, QOR_DEVICE_FAILED, QOR_FAIL, QOR_UNSUPPORTED, {0, 0, 0, 0, 0}, NO, NO, NO, NO, {0, 0, 0}}},
    {"ComputeFailuresInjected",
     With(Config(true, true, true, false, true),
          [](QORContextConfig& c) {
              // A failed compute Init does not count as initialised: the second call repeats the
              // error instead of answering AGAIN.
              c.initDX9ComputeResult = QOR_FAIL;
              c.initDX11ComputeResult = QOR_DEVICE_FAILED;
          }),
     {{0, 0, 0, 0, 0}, QOR_OK, QOR_OK, QOR_OK, {1, 1, 1, 0, 1}, QOR_FAIL, QOR_FAIL, QOR_DEVICE_FAILED,
      QOR_DEVICE_FAILED, {1, 0, 0}}},
    {"AbsentDeviceAnswersConfiguredFailure",
     With(Config(false, false, false, false, false),
          [](QORContextConfig& c) {
              // A configured failure takes precedence over the missing device. DX11 has none
              // configured, so it still answers NO.
              c.initDX9Result = QOR_DEVICE_FAILED;
              c.initOpenCLResult = QOR_FAIL;
              c.initDX9ComputeResult = QOR_UNSUPPORTED;
          }),
     {{0, 0, 0, 0, 0}, QOR_DEVICE_FAILED, NO, QOR_FAIL, {0, 0, 0, 0, 0}, QOR_UNSUPPORTED, QOR_UNSUPPORTED, NO,
      NO, {0, 0, 0}}},
};

class ContextTable : public testing::TestWithParam<ContextCase> {};

TEST_P(ContextTable, DevicesAnswerAsConfigured) {
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(GetParam().config, &context), QOR_OK);
    auto ex = QORQuery<QORContextEx>(context.Get());
    ASSERT_TRUE(ex);
    // Zeroed first, so a field the sequence does not reach compares as false or zero.
    Answers a{};
    Handles(context.Get(), a.before);
    a.initDX9 = context->InitDX9(nullptr);
    a.initDX11 = context->InitDX11(nullptr, 110);
    a.initOpenCL = context->InitOpenCL(nullptr);
    Handles(context.Get(), a.after);
    a.dx9Compute = ex->InitDX9ComputeDevice();
    // The repeated calls tell a device that is already up, which gives AGAIN, from one that failed
    // and gives its error again.
    a.dx9ComputeAgain = ex->InitDX9ComputeDevice();
    a.dx11Compute = ex->InitDX11ComputeDevice();
    a.dx11ComputeAgain = ex->InitDX11ComputeDevice();
    // Same order as Answers::compute.
    const QOR_MEMORY_TYPE types[3] = {QOR_MEMORY_OPENCL, QOR_MEMORY_DX9_COMPUTE, QOR_MEMORY_DX11_COMPUTE};
    for (int i = 0; i < 3; ++i) {
        QORInterface* device = ex->GetDeviceCompute(types[i]);
        a.compute[i] = device != nullptr;
        // A missing device is a valid answer for many rows, so it is recorded and only the type
        // check is skipped.
        if (!device) continue;
        auto compute = QORQuery<QORDeviceCompute>(device);
        ASSERT_TRUE(compute);
        EXPECT_EQ(compute->GetMemoryType(), types[i]);
    }
    EXPECT_EQ(a, GetParam().expected);
}

// The generator puts the case name into the test name. googletest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Configs, ContextTable, testing::ValuesIn(kContextCases),
                         [](const testing::TestParamInfo<ContextCase>& i) { return i.param.name; });

// Starts from a ready context, so the DX9, DX11 and OpenCL handles are there without an Init call.
TEST(Context, DevicesAreDistinctAndComputeDevicesAreSeparate) {
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(Ready(Config(true, true, true, true, true)), &context), QOR_OK);
    auto ex = QORQuery<QORContextEx>(context.Get());
    ASSERT_EQ(ex->InitDX9ComputeDevice(), QOR_OK);
    ASSERT_EQ(ex->InitDX11ComputeDevice(), QOR_OK);
    EXPECT_NE(context->GetDX11Device(110), context->GetDX11Device(111));
    EXPECT_NE(context->GetDX9Device(90), context->GetDX11Device(110));
    // Versions other than the ones offered give null even when a device of that family is ready.
    EXPECT_EQ(context->GetDX9Device(91), nullptr);
    EXPECT_EQ(context->GetDX11Device(100), nullptr);
    EXPECT_NE(ex->GetDeviceCompute(QOR_MEMORY_OPENCL), ex->GetDeviceCompute(QOR_MEMORY_DX9_COMPUTE));
    EXPECT_NE(ex->GetDeviceCompute(QOR_MEMORY_DX9_COMPUTE), ex->GetDeviceCompute(QOR_MEMORY_DX11_COMPUTE));
    // These memory types have no compute device, although every device is configured and ready.
    for (QOR_MEMORY_TYPE t : {QOR_MEMORY_SYSTEM, QOR_MEMORY_DX9, QOR_MEMORY_DX11, QOR_MEMORY_OPENGL})
        EXPECT_EQ(ex->GetDeviceCompute(t), nullptr) << t;
    auto cl = QORQuery<QORDeviceCompute>(ex->GetDeviceCompute(QOR_MEMORY_OPENCL));
    ASSERT_TRUE(cl);
    // Once initialised, Init of the same device or of its own handles succeeds again.
    EXPECT_EQ(context->InitDX9(context->GetDX9Device(90)), QOR_OK);
    EXPECT_EQ(context->InitOpenCL(context->GetOpenCLContext()), QOR_OK);
    EXPECT_EQ(context->InitDX11(nullptr, 111), QOR_OK);
}

// DX11 is present without 11.1, which separates two errors: version 100 is not a valid argument,
// while 111 is valid but has no device.
TEST(Context, BadInitArguments) {
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(Config(true, true, false, false, true), &context), QOR_OK);
    int foreign = 0;
    EXPECT_EQ(context->InitDX9(&foreign), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(context->InitDX11(nullptr, 100), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(context->InitDX11(nullptr, 111), QOR_NO_DEVICE);
    EXPECT_EQ(context->InitOpenCL(&foreign), QOR_INVALID_ARGUMENT);
    // The rejected foreign pointers must not have been adopted as devices.
    EXPECT_EQ(context->GetDX9Device(90), nullptr);
    EXPECT_EQ(context->GetOpenCLContext(), nullptr);
    EXPECT_EQ(QORCreateContext(QORContextConfig{}, nullptr), QOR_INVALID_POINTER);
}

// Memory of a type can be allocated only while its device is there.
TEST(Context, AllocationFollowsTheDevices) {
    QORPtr<QORContext> context;
    ASSERT_EQ(QORCreateContext(Config(true, true, true, false, true), &context), QOR_OK);
    auto ex = QORQuery<QORContextEx>(context.Get());
    // 4, 101 and 102 are the compute types used in the table test. Type 0 is expected to work
    // before any Init.
    const QOR_MEMORY_TYPE types[] = {0, 2, 3, 4, 5, 101, 102};
    const auto results = [&]() {
        std::vector<QOR_RESULT> r;
        for (QOR_MEMORY_TYPE t : types) {
            QORPtr<QORSurface> surface;
            QORPtr<QORBuffer> buffer;
            const QOR_RESULT s = context->AllocSurface(t, QOR_SURFACE_BGRA, 8, 8, &surface);
            // Surface and buffer must agree on the result for every type, so one recorded code
            // stands for both.
            EXPECT_EQ(context->AllocBuffer(t, 64, &buffer), s) << t;
            EXPECT_EQ(s == QOR_OK, surface && buffer) << t;
            r.push_back(s);
        }
        return r;
    };
    EXPECT_EQ(results(), (std::vector<QOR_RESULT>{QOR_OK, NO, NO, NO, NO, NO, NO}));
    ASSERT_EQ(context->InitDX9(nullptr), QOR_OK);
    ASSERT_EQ(context->InitDX11(nullptr, 110), QOR_OK);
    ASSERT_EQ(context->InitOpenCL(nullptr), QOR_OK);
    // The three Init calls enable types 2, 3 and 4. Types 101 and 102 wait for their compute
    // devices, and 5 stays unavailable to the end.
    EXPECT_EQ(results(), (std::vector<QOR_RESULT>{QOR_OK, QOR_OK, QOR_OK, QOR_OK, NO, NO, NO}));
    ASSERT_EQ(ex->InitDX9ComputeDevice(), QOR_OK);
    ASSERT_EQ(ex->InitDX11ComputeDevice(), QOR_OK);
    EXPECT_EQ(results(), (std::vector<QOR_RESULT>{QOR_OK, QOR_OK, QOR_OK, QOR_OK, NO, QOR_OK, QOR_OK}));
    QORPtr<QORSurface> surface;
    // An unknown type is an argument error, not a missing device.
    EXPECT_EQ(context->AllocSurface(7, QOR_SURFACE_BGRA, 8, 8, &surface), QOR_INVALID_ARGUMENT);
}

}  // namespace
