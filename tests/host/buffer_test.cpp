// Stand-in buffers in every memory type.
#include <gtest/gtest.h>

#include "compute/cl_device.h"
#include "surface_access.h"

using namespace qor;
using host_test::FullContext;

namespace {

// Allocates a zero-filled buffer of 1000 bytes in each listed memory type and checks its type,
// size, timestamp and contents. Contents come back through the type's own compute device when it
// is compute memory, and straight from the native pointer otherwise. A size of zero and a null
// output pointer must each be refused with their own error code.
TEST(Buffer, EveryMemoryType) {
    auto ex = QORQuery<QORContextEx>(FullContext());
    for (QOR_MEMORY_TYPE t : {0u, 2u, 3u, 4u, 5u, 101u, 102u}) {
        SCOPED_TRACE(t);
        QORPtr<QORBuffer> b;
        ASSERT_EQ(FullContext()->AllocBuffer(t, 1000, &b), QOR_OK);
        EXPECT_EQ(b->GetMemoryType(), t);
        EXPECT_EQ(b->GetSize(), 1000u);
        ASSERT_NE(b->GetNative(), nullptr);
        EXPECT_TRUE(QORQuery<QORData>(b.Get()));
        b->SetPts(5);
        EXPECT_EQ(b->GetPts(), 5);
        // Starts at 0xFF so that a copy which wrote nothing could not pass for zeroed memory.
        std::vector<std::uint8_t> back(1000, 0xFF);
        if (QORIsComputeMemory(t)) {
            size_t size = 0;
            ASSERT_EQ(clGetMemObjectInfo(static_cast<cl_mem>(b->GetNative()), CL_MEM_SIZE, sizeof size, &size, nullptr),
                      CL_SUCCESS);
            EXPECT_GE(size, 1000u);
            auto device = QORQuery<QORDeviceCompute>(ex->GetDeviceCompute(t));
            ASSERT_EQ(device->CopyBufferToHost(back.data(), b->GetNative(), 0, 1000, true), QOR_OK);
        } else {
            std::copy_n(static_cast<const std::uint8_t*>(b->GetNative()), 1000, back.begin());
        }
        EXPECT_EQ(back, std::vector<std::uint8_t>(1000, 0));
    }
    QORPtr<QORBuffer> b;
    EXPECT_EQ(FullContext()->AllocBuffer(0, 0, &b), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(FullContext()->AllocBuffer(0, 16, nullptr), QOR_INVALID_POINTER);
}

}  // namespace
