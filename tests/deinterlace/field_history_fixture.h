// A device, a field history in a frame context, and NV12 fields pushed into
// it: what the tests of the deinterlacers called directly share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "oxa/circular_buffer.h"
#include "oxa/frame_impl.h"
#include "oxa/feature_params.h"
#include "oxa/frame_storage.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"

class FieldHistoryTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override {
        device = testing_support::SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        ASSERT_EQ(oxa::OxaCircularBuffer::Create(10, &history), oxa::OxaResult::Ok);
        ASSERT_EQ(context.SetProperty(L"FrameHistory", static_cast<oxa::OxaInterface*>(history.Get())),
                  oxa::OxaResult::Ok);
    }

    // An NV12 frame of width x rows over a new OpenCL surface.
    std::unique_ptr<oxa::OxaFrameImpl> NewFrame(int width, int rows) {
        auto frame = std::make_unique<oxa::OxaFrameImpl>();
        qor::QORPtr<qor::QORSurface> surface;
        EXPECT_EQ(testing_support::SharedContext()->AllocSurface(qor::QOR_MEMORY_OPENCL, qor::QOR_SURFACE_NV12, width,
                                                                 rows, &surface),
                  qor::QOR_OK);
        EXPECT_EQ(device->InitFrame(frame.get(), surface.Get()), oxa::OxaResult::Ok);
        return frame;
    }

    // Pushes a field of random bytes, every other one close to the one two before.
    void PushField(int width, int rows) {
        std::unique_ptr<oxa::OxaFrameImpl> field = NewFrame(width, rows);
        for (oxa::OxaPlaneId id : {oxa::OxaPlaneId::PlaneY, oxa::OxaPlaneId::PlaneUV}) {
            Bytes bytes =
                testing_support::PatternFor(field->GetPlane(id), static_cast<int>(history->GetCurrentSize() % 2));
            for (auto& b : bytes) b = static_cast<std::uint8_t>(b + random() % 24);
            testing_support::WritePlane(field->GetPlane(id), bytes);
        }
        oxa::OxaInterfacePtr<oxa::OxaFrameStorage> storage;
        ASSERT_EQ(oxa::OxaFrameStorage::Create(field.get(), &storage), oxa::OxaResult::Ok);
        history->Push(storage.Get());
    }

    // Both planes of frame, packed.
    Bytes Read(oxa::OxaFrame* frame) {
        EXPECT_EQ(device->FinishQueue(), oxa::OxaResult::Ok);
        Bytes bytes = testing_support::ReadPlane(frame->GetPlane(oxa::OxaPlaneId::PlaneY));
        const Bytes uv = testing_support::ReadPlane(frame->GetPlane(oxa::OxaPlaneId::PlaneUV));
        bytes.insert(bytes.end(), uv.begin(), uv.end());
        return bytes;
    }

    // Params for a filter of that registration name, over a storage of its own.
    oxa::OxaFilterParams ParamsFor(const char* name) {
        storages.push_back(std::make_unique<oxa::OxaPropertyStorageExImpl>());
        return oxa::OxaFilterParams{device, storages.back().get(), name};
    }

    oxa::OxaDeviceImpl* device = nullptr;
    oxa::OxaInterfacePtr<oxa::OxaCircularBuffer> history;
    oxa::OxaPropertyStorageImpl context;
    std::vector<std::unique_ptr<oxa::OxaPropertyStorageExImpl>> storages;
    std::mt19937 random{11};
};
