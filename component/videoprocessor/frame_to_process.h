// One entry of the component's frame queue: a future output of QueryOutput.
#pragma once

#include <deque>
#include <memory>

#include "oxa/property_storage_impl.h"
#include "qor/surface.h"
#include "videoprocessor/qor_allocator.h"

namespace qor {

struct FrameToProcess {
    QORPtr<QORSurface> pSurfaceIn;  // shared by every entry made from one input
    bool newInput = false;          // the first entry made from its input
    qor_int64 pts = 0;              // 100-ns units
    qor_int64 duration = 0;         // 100-ns units
    std::shared_ptr<oxa::OxaPropertyStorageImpl> pFrameContext;
};

// First in, first out; dropping an entry releases its surface and its share
// of the frame context.
using FrameQueue = std::deque<FrameToProcess, QORAllocator<FrameToProcess>>;

}  // namespace qor
