// Shared compute device of the host tests, and small helpers around it.
#pragma once

#include <string>
#include <vector>

#include "compute/cl_device.h"
#include "qor/interface.h"

namespace compute_test {

// One device of memory type 4 for the whole test binary.
qor::detail::ClDevice* Device();

// Registers source under idName and builds its kernel entry.
qor::QORPtr<qor::QORComputeKernel> BuildKernel(const wchar_t* idName, const char* entry, const std::string& source,
                                               const char* options = " -Dcl_tovek_media_ops2");

// A plane of the shared device, released with the object.
class Plane {
public:
    explicit Plane(const qor::detail::PlaneShape& shape);
    ~Plane();
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;
    cl_mem Mem() const { return m_mem; }
    const qor::detail::PlaneDescriptor& Desc() const { return m_desc; }
    // The whole plane buffer (header, rows and padding), read back.
    std::vector<unsigned char> ReadAll() const;

private:
    cl_mem m_mem = nullptr;
    qor::detail::PlaneDescriptor m_desc{};
};

// A buffer of the shared device, released with the object.
class Buffer {
public:
    explicit Buffer(qor::qor_size size);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    cl_mem Mem() const { return m_mem; }
    template <class T>
    std::vector<T> Read(qor::qor_size count) const {
        std::vector<T> out(count);
        Device()->CopyBufferToHost(out.data(), m_mem, 0, count * sizeof(T), true);
        return out;
    }

private:
    cl_mem m_mem = nullptr;
};

// Sets a memory argument (its cl_mem) or a scalar.
template <class T>
qor::QOR_RESULT SetArg(qor::QORComputeKernel* k, qor::qor_uint32 index, const T& value) {
    return k->SetArg(index, sizeof(T), &value);
}

}  // namespace compute_test
