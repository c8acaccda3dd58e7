// Frames of the y4m stream in and out of the framework's surfaces.
#pragma once

#include <vector>

#include "qor/context.h"
#include "y4m_format.h"

namespace pixmill_run {

// A new NV12 surface in host memory holding frame, with its timing and frame
// type (the stream's field order). Chroma of an odd last column or row is dropped.
qor::QORPtr<qor::QORSurface> MakeInputSurface(qor::QORContext* context, const Y4mFormat& format,
                                              const Yuv420Frame& frame, qor::qor_int64 pts, qor::qor_int64 duration);

// The picture size of a surface (its first plane).
void GetSurfaceSize(qor::QORSurface* surface, int* width, int* height);

// An NV12 surface as planar 4:2:0 of its own size; an odd last chroma column
// or row repeats the one before it.
void ReadNV12Surface(qor::QORSurface* surface, Yuv420Frame* frame);

// A BGRA surface's rows, 4 bytes a pixel, packed.
void ReadBGRASurface(qor::QORSurface* surface, std::vector<std::uint8_t>* bytes);

}  // namespace pixmill_run
