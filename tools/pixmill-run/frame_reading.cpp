/*
 * Fills each slot given by calling ReadNV12 on the worker thread.
 */
#include "frame_reading.h"

namespace pixmill_run {

FrameReading::FrameReading(Y4mReader& reader)
    : m_thread([&reader](InputSlot& slot) { return reader.ReadNV12(slot.y, slot.uv); }) {}

}  // namespace pixmill_run
