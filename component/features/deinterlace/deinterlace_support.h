// What the deinterlacing filters share: checked calls, work sizes, the field
// history key and its typed reads.
#pragma once

#include "features/shared/nv12_meta.h"
#include "oxa/circular_buffer.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/frame.h"
#include "oxa/frame_meta.h"
#include "oxa/frame_output_meta.h"
#include "oxa/kernel.h"
#include "oxa/property_storage.h"
#include "oxa/trace.h"

namespace oxa {

inline constexpr const wchar_t* kFrameHistoryKey = L"FrameHistory";
inline constexpr const wchar_t* kDeintFramePhaseKey = L"DeintFramePhase";
// The parity of the entry's field (0 top, 1 bottom), written by the splitter.
inline constexpr const wchar_t* kDeintFieldParityKey = L"DeintFieldParity";


// True when frame is not null and holds both NV12 planes.
inline bool DeintHasNv12Planes(OxaFrame* frame) {
    return frame && frame->GetPlane(OxaPlaneId::PlaneY) && frame->GetPlane(OxaPlaneId::PlaneUV);
}

// The metas of the filters that make a frame from fields: NV12 fields with
// both planes in; a progressive NV12 frame of twice the field height out,
// nothing in place or attachable. A null meta gives InvalidPointer.
inline constexpr Nv12Input kDeintFieldInput{OxaFrameType::Field, OxaNv12Planes(), OxaResult::InvalidPointer};
inline constexpr Nv12Output kDeintFrameOutput{
    2, OxaNv12Planes(), OxaPlanesSet::None, OxaPlanesSet::None, OxaResult::InvalidPointer, kNv12NullMetas};

// Repeats row rows - 1 of plane into the rows below it. The chroma plane of a
// frame whose field has an odd number of rows is one row taller than two
// fields' chroma planes, and no field row reaches its last row.
OxaResult DeintRepeatLastRow(OxaImage* plane, oxa_int32 rows);

// The field rows that a method writes into out: two output rows each, and no
// more than the field has (after a size change older fields can be larger).
oxa_int32 DeintFieldRowsFor(OxaImage* field, OxaImage* out);

// The bytes of a field row that a CPU method writes into a row of out.
oxa_int32 DeintRowBytesFor(OxaImage* field, OxaImage* out);

// True when out has room for two fields of rows rows of words 4-byte words:
// the kernels write every word of 2 x rows output rows.
bool DeintOutputHoldsFields(OxaImage* out, oxa_int32 words, oxa_int32 rows);

// A launch's work-group width and height.
struct DeintLocalSize {
    qor_size x;
    qor_size y;
};

// Launches kernel over words x rows work items: the local size is the
// kernel's compile size, or fallback when the query fails or reports 0; the
// global size is rounded up to it. A failing launch is traced under facility
// and returned.
OxaResult DeintExecute(OxaKernel* pKernel, qor_size words, qor_size rows, const wchar_t* file,
                       const wchar_t* facility, DeintLocalSize fallback = {8, 8});

// The parity of the entry's newest field (0 top, 1 bottom): the splitter's
// "DeintFieldParity", else phase (which names it for top-field-first input).
oxa_int32 DeintNewestParity(OxaPropertyStorage* pFrameContext, oxa_int32 phase);

// The ring under "FrameHistory"; null when absent, of another tag, null or no ring.
OxaCircularBuffer* GetFrameHistory(OxaPropertyStorage* pFrameContext);

// The frame behind obj, null when it is none; no reference is added.
OxaFrame* QueryFrameInterface(OxaInterface* obj);

// The field of age in the history when it is a frame with both NV12 planes;
// else null, with condition traced in the failed-condition form.
OxaFrame* DeintHistoryField(OxaCircularBuffer* pHistory, oxa_uint32 age, const wchar_t* file, oxa_uint32 line,
                            const wchar_t* facility, const wchar_t* condition);

}  // namespace oxa
