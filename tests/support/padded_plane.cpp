/*
 * Allocates a surface in system memory, converts it to OpenCL and attaches its plane 0 to the
 * device as an image. The same surface then moves between the two memories: OnDevice converts it
 * before handing out the image, OnHost before handing out the native pointer. All and Fill go
 * through OnHost and leave the surface on the host, so device work after them needs OnDevice
 * again.
 */
#include "support/padded_plane.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/device_fixture.h"

using namespace oxa;

namespace testing_support {

PaddedPlane::PaddedPlane(OxaDeviceImpl* device, bool chroma, int width, int rows) {
    EXPECT_EQ(SharedContext()->AllocSurface(qor::QOR_MEMORY_SYSTEM, chroma ? qor::QOR_SURFACE_R8G8 : qor::QOR_SURFACE_R8,
                                            width, rows, &m_surface),
              qor::QOR_OK);
    m_ex = qor::QORQuery<qor::QORSurfaceEx>(m_surface.Get());
    EXPECT_TRUE(m_ex);
    OxaImageImpl* image = nullptr;
    if (m_ex && m_ex->Convert(qor::QOR_MEMORY_OPENCL) == qor::QOR_OK) {
        EXPECT_EQ(device->AttachSurfacePlane(m_surface.Get(), 0, &image), OxaResult::Ok);
    }
    m_image = image;
    // Gives back the reference from AttachSurfacePlane, now that m_image holds the image.
    if (image) image->Release();
}

OxaImage* PaddedPlane::OnDevice() {
    EXPECT_EQ(m_ex->Convert(qor::QOR_MEMORY_OPENCL), qor::QOR_OK);
    return m_image.Get();
}

std::uint8_t* PaddedPlane::OnHost() {
    EXPECT_EQ(m_ex->Convert(qor::QOR_MEMORY_SYSTEM), qor::QOR_OK);
    return static_cast<std::uint8_t*>(Plane()->GetNative());
}

int PaddedPlane::Pitch() { return Plane()->GetRowPitch(); }

int PaddedPlane::Rows() { return Plane()->GetHeight(); }

std::vector<std::uint8_t> PaddedPlane::All() {
    // OnHost runs before Pitch, so the pitch is that of the plane as it lies on the host.
    const std::uint8_t* rows = OnHost();
    return std::vector<std::uint8_t>(rows, rows + static_cast<std::size_t>(Pitch()) * Rows());
}

void PaddedPlane::Fill(std::uint8_t value) {
    std::uint8_t* rows = OnHost();
    std::fill(rows, rows + static_cast<std::size_t>(Pitch()) * Rows(), value);
}

qor::QORPlane* PaddedPlane::Plane() { return m_surface->GetPlaneByIndex(0); }

}  // namespace testing_support
