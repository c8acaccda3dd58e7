// The device buffers a table scaler keeps from frame to frame: its position table, uploaded only
// when it changes, and its horizontal weights, reallocated only to grow.
#pragma once

#include <cstring>
#include <vector>

#include "features/blt/scale_pass_tables.h"
#include "oxa/device.h"

// What a table is built from, every input as a word: the table is rebuilt only when it changes.
using BltTableKey = std::vector<oxa::oxa_int32>;

// A key word of a float: its bits.
inline oxa::oxa_int32 BltKeyWord(float f) {
    oxa::oxa_int32 word;
    std::memcpy(&word, &f, sizeof(word));
    return word;
}

class BltPassBuffers {
public:
    // The device copy of the words of the table that build() makes from key (held by this object),
    // built and uploaded only when key differs from the last one uploaded; Table() is then that table.
    template <class Build>
    oxa::OxaResult Positions(oxa::OxaDevice* device, const BltTableKey& key, const Build& build, oxa::OxaBuffer** out) {
        if (m_keyed && key == m_key && !m_positions.IsNull()) {
            *out = m_positions;
            return oxa::OxaResult::Ok;
        }
        m_keyed = false;
        m_weightsFor = nullptr;
        const oxa::OxaResult result = Upload(device, build(), out);
        if (result == oxa::OxaResult::Ok) m_key = key, m_keyed = true;
        return result;
    }
    const BltPassTable& Table() const { return m_table; }
    // The weights buffer, of at least bytes (held by this object).
    oxa::OxaResult Weights(oxa::OxaDevice* device, oxa::qor_size bytes, oxa::OxaBuffer** out);
    // Whether the Weights buffer holds the weights of the current table from coefficients, whose
    // contents change only with the rectangles in the table's key: it does once WeightsFilled names
    // them (held, so that no other image takes their address), until the table or the buffer changes.
    bool WeightsHeld(oxa::OxaImage* coefficients) const {
        return !m_weightsFor.IsNull() && m_weightsFor.Get() == coefficients;
    }
    void WeightsFilled(oxa::OxaImage* coefficients) { m_weightsFor = coefficients; }

private:
    // A changed table is uploaded blocking, so that the next change may overwrite the host copy at once.
    oxa::OxaResult Upload(oxa::OxaDevice* device, BltPassTable table, oxa::OxaBuffer** out);

    BltPassTable m_table;
    BltTableKey m_key{};
    bool m_keyed = false;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_positions;
    oxa::OxaInterfacePtr<oxa::OxaBuffer> m_weights;
    oxa::OxaInterfacePtr<oxa::OxaImage> m_weightsFor;
};
