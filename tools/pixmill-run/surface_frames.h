// The framework's surfaces as the rows of their planes in host memory. Every
// function here runs on the thread that drives the component.
#pragma once

#include "plane_bytes.h"
#include "qor/context.h"
#include "y4m_format.h"

namespace pixmill_run {

// A new NV12 surface in host memory of the stream's picture size.
qor::QORPtr<qor::QORSurface> AllocInputSurface(qor::QORContext* context, const Y4mFormat& format);

// Gives an input surface its timing and frame type (the stream's field order).
void SetInputTiming(qor::QORSurface* surface, const Y4mFormat& format, qor::qor_int64 pts, qor::qor_int64 duration);

// The picture size of a surface (its first plane).
void GetSurfaceSize(qor::QORSurface* surface, int* width, int* height);

// The planes of an NV12 surface ("an input" or "an output", for errors),
// moved to host memory first; the chroma plane must cover the picture but an
// odd last column or row.
void GetNV12Planes(qor::QORSurface* surface, const char* what, PlaneBytes* y, PlaneBytes* uv);

// The plane of a BGRA output, moved to host memory first.
PlaneBytes GetBGRAPlane(qor::QORSurface* surface);

}  // namespace pixmill_run
