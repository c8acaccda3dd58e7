// Fails, one at a time, every device call that a step's first frame makes, and
// checks that each failure is reported and that the next frame recovers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/filter_harness.h"
#include "support/plane_bytes.h"

namespace testing_support {

// One fresh instance of the step under test (filter, units, buffers) over the
// same input every frame. Prepare and Output run with no fault armed.
class FaultWalkRun {
public:
    virtual ~FaultWalkRun() = default;
    // Writes the input of the next frame (where the step works in place).
    virtual void Prepare() {}
    // Processes one frame.
    virtual oxa::OxaResult Frame() = 0;
    // The bytes the last frame wrote.
    virtual std::vector<std::uint8_t> Output() = 0;
};
using FaultWalkFactory = std::function<std::unique_ptr<FaultWalkRun>()>;

// For each kind of device call and each call n of that kind that a first frame
// makes: a fresh run whose first frame has its n-th call fail must report a
// failure (not Ok) with a trace, and its next frame must give the bytes of the
// first frame of a run that never failed. Returns the number of calls failed,
// so that a test can see the walk reached its step.
int WalkFaults(const FaultWalkFactory& make);

// An NV12 picture, rows packed.
struct FaultWalkPicture {
    int width, height;
    std::vector<std::uint8_t> y, uv;
};

// Smooth luma over the whole range with a little noise, and chroma from grey
// to strong colours: enough for every step to change some bytes.
FaultWalkPicture VariedPicture(int width, int height, unsigned seed);

// A filter F (feature name) over one picture, to a separate destination or in
// place; configure sets its properties.
template <class F>
class FilterFaultRun : public FaultWalkRun {
public:
    FilterFaultRun(oxa::OxaDevice* device, const char* name, const FaultWalkPicture& picture, bool inPlace,
                   const std::function<void(F&)>& configure)
        : m_harness(device, name),
          m_picture(picture),
          m_source(NewNv12Frame(device, oxa::OxaFrameType::Progressive, picture.width, picture.height)),
          m_destination(inPlace ? nullptr
                                : NewNv12Frame(device, oxa::OxaFrameType::Progressive, picture.width, picture.height)) {
        if (configure) configure(m_harness.filter);
    }
    void Prepare() override {
        WritePlane(m_source->GetPlane(oxa::OxaPlaneId::PlaneY), m_picture.y);
        WritePlane(m_source->GetPlane(oxa::OxaPlaneId::PlaneUV), m_picture.uv);
        if (!m_destination) return;
        WritePlane(m_destination->GetPlane(oxa::OxaPlaneId::PlaneY),
                   std::vector<std::uint8_t>(m_picture.y.size(), 0x5A));
        WritePlane(m_destination->GetPlane(oxa::OxaPlaneId::PlaneUV),
                   std::vector<std::uint8_t>(m_picture.uv.size(), 0x5A));
    }
    oxa::OxaResult Frame() override { return m_harness.filter.Process(&m_context, m_source.get(), Out()); }
    std::vector<std::uint8_t> Output() override {
        std::vector<std::uint8_t> bytes = ReadPlane(Out()->GetPlane(oxa::OxaPlaneId::PlaneY));
        const std::vector<std::uint8_t> uv = ReadPlane(Out()->GetPlane(oxa::OxaPlaneId::PlaneUV));
        bytes.insert(bytes.end(), uv.begin(), uv.end());
        return bytes;
    }
    F& Filter() { return m_harness.filter; }

private:
    oxa::OxaFrameImpl* Out() { return m_destination ? m_destination.get() : m_source.get(); }
    FilterHarness<F> m_harness;
    FaultWalkPicture m_picture;
    oxa::OxaPropertyStorageImpl m_context;
    std::unique_ptr<oxa::OxaFrameImpl> m_source, m_destination;
};

// WalkFaults over runs of FilterFaultRun<F> whose units (property names) all
// take implementation unit (0 CL, 1 CPU), then configure.
template <class F>
int WalkFilterFaults(oxa::OxaDevice* device, const char* name, const FaultWalkPicture& picture, bool inPlace,
                     const std::vector<const wchar_t*>& units, int unit,
                     const std::function<void(F&)>& configure = {}) {
    return WalkFaults([&] {
        return std::make_unique<FilterFaultRun<F>>(device, name, picture, inPlace, [&](F& filter) {
            for (const wchar_t* property : units) filter.SetProperty(property, oxa::oxa_int32{unit});
            if (configure) configure(filter);
        });
    });
}

// One row of a feature's table: its units' implementation and where it writes.
struct FaultWalkCase {
    int unit;  // 0 CL, 1 CPU
    bool inPlace;
};

// WalkFilterFaults on the shared device for every row; each must reach a call.
template <class F>
void WalkFilterFaultsOver(const char* name, const FaultWalkPicture& picture, const std::vector<const wchar_t*>& units,
                          const std::vector<FaultWalkCase>& table, const std::function<void(F&)>& configure = {}) {
    for (const FaultWalkCase& c : table) {
        SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " in place " << c.inPlace);
        EXPECT_GT(WalkFilterFaults<F>(SharedDevice(), name, picture, c.inPlace, units, c.unit, configure), 0);
    }
}

}  // namespace testing_support
