// CAF7 luma, CL and CPU: chosen neighbourhoods give the values the maths
// promises (vertical average where the tensor sees no gradient, the temporal
// average where nothing moves, the spatial value in full motion, edge rows);
// both implementations agree bit for bit on random fields carried over
// several fields and write every byte of odd-length rows and nothing past
// them; through the filter a moving diagonal edge stays sharp.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <CL/cl.h>

#include "features/deinterlace/caf7_filter.h"
#include "features/deinterlace/caf7_luma_units.h"
#include "oxa/circular_buffer.h"
#include "oxa/frame_impl.h"
#include "oxa/frame_storage.h"
#include "oxa/image_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/nv12_frame.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kGuard = 0xA5;

// The planes of one luma job: three fields, the output and the two motion maps.
struct LumaPlanes {
    OxaInterfacePtr<OxaImage> prev, curr, next, out, map, tmpMap;
};

class CAF7Luma : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    OxaInterfacePtr<OxaImage> NewImage(OxaChannelOrder order, int width, int rows, std::uint8_t fill) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(order, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, width, rows, &image),
                  OxaResult::Ok);
        if (!image.IsNull())
            WritePlane(image.Get(), Bytes(static_cast<std::size_t>(width) * image->GetPixelSize() * rows, fill));
        return image;
    }

    // Fields of width x fieldRows, the output twice as high, cleared maps.
    LumaPlanes NewPlanes(int width, int fieldRows) {
        LumaPlanes p;
        p.prev = NewImage(OxaChannelOrder::R, width, fieldRows, 0);
        p.curr = NewImage(OxaChannelOrder::R, width, fieldRows, 0);
        p.next = NewImage(OxaChannelOrder::R, width, fieldRows, 0);
        p.out = NewImage(OxaChannelOrder::R, width, 2 * fieldRows, kGuard);
        p.map = NewImage(OxaChannelOrder::BGRA, (width + 3) / 4, 2 * fieldRows, 0);
        p.tmpMap = NewImage(OxaChannelOrder::BGRA, (width + 3) / 4, 2 * fieldRows, 0);
        return p;
    }

    OxaResult Run(CAF7LumaProcessingUnit& unit, LumaPlanes& p, int isOdd) {
        const OxaResult result = unit.Execute(p.out.Get(), p.prev.Get(), p.curr.Get(), p.next.Get(), p.map.Get(),
                                              p.tmpMap.Get(), isOdd);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return result;
    }

    OxaDeviceImpl* device = nullptr;
};

// One missing pixel: the current field's bytes, uniform previous and next
// fields, all motion 0; the output byte expected at (kColumn, missing row of r).
struct PixelCase {
    const char* name;
    int isOdd;
    int r;
    std::function<std::uint8_t(int column, int row)> curr;
    std::uint8_t prev, next;
    std::uint8_t expected;
};

constexpr int kCaseWidth = 12, kCaseRows = 4, kColumn = 5;

// A checkerboard, invisible to the tensor's 2 x 2 gradients, with A2 = B8 =
// 142 beside A5 = 156 and B5 = 142: no direction has support.
std::uint8_t FlatTensor(int column, int row) {
    if (column == 8 && row == 2) return 142;
    return (column + row) % 2 == 0 ? 156 : 142;
}

std::vector<PixelCase> PixelCases() {
    const auto rows = [](int, int row) { return static_cast<std::uint8_t>(10 + 40 * row); };
    const auto twoRows = [](int, int row) { return static_cast<std::uint8_t>(row == 1 ? 200 : 100); };
    return {
        {"FlatTensorTakesTheVerticalAverage", 0, 1, FlatTensor, 0, 255, 149},
        {"StillPixelTakesTheTemporalAverage", 0, 1, twoRows, 77, 77, 77},
        {"FullMotionTakesTheSpatialValue", 0, 1, twoRows, 0, 255, 150},
        {"SomeMotionClampsToTheBand", 0, 1, twoRows, 100, 120, 140},
        {"TopRowOddUsesTheEdgeRowForB", 1, 0, rows, 0, 255, 10},
        {"BottomRowEvenUsesTheEdgeRowForB", 0, kCaseRows - 1, rows, 0, 255, 130},
    };
}

