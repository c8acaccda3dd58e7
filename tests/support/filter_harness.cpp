/*
 * Creates an NV12 frame with its Y and UV planes on the given device; a failed allocation fails
 * the test, but the frame is still returned.
 */
#include "support/filter_harness.h"

#include <gtest/gtest.h>

namespace testing_support {

std::unique_ptr<oxa::OxaFrameImpl> NewNv12Frame(oxa::OxaDevice* device, oxa::OxaFrameType type, int width, int height) {
    auto frame = std::make_unique<oxa::OxaFrameImpl>(oxa::OxaFrameFormat::NV12, type, width, height);
    EXPECT_EQ(frame->AllocatePlanes(device, oxa::OxaPlaneBit(oxa::OxaPlaneId::PlaneY) |
                                                oxa::OxaPlaneBit(oxa::OxaPlaneId::PlaneUV)),
              oxa::OxaResult::Ok);
    return frame;
}

}  // namespace testing_support
