#include "features/blt/units/blt_pass_buffers.h"

using namespace oxa;

namespace {

// buffer holding at least bytes: kept, or replaced by a new one rounded up to whole pages.
OxaResult Reserve(OxaDevice* device, qor_size bytes, OxaInterfacePtr<OxaBuffer>& buffer) {
    if (!buffer.IsNull() && buffer->GetSize() >= bytes) return OxaResult::Ok;
    return device->AllocBuffer(OxaMemoryFlags::ReadWrite, OxaRoundUp(bytes, 4096), &buffer);
}

}  // namespace

OxaResult BltPassBuffers::Upload(OxaDevice* device, BltPassTable table, OxaBuffer** out) {
    // A table without words (the caller takes another road) has nothing to upload.
    if (!table.words.empty() && (m_positions.IsNull() || table.words != m_table.words)) {
        m_table = BltPassTable();
        const qor_size bytes = table.words.size() * sizeof(oxa_int32);
        OxaResult result = Reserve(device, bytes, m_positions);
        if (result != OxaResult::Ok) return result;
        result = m_positions->CopyFromHost(OxaSync::Blocking, bytes, table.words.data());
        if (result != OxaResult::Ok) return result;
    }
    m_table = std::move(table);
    *out = m_positions;
    return OxaResult::Ok;
}

OxaResult BltPassBuffers::Weights(OxaDevice* device, qor_size bytes, OxaBuffer** out) {
    const OxaBuffer* before = m_weights.Get();
    const OxaResult result = Reserve(device, bytes, m_weights);
    if (m_weights.Get() != before) m_weightsFor = nullptr;
    if (result == OxaResult::Ok) *out = m_weights;
    return result;
}