TEST_F(CAF7Luma, ChosenNeighbourhoodsGiveTheirValues) {
    CAF7LumaProcessingCL cl(device, 0);
    CAF7LumaProcessingCPU cpu(device, 0);
    CAF7LumaProcessingUnit* const units[] = {&cl, &cpu};
    const char* const names[] = {"CL", "CPU"};
    for (const PixelCase& c : PixelCases()) {
        for (int i = 0; i < 2; ++i) {
            LumaPlanes p = NewPlanes(kCaseWidth, kCaseRows);
            Bytes curr(kCaseWidth * kCaseRows);
            for (int row = 0; row < kCaseRows; ++row)
                for (int column = 0; column < kCaseWidth; ++column) curr[row * kCaseWidth + column] = c.curr(column, row);
            WritePlane(p.curr.Get(), curr);
            WritePlane(p.prev.Get(), Bytes(curr.size(), c.prev));
            WritePlane(p.next.Get(), Bytes(curr.size(), c.next));
            ASSERT_EQ(Run(*units[i], p, c.isOdd), OxaResult::Ok) << names[i];
            const Bytes out = ReadPlane(p.out.Get());
            const int missing = 2 * c.r + 1 - c.isOdd;
            EXPECT_EQ(int{out[missing * kCaseWidth + kColumn]}, int{c.expected}) << c.name << ", " << names[i];
        }
    }
}

// Random fields of which about half the pixels stay from field to field, so
// that the carried motion takes many values.
class FieldSequence {
public:
    FieldSequence(int width, int fieldRows, unsigned seed) : m_bytes(static_cast<std::size_t>(width) * fieldRows), m_random(seed) {
        for (auto& b : m_bytes) b = static_cast<std::uint8_t>(m_random());
    }
    const Bytes& Next() {
        for (auto& b : m_bytes)
            if (m_random() % 2) b = static_cast<std::uint8_t>(b + static_cast<int>(m_random() % 61) - 30);
        return m_bytes;
    }

private:
    Bytes m_bytes;
    std::mt19937 m_random;
};

struct AgreeCase {
    int width;
    int fieldRows;
};

class CAF7LumaAgree : public CAF7Luma, public ::testing::WithParamInterface<AgreeCase> {};

// The pitch bytes beyond the row of every row of image, read from its plane
// buffer; with fill, they are set to it first.
Bytes Padding(OxaImage* image, const std::uint8_t* fill = nullptr) {
    auto* impl = dynamic_cast<OxaImageImpl*>(image);
    EXPECT_TRUE(impl && impl->GetNative() && impl->GetNative()->pPlane);
    if (!impl || !impl->GetNative() || !impl->GetNative()->pPlane) return {};
    auto mem = static_cast<cl_mem>(impl->GetNative()->pPlane->GetNative());
    cl_context context = nullptr;
    cl_device_id clDevice = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(clGetMemObjectInfo(mem, CL_MEM_CONTEXT, sizeof(context), &context, nullptr), CL_SUCCESS);
    EXPECT_EQ(clGetMemObjectInfo(mem, CL_MEM_SIZE, sizeof(size), &size, nullptr), CL_SUCCESS);
    EXPECT_EQ(clGetContextInfo(context, CL_CONTEXT_DEVICES, sizeof(clDevice), &clDevice, nullptr), CL_SUCCESS);
    cl_int made = CL_SUCCESS;
    cl_command_queue queue = clCreateCommandQueue(context, clDevice, 0, &made);
    EXPECT_EQ(made, CL_SUCCESS);
    if (made != CL_SUCCESS) return {};
    Bytes whole(size);
    EXPECT_EQ(clEnqueueReadBuffer(queue, mem, CL_TRUE, 0, size, whole.data(), 0, nullptr, nullptr), CL_SUCCESS);
    const std::uint32_t* desc = reinterpret_cast<const std::uint32_t*>(whole.data());
    const std::size_t pitch = desc[5], header = size - std::size_t{desc[4]} * pitch;
    const std::size_t row = static_cast<std::size_t>(image->GetWidth()) * image->GetPixelSize();
    Bytes padding;
    for (std::size_t y = 0; y < static_cast<std::size_t>(image->GetHeight()); ++y)
        for (std::size_t x = row; x < pitch; ++x) {
            std::uint8_t& b = whole[header + y * pitch + x];
            if (fill) b = *fill;
            padding.push_back(b);
        }
    if (fill) {
        EXPECT_EQ(clEnqueueWriteBuffer(queue, mem, CL_TRUE, 0, size, whole.data(), 0, nullptr, nullptr), CL_SUCCESS);
    }
    clReleaseCommandQueue(queue);
    return padding;
}

