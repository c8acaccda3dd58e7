/*
 * Allocates an NV12 surface in OpenCL memory and has the shared device set up a new frame from it;
 * a failed step marks the test failed but still returns the frame.
 */
#include "support/nv12_frame.h"

#include <gtest/gtest.h>

#include "support/device_fixture.h"

namespace testing_support {

std::unique_ptr<oxa::OxaFrameImpl> NewNv12Frame(int width, int rows) {
    auto frame = std::make_unique<oxa::OxaFrameImpl>();
    qor::QORPtr<qor::QORSurface> surface;
    EXPECT_EQ(SharedContext()->AllocSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12, width, rows, &surface),
              qor::QOR_OK);
    EXPECT_EQ(SharedDevice()->InitFrame(frame.get(), surface.Get()), oxa::OxaResult::Ok);
    return frame;
}

}  // namespace testing_support
