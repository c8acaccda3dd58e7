// The process-wide kernel registry, starting empty in this binary.
#include <gtest/gtest.h>

#include "oxa/kernel_registry.h"
#include "oxa/kernel_table.h"
#include "support/trace_capture.h"

using namespace oxa;

namespace {

// Registers three kernels from descriptor rows, then checks that repeats give the old id and that
// bad ids or null arguments give 0 and leave a trace. The steps share one registry and depend on
// their order, since the expected ids count from its empty state.
const char kSource[] = "__kernel void k() {}";

TEST(KernelRegistry, TableRegistersAsOneTwoThreeAndAgainGivesTheSameIds) {
    OxaKernelDesc rows[] = {{L"First", "k", kSource, sizeof(kSource) - 1, "-DFMT_8"},
                            {L"Second", "k", kSource, sizeof(kSource) - 1, "-DFMT_8_8"},
                            {L"Third", "k", kSource, sizeof(kSource) - 1, ""}};
    for (oxa_uint64 i = 0; i < 3; ++i) EXPECT_EQ(OxaKernelIdOf(rows[i]), i + 1);
    EXPECT_NE(GetQORKernelId(1), GetQORKernelId(2));
    // Same name, entry, program and options as the second row, so id 2 comes back instead of a new
    // id 4.
    EXPECT_EQ(RegisterKernel(L"Second", "k", sizeof(kSource) - 1, reinterpret_cast<const oxa_uint8*>(kSource),
                             "-DFMT_8_8"),
              2u);

    testing_support::TraceCapture traces;
    EXPECT_EQ(GetQORKernelId(0), 0u);
    // Three kernels are registered, so 4 is the first id past the end.
    EXPECT_EQ(GetQORKernelId(4), 0u);
    EXPECT_TRUE(traces.Has(L"Assertion failed:oxaKernelId >= 0 && oxaKernelId < registeredQORKernels.size()"));
    const auto* program = reinterpret_cast<const oxa_uint8*>(kSource);
    EXPECT_EQ(RegisterKernel(L"X", nullptr, 1, program, ""), 0u);
    EXPECT_EQ(RegisterKernel(L"X", "k", 1, nullptr, ""), 0u);
    EXPECT_EQ(RegisterKernel(L"X", "k", 1, program, nullptr), 0u);
    EXPECT_TRUE(traces.Has(L"Assertion failed:kernel_name != 0"));
    EXPECT_TRUE(traces.Has(L"Assertion failed:pData != 0"));
    EXPECT_TRUE(traces.Has(L"Assertion failed:option != 0"));

    // The null entry name makes registration fail, and the row's id stays 0.
    OxaKernelDesc failed{L"Failed", nullptr, kSource, 1, ""};
    EXPECT_EQ(OxaKernelIdOf(failed), 0u);
    EXPECT_EQ(failed.id, 0u);
}

}  // namespace