TEST_P(CAF7LumaAgree, ClAndCpuAgreeBitForBitOverSeveralFields) {
    const AgreeCase c = GetParam();
    CAF7LumaProcessingCL cl(device, 0);
    CAF7LumaProcessingCPU cpu(device, 0);
    LumaPlanes onCl = NewPlanes(c.width, c.fieldRows);
    LumaPlanes onCpu = NewPlanes(c.width, c.fieldRows);
    const Bytes guardedPadding = Padding(onCl.out.Get(), &kGuard);
    FieldSequence fields(c.width, c.fieldRows, static_cast<unsigned>(c.width * 31 + c.fieldRows));
    Bytes prev = fields.Next(), curr = fields.Next();
    for (int field = 0; field < 6; ++field) {
        const Bytes next = fields.Next();
        const int isOdd = field % 2;
        for (LumaPlanes* p : {&onCl, &onCpu}) {
            WritePlane(p->prev.Get(), prev);
            WritePlane(p->curr.Get(), curr);
            WritePlane(p->next.Get(), next);
        }
        ASSERT_EQ(Run(cl, onCl, isOdd), OxaResult::Ok);
        ASSERT_EQ(Run(cpu, onCpu, isOdd), OxaResult::Ok);
        const Bytes outCl = ReadPlane(onCl.out.Get()), outCpu = ReadPlane(onCpu.out.Get());
        for (std::size_t i = 0; i < outCl.size(); ++i)
            ASSERT_EQ(int{outCl[i]}, int{outCpu[i]}) << "field " << field << ": output byte " << i % c.width
                                                     << " of row " << i / c.width;
        const Bytes mapCl = ReadPlane(onCl.map.Get()), mapCpu = ReadPlane(onCpu.map.Get());
        const std::size_t mapRow = mapCl.size() / (2 * c.fieldRows);
        for (std::size_t i = 0; i < mapCl.size(); ++i) {
            if (static_cast<int>(i % mapRow) >= c.width) continue;
            ASSERT_EQ(int{mapCl[i]}, int{mapCpu[i]}) << "field " << field << ": motion byte " << i % mapRow
                                                     << " of row " << i / mapRow;
        }
        EXPECT_EQ(ReadPlane(onCl.tmpMap.Get()), mapCl) << "field " << field;
        prev = curr;
        curr = next;
    }
    EXPECT_EQ(Padding(onCl.out.Get()), guardedPadding);
}

INSTANTIATE_TEST_SUITE_P(Widths, CAF7LumaAgree,
                         ::testing::Values(AgreeCase{720, 12}, AgreeCase{853, 9}, AgreeCase{854, 8},
                                           AgreeCase{1920, 12}, AgreeCase{1, 3}, AgreeCase{2, 1}, AgreeCase{3, 2},
                                           AgreeCase{5, 5}, AgreeCase{130, 2}, AgreeCase{131, 7}),
                         [](const ::testing::TestParamInfo<AgreeCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.fieldRows);
                         });

// Frames of a 0-to-255 step edge of slope one pixel per frame row, moving
// right by two pixels per field: frame row y of field k turns white at column
// y + 2k + kEdgeStart. The missing row between two field rows sees the edge
// two columns apart in them, so a vertical average gives 127 on both sides of
// the edge, while the diagonal through the missing pixel follows it.
constexpr int kEdgeWidth = 48, kEdgeFieldRows = 10, kEdgeStart = 8, kEdgeFields = 7;

int EdgeColumn(int frameRow, int field) { return frameRow + 2 * field + kEdgeStart; }

