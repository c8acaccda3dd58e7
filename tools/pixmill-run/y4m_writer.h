// Writes a progressive YUV4MPEG2 stream of 8-bit 4:2:0 frames.
#pragma once

#include <ostream>

#include "y4m_format.h"

namespace pixmill_run {

class Y4mWriter {
public:
    Y4mWriter(std::ostream& out, const Y4mFormat& format);

    void Write(const Yuv420Frame& frame);

private:
    std::ostream& m_out;
};

}  // namespace pixmill_run
