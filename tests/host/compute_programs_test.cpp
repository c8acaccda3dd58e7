// The program registry and kernel building.
#include <gtest/gtest.h>
#include <unistd.h>

#include "compute_fixture.h"
#include "support/trace_capture.h"

namespace {

using namespace qor;
using namespace compute_test;

// Returns the id by value, which rules out ASSERT macros here, so a failed registration is
// recorded and the id handed back stays 0. The size comes from the string, so no terminating zero
// is counted as part of the program.
qor_uint64 Register(const wchar_t* idName, const char* entry, const std::string& source, const char* options) {
    qor_uint64 id = 0;
    EXPECT_EQ(QORGetProgramsCompute()->RegisterProgramBinary(
                  &id, idName, entry, source.size(), reinterpret_cast<const unsigned char*>(source.data()), options),
              QOR_OK);
    return id;
}

// fixed_size stores a 1 at y * global width + x, so the words it sets show which global size
// really ran. copy_words has no required work-group size and serves as the opposite case.
const char kCopySource[] = R"(
__kernel void copy_words(__global const uint* src, __global uint* dst) {
    dst[get_global_id(0)] = src[get_global_id(0)];
}
__kernel __attribute__((reqd_work_group_size(8, 2, 1))) void fixed_size(__global uint* dst) {
    dst[get_global_id(1) * get_global_size(0) + get_global_id(0)] = 1;
}
)";

TEST(ComputePrograms, IdsFollowTheIdNameOverIdenticalBytes) {
    // Bytes, entry and options are the same in both calls, so only the id name can tell the two
    // programs apart.
    const qor_uint64 first = Register(L"ProgramsCopyA", "copy_words", kCopySource, " -Dcl_tovek_media_ops2");
    const qor_uint64 second = Register(L"ProgramsCopyB", "copy_words", kCopySource, " -Dcl_tovek_media_ops2");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // Registering the same program again must give back its first id, which lets other tests
    // register these names without caring which test runs first.
    EXPECT_EQ(Register(L"ProgramsCopyA", "copy_words", kCopySource, " -Dcl_tovek_media_ops2"), first);
    EXPECT_EQ(Register(L"ProgramsCopyB", "copy_words", kCopySource, " -Dcl_tovek_media_ops2"), second);
    // The options are part of the identity too: the same name and bytes with one more define make
    // another program.
    EXPECT_NE(Register(L"ProgramsCopyA", "copy_words", kCopySource, "-DX -Dcl_tovek_media_ops2"), first);

    qor_uint64 id = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(kCopySource);
    // Each of the three calls passes null for just one of entry, bytes and options, so every check
    // is reached on its own.
    EXPECT_EQ(QORGetProgramsCompute()->RegisterProgramBinary(&id, L"X", nullptr, 1, bytes, ""), QOR_INVALID_POINTER);
    EXPECT_EQ(QORGetProgramsCompute()->RegisterProgramBinary(&id, L"X", "e", 1, nullptr, ""), QOR_INVALID_POINTER);
    EXPECT_EQ(QORGetProgramsCompute()->RegisterProgramBinary(&id, L"X", "e", 1, bytes, nullptr), QOR_INVALID_POINTER);
}

// The words that a kernel copy_words gives back for words.
std::vector<unsigned> CopyThrough(QORComputeKernel* kernel, const std::vector<unsigned>& words) {
    const qor_size bytes = words.size() * sizeof(unsigned);
    const qor_size global = words.size();
    Buffer src(bytes), dst(bytes);
    // Stops at the first call that fails and returns an empty vector, which cannot equal the
    // non-empty words the callers compare with.
    if (Device()->CopyBufferFromHost(src.Mem(), 0, words.data(), bytes, true) != QOR_OK ||
        SetArg(kernel, 0, src.Mem()) != QOR_OK || SetArg(kernel, 1, dst.Mem()) != QOR_OK ||
        kernel->Execute(1, nullptr, &global, nullptr) != QOR_OK)
        return {};
    return dst.Read<unsigned>(words.size());
}

TEST(ComputePrograms, KernelsNameTheirIdAndRun) {
    QORPtr<QORComputeKernel> a, b;
    ASSERT_EQ(Device()->GetKernel(Register(L"ProgramsCopyA", "copy_words", kCopySource, " -Dcl_tovek_media_ops2"), &a),
              QOR_OK);
    ASSERT_EQ(Device()->GetKernel(Register(L"ProgramsCopyB", "copy_words", kCopySource, " -Dcl_tovek_media_ops2"), &b),
              QOR_OK);
    // Both kernels come from identical bytes, so these names are right only if a kernel is tied to
    // its id and not shared by source.
    EXPECT_STREQ(a->GetIdName(), L"ProgramsCopyA");
    EXPECT_STREQ(b->GetIdName(), L"ProgramsCopyB");

    const std::vector<unsigned> words = {1, 2, 3, 0xFFFFFFFF, 5};
    EXPECT_EQ(CopyThrough(a.Get(), words), words);
    const qor_size global = 5;
    // Zero dimensions are refused even though a global size is given.
    EXPECT_EQ(a->Execute(0, nullptr, &global, nullptr), QOR_INVALID_ARGUMENT);

    // Starts from 9 so that the 0 below must have been written by the call; copy_words declares no
    // required size, and that is reported as 0.
    qor_size local[3] = {9, 9, 9};
    ASSERT_EQ(a->GetCompileWorkgroupSize(local), QOR_OK);
    EXPECT_EQ(local[0], 0u);
}

