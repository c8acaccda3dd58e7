/*
 * Allocates a block of host bytes and wraps it in a counted object that owns it; two lookup
 * functions find such a buffer behind an interface or a stored property.
 */
#include "oxa/host_buffer.h"

#include <memory>
#include <new>

#include "oxa/interface_helpers.h"

namespace oxa {

class OxaHostBufferImpl : public OxaInterfaceImpl<OxaHostBuffer> {
public:
    OxaHostBufferImpl(std::unique_ptr<oxa_uint8[]> data, qor_size size) : m_data(std::move(data)), m_size(size) {}
    qor_size GetSize() override { return m_size; }
    void* GetData() override { return m_data.get(); }

private:
    std::unique_ptr<oxa_uint8[]> m_data;
    qor_size m_size;
};

OxaResult OxaHostBuffer::Create(qor_size size, OxaHostBuffer** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = nullptr;
    std::unique_ptr<oxa_uint8[]> data(new (std::nothrow) oxa_uint8[size]);
    // A size of 0 passes this test, since new[] of no elements still gives a non-null pointer.
    if (!data) return OxaResult::OutOfMemory;
    // If this allocation fails, a unique_ptr still owns the bytes and frees them on return.
    OxaHostBuffer* buffer = new (std::nothrow) OxaHostBufferImpl(std::move(data), size);
    return OxaHandOut(buffer, out, OxaResult::OutOfMemory);
}

OxaHostBuffer* QueryHostBufferInterface(OxaInterface* obj) {
    return OxaQueryInterface<OxaHostBuffer>(obj);
}

OxaHostBuffer* GetHostBufferProperty(OxaPropertyStorage* storage, const wchar_t* name) {
    return OxaQueryInterfaceProperty<OxaHostBuffer>(storage, name);
}

}  // namespace oxa
