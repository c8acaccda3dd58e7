// The device buffers a two-pass scaler keeps from frame to frame: its position table, uploaded only
// when it changes, and its intermediate results, reallocated only to grow.
#pragma once

#include <vector>

#include "features/blt/scale_pass_tables.h"
#include "oxa/device.h"

enum class BltPassBuffer { Sums, Ranges, Weights, ChromaU, ChromaV };

class BltPassBuffers {
public:
    // The device copy of table's words (held by this object). A changed table is uploaded blocking,
    // so that the next change may overwrite the host copy at once.
    oxa::OxaResult Positions(oxa::OxaDevice* device, const BltPassTable& table, oxa::OxaBuffer** out);
    // That intermediate buffer, of at least bytes (held by this object).
    oxa::OxaResult Intermediate(oxa::OxaDevice* device, BltPassBuffer which, oxa::qor_size bytes, oxa::OxaBuffer** out);

private:
    std::vector<oxa::oxa_int32> m_words;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_positions;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_intermediate[5];
};