class CAF7FilterEdge : public CAF7Luma {
protected:
    // Field k of the top-field-first stream: the rows of parity k % 2.
    std::unique_ptr<OxaFrameImpl> EdgeField(int k) {
        std::unique_ptr<OxaFrameImpl> field = NewNv12Frame(kEdgeWidth, kEdgeFieldRows);
        Bytes y(kEdgeWidth * kEdgeFieldRows);
        for (int i = 0; i < kEdgeFieldRows; ++i)
            for (int x = 0; x < kEdgeWidth; ++x)
                y[i * kEdgeWidth + x] = x >= EdgeColumn(2 * i + k % 2, k) ? 255 : 0;
        WritePlane(field->GetPlane(OxaPlaneId::PlaneY), y);
        OxaImage* uv = field->GetPlane(OxaPlaneId::PlaneUV);
        WritePlane(uv, Bytes(static_cast<std::size_t>(kEdgeWidth) * uv->GetHeight(), 128));
        return field;
    }

    // The luma frames of fields 3 .. kEdgeFields - 1 with the unit's implementation (0 CL, 1 CPU).
    std::vector<Bytes> Deinterlace(oxa_int32 implementation) {
        OxaPropertyStorageExImpl storage;
        const OxaFilterParams params{device, &storage, "DeinterlaceCAF7"};
        CAF7Filter filter(&params);
        EXPECT_EQ(filter.Init(), OxaResult::Ok);
        EXPECT_EQ(filter.SetProperty(L"CAF7LumaProcessingUnit", implementation), OxaResult::Ok);
        OxaInterfacePtr<OxaCircularBuffer> history;
        EXPECT_EQ(OxaCircularBuffer::Create(10, &history), OxaResult::Ok);
        OxaPropertyStorageImpl context;
        EXPECT_EQ(context.SetProperty(L"FrameHistory", static_cast<OxaInterface*>(history.Get())), OxaResult::Ok);
        std::vector<Bytes> frames;
        for (int k = 0; k < kEdgeFields && !history.IsNull(); ++k) {
            std::unique_ptr<OxaFrameImpl> field = EdgeField(k);
            OxaInterfacePtr<OxaFrameStorage> stored;
            EXPECT_EQ(OxaFrameStorage::Create(field.get(), &stored), OxaResult::Ok);
            history->Push(stored.Get());
            EXPECT_EQ(context.SetProperty(L"DeintFramePhase", oxa_int32{k % 2}), OxaResult::Ok);
            if (k < 3) continue;
            std::unique_ptr<OxaFrameImpl> dst = NewNv12Frame(kEdgeWidth, 2 * kEdgeFieldRows);
            EXPECT_EQ(filter.Process(&context, field.get(), dst.get()), OxaResult::Ok) << "field " << k;
            EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
            frames.push_back(ReadPlane(dst->GetPlane(OxaPlaneId::PlaneY)));
        }
        filter.Terminate();
        return frames;
    }
};

TEST_F(CAF7FilterEdge, AMovingDiagonalEdgeStaysSharpOnTheMissingRows) {
    const std::vector<Bytes> cl = Deinterlace(0);
    const std::vector<Bytes> cpu = Deinterlace(1);
    ASSERT_EQ(cl.size(), static_cast<std::size_t>(kEdgeFields - 3));
    EXPECT_EQ(cl, cpu);
    for (std::size_t f = 0; f < cl.size(); ++f) {
        // The frame shows field k - 1 of the newest field k.
        const int shown = static_cast<int>(f) + 2;
        const int isOdd = shown % 2;
        // Field rows whose rows B, C and D all lie inside the field.
        for (int i = 2; i + 2 < kEdgeFieldRows; ++i) {
            const int y = 2 * i + 1 - isOdd;
            const int edge = EdgeColumn(y, shown);
            EXPECT_EQ(int{cl[f][y * kEdgeWidth + edge - 1]}, 0) << "field " << shown << ", row " << y;
            EXPECT_EQ(int{cl[f][y * kEdgeWidth + edge]}, 255) << "field " << shown << ", row " << y;
        }
    }
}

}  // namespace
