/*
 * Creates one compute device on first use and builds the tests' kernels, planes and buffers on it.
 * The wrappers acquire their memory object in the constructor and give it back in the destructor.
 * A failed creation is only recorded as a test failure, so the object lives on with a null handle.
 */
#include "compute_fixture.h"

#include <gtest/gtest.h>

namespace compute_test {

using namespace qor;
using namespace qor::detail;

ClDevice* Device() {
    static QORPtr<ClDevice> device = [] {
        ClDevice* d = nullptr;
        ClDevice::Create(QOR_MEMORY_OPENCL, &d);
        return QORPtr<ClDevice>(d, false);
    }();
    return device.Get();
}

QORPtr<QORComputeKernel> BuildKernel(const wchar_t* idName, const char* entry, const std::string& source,
                                     const char* options) {
    // If registration or the build fails, the pointer returned is empty, which callers must check
    // before use.
    qor_uint64 id = 0;
    QORPtr<QORComputeKernel> kernel;
    if (QORGetProgramsCompute()->RegisterProgramBinary(&id, idName, entry, source.size(),
                                                       reinterpret_cast<const unsigned char*>(source.data()),
                                                       options) == QOR_OK)
        Device()->GetKernel(id, &kernel);
    return kernel;
}

Plane::Plane(const PlaneShape& shape) { EXPECT_EQ(Device()->CreatePlane(shape, &m_mem, &m_desc), QOR_OK); }

Plane::~Plane() {
    if (!m_mem) return;
    Device()->ReleasePlane(m_mem);
}

std::vector<unsigned char> Plane::ReadAll() const {
    // Reads the plane's memory object as a plain buffer from offset 0, so the size must cover the
    // header and all allocated rows at full pitch.
    std::vector<unsigned char> bytes(Device()->GetPlaneHeaderBytes() + m_desc.pitch * m_desc.rowsAllocated);
    EXPECT_EQ(Device()->CopyBufferToHost(bytes.data(), m_mem, 0, bytes.size(), true), QOR_OK);
    return bytes;
}

Buffer::Buffer(qor_size size) { EXPECT_EQ(Device()->CreateBuffer(size, &m_mem), QOR_OK); }

Buffer::~Buffer() {
    if (m_mem) clReleaseMemObject(m_mem);
}

}  // namespace compute_test
