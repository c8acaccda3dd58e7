// The built-in declarations a program is given in place of PoCL's whole header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/builtin_declarations.h"
#include "compute_fixture.h"

namespace {

using namespace qor;
using namespace compute_test;
using qor::detail::BuiltinDeclarations;

// Runs a small sample header through BuiltinDeclarations and checks which function declarations
// survive for a given program text, then builds and runs real kernels that form built-in names by
// token pasting. The sample, the expected declarations and the flags of each case are tied by
// position: flag i speaks of declaration i. The kernel test checks computed values instead of
// filtered text.
const char kHeader[] = R"(// a header of the shape of opencl-c.h
#ifndef _OPENCL_H_
#define _OPENCL_H_

#include "opencl-c-base.h"

#if defined(cl_khr_fp64) // \
   a comment continued
int __ovld __cnfn min(int, int);
#endif
/* a comment; */ float __ovld __cnfn min(float,
                                          float);
uint __ovld convert_uint_sat(float);
uint __ovld convert_uint(float);
float __attribute__((overloadable)) fmax(float, float);
void __ovld vstore4(int4, size_t, __global int *);
#undef __ovld
#endif //_OPENCL_H_
)";

// The form in which declarations come out: comments are gone and the float min, split over two
// lines in the header, is joined with one space.
const std::vector<std::string> kDeclarations = {
    "int __ovld __cnfn min(int, int);", "float __ovld __cnfn min(float, float);", "uint __ovld convert_uint_sat(float);",
    "uint __ovld convert_uint(float);", "float __attribute__((overloadable)) fmax(float, float);",
    "void __ovld vstore4(int4, size_t, __global int *);"};

struct Case {
    const char* text;
    // Needs one flag per declaration, in the same order, since the loop indexes both with i.
    std::vector<bool> kept;  // of kDeclarations
};

TEST(BuiltinDeclarations, AProgramGetsTheBaseThePreprocessorLinesAndTheFunctionsItNames) {
    const BuiltinDeclarations builtins(kHeader, "// the base\n");
    ASSERT_FALSE(builtins.Empty());
    // Whole names count, so fmaxf, minimum and my_fmax select nothing, while min selects both
    // overloads. A paste selects by its leading piece: convert_ keeps convert_uint as well as
    // convert_uint_sat, and vstore keeps vstore4.
    const Case cases[] = {
        {"x = min(a, b);", {true, true, false, false, false, false}},
        {"y = fmaxf(a) + minimum(b) + my_fmax(c);", {false, false, false, false, false, false}},
        {"z = fmax(a, b); convert_uint_sat(c);", {false, false, true, false, true, false}},
        {"#define TO(T, x) convert_ ## T ##_sat(x)\nTO(uint, v)", {false, false, true, true, false, false}},
        {"#define STORE(N) vstore##N\nSTORE(4)(v, 0, p)", {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        const std::string out = builtins.For(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(out.rfind("// the base\n", 0), 0u);
        // The newline right after each directive matters: it is found only if the trailing
        // comment, even one continued by a backslash, was removed.
        for (const char* line : {"#if defined(cl_khr_fp64)\n", "#endif\n", "#undef __ovld\n"})
            EXPECT_NE(out.find(line), std::string::npos) << line;
        for (const char* guard : {"_OPENCL_H_", "opencl-c-base.h", "comment"})
            EXPECT_EQ(out.find(guard), std::string::npos) << guard;
        // Compares in both directions, so a surplus declaration fails just as a missing one does.
        for (std::size_t i = 0; i < kDeclarations.size(); ++i)
            EXPECT_EQ(out.find(kDeclarations[i]) != std::string::npos, c.kept[i]) << kDeclarations[i];
    }
}

// Empty must be true for an empty header, for a declaration with no include guard, and for a
// guarded header that lacks the base include.
TEST(BuiltinDeclarations, AHeaderOfAnotherShapeGivesNone) {
    EXPECT_TRUE(BuiltinDeclarations("", "").Empty());
    EXPECT_TRUE(BuiltinDeclarations("int __ovld min(int, int);\n", "").Empty());
    EXPECT_TRUE(BuiltinDeclarations("#ifndef _OPENCL_H_\n#define _OPENCL_H_\nint min(int, int);\n#endif\n", "").Empty());
}

// Each program maps d[i] through a built-in: one names it through pastes the
// scan follows, the other through a paste it cannot follow (that program
// builds with the whole header).
TEST(BuiltinDeclarations, KernelsNamingBuiltinsThroughPastesBuildAndRun) {
    struct Program {
        const wchar_t* idName;
        const char* source;
        // For 1.0, 2.5 and 3.0 the first program computes 100, 250 and 300, the last saturating to
        // 255, and -1.0 saturates to 0. The second takes the larger of each input and 2.
        std::vector<float> expected;
    };
    const Program programs[] = {
        {L"BuiltinsThroughPastes", R"(
#define TO(T, x) convert_##T##_sat(x)
__kernel void map(__global float* d) { d[get_global_id(0)] = (float)TO(uchar, d[get_global_id(0)] * 100.0f); }
)",
         {0.0f, 100.0f, 250.0f, 255.0f}},
        {L"BuiltinsThroughAHiddenPaste", R"(
#define CAT(a, b) a##b
__kernel void map(__global float* d) { d[get_global_id(0)] = CAT(fm, ax)(d[get_global_id(0)], 2.0f); }
)",
         {2.0f, 2.0f, 2.5f, 3.0f}},
    };
    const std::vector<float> in = {-1.0f, 1.0f, 2.5f, 3.0f};
    for (const Program& p : programs) {
        SCOPED_TRACE(p.source);
        auto kernel = BuildKernel(p.idName, "map", p.source);
        ASSERT_TRUE(kernel);
        Buffer d(in.size() * sizeof(float));
        ASSERT_EQ(Device()->CopyBufferFromHost(d.Mem(), 0, in.data(), in.size() * sizeof(float), true), QOR_OK);
        ASSERT_EQ(SetArg(kernel.Get(), 0, d.Mem()), QOR_OK);
        // One work item per float, as each kernel rewrites only the element at its own global id.
        const qor_size global = in.size();
        ASSERT_EQ(kernel->Execute(1, nullptr, &global, nullptr), QOR_OK);
        EXPECT_EQ(d.Read<float>(in.size()), p.expected);
    }
}

}  // namespace
