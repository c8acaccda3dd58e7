// A device plane whose every byte, the row padding too, a test reaches on the
// host; the units under test get it on the device.
#pragma once

#include <cstdint>
#include <vector>

#include "oxa/device_impl.h"
#include "qor/surface.h"

namespace testing_support {

class PaddedPlane {
public:
    // An R8 (or, for chroma, R8G8) plane of width pixels by rows.
    PaddedPlane(oxa::OxaDeviceImpl* device, bool chroma, int width, int rows);

    oxa::OxaImage* OnDevice();
    // Row 0 on the host, after the device's work.
    std::uint8_t* OnHost();
    int Pitch();
    int Rows();
    // Every byte of every row, padding included.
    std::vector<std::uint8_t> All();
    void Fill(std::uint8_t value);

private:
    qor::QORPlane* Plane();

    qor::QORPtr<qor::QORSurface> m_surface;
    qor::QORPtr<qor::QORSurfaceEx> m_ex;
    oxa::OxaInterfacePtr<oxa::OxaImage> m_image;
};

}  // namespace testing_support