TEST(ComputePrograms, CompileSizeIsReportedAndTheGlobalSizeRoundedUp) {
    auto kernel = BuildKernel(L"ProgramsFixedSize", "fixed_size", kCopySource);
    ASSERT_TRUE(kernel);
    qor_size local[3] = {0, 0, 0};
    ASSERT_EQ(kernel->GetCompileWorkgroupSize(local), QOR_OK);
    EXPECT_EQ(local[0], 8u);
    EXPECT_EQ(local[1], 2u);
    EXPECT_EQ(local[2], 1u);
    // 13 x 3 becomes 16 x 4; without a local size the compile size is used.
    Buffer out(16 * 4 * 4);
    ASSERT_EQ(SetArg(kernel.Get(), 0, out.Mem()), QOR_OK);
    const qor_size global[2] = {13, 3};
    ASSERT_EQ(kernel->Execute(2, nullptr, global, local), QOR_OK);
    // All 64 words being 1 proves the rounding: 13 x 3 unrounded would run only 39 items and, with
    // a width of 13, leave the last words unset.
    EXPECT_EQ(out.Read<unsigned>(64), std::vector<unsigned>(64, 1));
    ASSERT_EQ(kernel->Execute(2, nullptr, global, nullptr), QOR_OK);
}

TEST(ComputePrograms, ABuildFailureIsTracedEachTimeAndTriedAgain) {
    // Registering does not compile, so broken source still gets an id and the error appears only
    // in GetKernel.
    const qor_uint64 id = Register(L"ProgramsBroken", "broken", "__kernel void broken() { not_a_function(); }", "");
    testing_support::TraceCapture traces;
    QORPtr<QORComputeKernel> kernel;
    EXPECT_EQ(Device()->GetKernel(id, &kernel), QOR_FAIL);
    EXPECT_FALSE(kernel);
    ASSERT_EQ(traces.Records().size(), 1u);
    EXPECT_EQ(traces.Records()[0].level, QOR_TRACE_ERROR);
    EXPECT_TRUE(traces.Contains(L"\"ProgramsBroken\""));
    EXPECT_TRUE(traces.Contains(L"not_a_function"));
    // A second request must fail with a trace of its own, so the count goes from 1 to 2; a
    // remembered failure returned silently would leave it at 1.
    EXPECT_EQ(Device()->GetKernel(id, &kernel), QOR_FAIL);
    EXPECT_EQ(traces.Records().size(), 2u);
}

TEST(ComputePrograms, UnknownIdsAndEntriesFail) {
    QORPtr<QORComputeKernel> kernel;
    // Ids that were never handed out are an invalid argument, while a registered program that
    // lacks its entry, as below, is a plain failure.
    EXPECT_EQ(Device()->GetKernel(0, &kernel), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(Device()->GetKernel(0xFFFFFFFFull, &kernel), QOR_INVALID_ARGUMENT);
    testing_support::TraceCapture traces;
    // The source itself compiles; what fails is finding a kernel called missing in it, and the
    // trace has to name that entry.
    EXPECT_EQ(Device()->GetKernel(Register(L"ProgramsNoEntry", "missing", kCopySource, " -Dcl_tovek_media_ops2"), &kernel),
              QOR_FAIL);
    EXPECT_TRUE(traces.Contains(L"\"missing\""));
}

// Prepared programs are built by workers where they can be; a program that
// does not build is still traced once, with its log, when its kernel is asked for.
TEST(ComputePrograms, PreparedKernelsRunAndABrokenOneIsTracedAtItsGetKernel) {
    // The process id makes the source bytes differ between runs, so a result kept from another run
    // cannot answer for this one. The newline ends the comment when the tag follows code on the
    // same line.
    const std::string tag = " // prepared " + std::to_string(getpid()) + "\n";
    const qor_uint64 good = Register(L"PreparedCopy", "copy_words", kCopySource + tag, " -Dcl_tovek_media_ops2");
    const qor_uint64 broken =
        Register(L"PreparedBroken", "broken", "__kernel void broken() { not_a_function(); }" + tag, "");
    // An unknown id in the list does not fail PrepareKernels; it is reported when its kernel is
    // asked for at the end of the test.
    const qor_uint64 ids[] = {good, broken, 0xFFFFFFFFull};
    EXPECT_EQ(Device()->PrepareKernels(nullptr, 1), QOR_INVALID_POINTER);
    testing_support::TraceCapture traces;
    ASSERT_EQ(Device()->PrepareKernels(ids, 3), QOR_OK);

    QORPtr<QORComputeKernel> kernel;
    ASSERT_EQ(Device()->GetKernel(good, &kernel), QOR_OK);
    const std::vector<unsigned> words = {9, 8, 7, 6};
    EXPECT_EQ(CopyThrough(kernel.Get(), words), words);
    // The broken program may already have failed in a worker by now, but nothing is traced until
    // its own GetKernel.
    EXPECT_TRUE(traces.Records().empty());

    EXPECT_EQ(Device()->GetKernel(broken, &kernel), QOR_FAIL);
    ASSERT_EQ(traces.Records().size(), 1u);
    EXPECT_TRUE(traces.Contains(L"\"PreparedBroken\""));
    EXPECT_TRUE(traces.Contains(L"not_a_function"));
    EXPECT_EQ(Device()->GetKernel(0xFFFFFFFFull, &kernel), QOR_INVALID_ARGUMENT);
}

}  // namespace
