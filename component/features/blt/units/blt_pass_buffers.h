// The device buffers a two-pass scaler keeps from frame to frame: its position table, uploaded only
// when it changes, and its intermediate results, reallocated only to grow.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "features/blt/scale_pass_tables.h"
#include "oxa/device.h"

// What a table is built from: a table given with its key is rebuilt only when the key changes.
using BltTableKey = std::array<oxa::oxa_int32, 8>;

// A key word of a float: its bits.
inline oxa::oxa_int32 BltKeyWord(float f) {
    oxa::oxa_int32 word;
    std::memcpy(&word, &f, sizeof(word));
    return word;
}

enum class BltPassBuffer { Sums, Ranges, Weights, ChromaU, ChromaV };

class BltPassBuffers {
public:
    // The device copy of table's words (held by this object). A changed table is uploaded blocking,
    // so that the next change may overwrite the host copy at once.
    oxa::OxaResult Positions(oxa::OxaDevice* device, const BltPassTable& table, oxa::OxaBuffer** out);
    // The same for the table build() makes from key, built and uploaded only when key differs from
    // the last one that was uploaded.
    template <class Build>
    oxa::OxaResult Positions(oxa::OxaDevice* device, const BltTableKey& key, const Build& build, oxa::OxaBuffer** out) {
        if (m_keyed && key == m_key && !m_positions.IsNull()) {
            *out = m_positions;
            return oxa::OxaResult::Ok;
        }
        const oxa::OxaResult result = Positions(device, build(), out);
        if (result == oxa::OxaResult::Ok) m_key = key, m_keyed = true;
        return result;
    }
    // That intermediate buffer, of at least bytes (held by this object).
    oxa::OxaResult Intermediate(oxa::OxaDevice* device, BltPassBuffer which, oxa::qor_size bytes, oxa::OxaBuffer** out);

private:
    std::vector<oxa::oxa_int32> m_words;
    BltTableKey m_key{};
    bool m_keyed = false;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_positions;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_intermediate[5];
};
