// The "Deblocking" filter with its CL units and with its CPU units: the
// pictures it must leave alone and the values it must give, the edges of the
// block map, a change of the block map's shape, a source that is not the
// destination, frames without blocks, and its failures.
#include <gtest/gtest.h>

#include <CL/cl.h>

#include <functional>
#include <string>

#include "deblocking/deblocking_support.h"
#include "features/deblocking/deblocking_filter.h"
#include "features/deblocking/deblocking_units.h"
#include "oxa/image_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace deblocking_test;
using testing_support::SharedDevice;
using testing_support::TraceCapture;

namespace {

// Runs whole frames through the deblocking filter, once with the CL units and once with the CPU
// units, and compares the downloaded planes with expected ones. The test parameter, 0 or 1, is
// stored by Deblocker as a property under each of these unit names. The fixture's Deblocked gives
// the result of a new filter on one frame in place, which later tests take as the reference for
// reused filters and separate destinations. RawPlane bypasses the image interface to reach the
// bytes outside the picture; as it has its own command queue, the device's queue must be finished
// before it reads.
const wchar_t* const kUnits[] = {DeblockingDetectBlocks::UnitName(), DeblockingProcessWeightMap::UnitName(),
                                 DeblockingVerticalEdgesRemoval::UnitName(),
                                 DeblockingHorizontalEdgesRemoval::UnitName()};

// A deblocking filter over device whose units are all CL (0) or all CPU (1).
class Deblocker {
public:
    // The filter is given the address of m_params, which in turn holds that of m_storage. The unit
    // choice is written after Init and before the first frame.
    Deblocker(OxaDevice* device, oxa_int32 implementation) : m_params{device, &m_storage, "Deblocking"}, m_filter(&m_params) {
        EXPECT_EQ(m_filter.Init(), OxaResult::Ok);
        for (const wchar_t* unit : kUnits)
            EXPECT_EQ(m_storage.SetPropertyVariant(unit, OxaVariant(implementation)), OxaResult::Ok);
    }
    // Runs before the members are destroyed, so the storage and parameters still exist while the
    // filter shuts down.
    ~Deblocker() { m_filter.Terminate(); }
    OxaResult Process(OxaFrame* src, OxaFrame* dst) { return m_filter.Process(&m_context, src, dst); }
    DeblockingFilter& Filter() { return m_filter; }

private:
    // The declaration order matters: members are built from top to bottom and destroyed in
    // reverse, so the storage and parameters outlive the filter that points to them.
    OxaPropertyStorageExImpl m_storage;
    OxaPropertyStorageImpl m_context;
    OxaFilterParams m_params;
    DeblockingFilter m_filter;
};

class DeblockingFilterTest : public ::testing::TestWithParam<oxa_int32> {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // The picture after one frame in place.
    Picture Deblocked(const Picture& input) {
        // A new filter for each call, so the result cannot depend on maps or settings left by an
        // earlier picture.
        Deblocker deblocker(device, GetParam());
        auto frame = NewFrame(device, input.width, input.height);
        Upload(*frame, input);
        EXPECT_EQ(deblocker.Process(frame.get(), frame.get()), OxaResult::Ok);
        return Download(device, *frame);
    }
    OxaDeviceImpl* device = nullptr;
};

// Gives the suffix of the test names, so a failure shows which unit set it came from.
std::string ImplementationName(const ::testing::TestParamInfo<oxa_int32>& info) {
    return info.param == 0 ? "CL" : "CPU";
}

// A picture and what the filter must make of it.
struct PictureCase {
    const char* name;
    std::function<Picture()> input;
    std::function<void(Picture&)> expect;  // turns the input into the expected output
};

// The luma steps to 110 at column 16, a multiple of 8, so the edge lies on a block boundary and
// runs through all four block rows.
Picture StepAt16() {
    Picture p = FlatPicture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) p.Y(x, y) = 110;
    return p;
}

// For pictures the filter must return exactly as they came.
void Unchanged(Picture&) {}

const PictureCase kPictureCases[] = {
    {"flat", [] { return FlatPicture(64, 48, 77, 140); }, Unchanged},
    // Outer block rows keep the weight of their boundary; inner ones (pass 2) a third of it.
    {"step",
     StepAt16,
     [](Picture& p) {
         // The 32 rows are four block rows: 0 to 7 and 24 to 31 are outer, 8 to 23 inner.
         for (int y = 0; y < 32; ++y) {
             const bool outer = y < 8 || y >= 24;
             // Columns 14 to 17, two on either side of the boundary at 16. Row 0 must read 101,
             // 103, 107, 109, with all four changed; row 8 must read 100, 102, 108, 110, with just
             // the two nearest the edge changed. Both sets are symmetric about 105, the middle of
             // the step.
             const int values[4] = {outer ? 101 : 100, outer ? 103 : 102, outer ? 107 : 108, outer ? 109 : 110};
             for (int i = 0; i < 4; ++i) p.Y(14 + i, y) = static_cast<std::uint8_t>(values[i]);
         }
     }},
    {"step_in_one_line",
     [] {
         // Row 11 is one of the eight rows of its block, so the boundary at column 16 has a step
         // in a single line and must not be smoothed.
         Picture p = FlatPicture(32, 32);
         for (int x = 16; x < 32; ++x) p.Y(x, 11) = 110;
         return p;
     },
     Unchanged},
    {"line_at_8bx_plus_7",
     [] {
         // Column 15 is the last before the boundary at 16. The bright line differs from both its
         // neighbours, so it is picture detail touching the boundary and not a step between two
         // blocks.
         Picture p = FlatPicture(32, 32);
         for (int y = 0; y < 32; ++y) p.Y(15, y) = 200;
         return p;
     },
     Unchanged},
};

TEST_P(DeblockingFilterTest, GivesTheExpectedPictures) {
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.name);
        const Picture input = c.input();
        Picture expected = input;
        c.expect(expected);
        TraceCapture traces;
        const Picture output = Deblocked(input);
        EXPECT_EQ(output.y, expected.y);
        EXPECT_EQ(output.uv, expected.uv);
        // A successful frame must not leave a trace either.
        EXPECT_TRUE(traces.Records().empty());
    }
}

// The plane's whole buffer (descriptor, rows and padding) through OpenCL itself.
class RawPlane {
public:
    // Borrows the plane's memory handle without retaining it, so the image must outlive this
    // object.
    explicit RawPlane(OxaImage* image)
        : m_mem(static_cast<cl_mem>(static_cast<OxaImageImpl*>(image)->GetNative()->pPlane->GetNative())) {
        cl_context context = nullptr;
        cl_device_id deviceId = nullptr;
        EXPECT_EQ(clGetMemObjectInfo(m_mem, CL_MEM_CONTEXT, sizeof context, &context, nullptr), CL_SUCCESS);
        // Room for one device id is passed. OpenCL rejects a size too small for the full list, so
        // this works for a context with a single device.
        EXPECT_EQ(clGetContextInfo(context, CL_CONTEXT_DEVICES, sizeof deviceId, &deviceId, nullptr), CL_SUCCESS);
        EXPECT_EQ(clGetMemObjectInfo(m_mem, CL_MEM_SIZE, sizeof m_size, &m_size, nullptr), CL_SUCCESS);
        cl_int error = CL_SUCCESS;
        // Commands on this queue are not ordered with those of the device's own queue. Callers
        // finish that queue first, or they could read a plane still being written.
        m_queue = clCreateCommandQueue(context, deviceId, 0, &error);
        EXPECT_EQ(error, CL_SUCCESS);
    }
    ~RawPlane() {
        if (m_queue) clReleaseCommandQueue(m_queue);
    }
    // A copy would release the same queue a second time.
    RawPlane(const RawPlane&) = delete;
    RawPlane& operator=(const RawPlane&) = delete;

    Bytes Read() const {
        Bytes bytes(m_size);
        EXPECT_EQ(clEnqueueReadBuffer(m_queue, m_mem, CL_TRUE, 0, m_size, bytes.data(), 0, nullptr, nullptr), CL_SUCCESS);
        return bytes;
    }
    // Takes m_size bytes from the vector, so it must be at least as long as one returned by Read.
    // The write blocks, so the vector may change afterwards.
    void Write(const Bytes& bytes) const {
        EXPECT_EQ(clEnqueueWriteBuffer(m_queue, m_mem, CL_TRUE, 0, m_size, bytes.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
    }

private:
    cl_mem m_mem;
    cl_command_queue m_queue = nullptr;
    std::size_t m_size = 0;
};

// Offset of the first row in the plane's buffer; row and column are computed from here.
constexpr std::size_t kPlaneHeaderBytes = 128;

// 1366 x 768: the block map ends at column 1360 (chroma byte 1360); those
// columns, the rows' padding and the buffer's other bytes stay as they were.
TEST_P(DeblockingFilterTest, LeavesColumnsPastTheBlockMapAndThePaddingAlone) {
    // 1366 / 8 gives 170 whole blocks, which end at column 1360 and leave 6 luma columns over. The
    // height, 768, divides evenly into 96 block rows.
    const Picture input = BlockyPicture(1366, 768, 5);
    Deblocker deblocker(device, GetParam());
    auto frame = NewFrame(device, input.width, input.height);
    Upload(*frame, input);
    struct Guarded {
        OxaImage* plane;
        int firstKept;  // the first byte of a row past the block map
    };
    const Guarded planes[] = {{frame->GetPlane(OxaPlaneId::PlaneY), 1360}, {frame->GetPlane(OxaPlaneId::PlaneUV), 1360}};
    Bytes before[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
        RawPlane raw(planes[i].plane);
        before[i] = raw.Read();
        const int pitch = planes[i].plane->GetPitch();
        const int rowBytes = planes[i].plane->GetWidth() * planes[i].plane->GetPixelSize();
        // Marks the bytes between a row's end and the pitch with a known value, so that a stray
        // write there shows up. The bytes before the first row keep what was read.
        for (std::size_t at = kPlaneHeaderBytes; at < before[i].size(); ++at)
            if (static_cast<int>((at - kPlaneHeaderBytes) % pitch) >= rowBytes) before[i][at] = 0x5A;
        raw.Write(before[i]);
    }
    ASSERT_EQ(deblocker.Process(frame.get(), frame.get()), OxaResult::Ok);
    // Without this wait the separate queue of RawPlane could read the planes before the filter's
    // work is done.
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "luma" : "chroma");
        const Bytes after = RawPlane(planes[i].plane).Read();
        ASSERT_EQ(after.size(), before[i].size());
        const int pitch = planes[i].plane->GetPitch();
        bool changedInside = false;
        for (std::size_t at = 0; at < after.size(); ++at) {
            // The offset test comes first, since the unsigned subtractions after it would wrap for
            // bytes before the rows. For example, byte 128 + 1360 is column 1360 of row 0, the
            // first column that must be kept.
            const bool inPicture = at >= kPlaneHeaderBytes &&
                                   static_cast<int>((at - kPlaneHeaderBytes) % pitch) < planes[i].firstKept &&
                                   static_cast<int>((at - kPlaneHeaderBytes) / pitch) < planes[i].plane->GetHeight();
            if (inPicture) {
                changedInside |= after[at] != before[i][at];
                continue;
            }
            ASSERT_EQ(int{after[at]}, int{before[i][at]}) << "byte " << at;
        }
        // Without this check a filter that did nothing at all would pass.
        EXPECT_TRUE(changedInside);
    }
}

// 64 x 40 has as many blocks as 40 x 64 (1920 x 1080 as 1080 x 1920): the
// second frame must not see the first one's entries.
TEST_P(DeblockingFilterTest, AShapeOfAsManyBlocksStartsFromEmptyMaps) {
    // 8 x 5 and 5 x 8 blocks both make 40, so the maps need the same number of bytes and their
    // size alone does not reveal the new shape.
    const Picture first = BlockyPicture(64, 40, 11);
    const Picture second = BlockyPicture(40, 64, 12);
    Deblocker deblocker(device, GetParam());
    auto a = NewFrame(device, first.width, first.height);
    auto b = NewFrame(device, second.width, second.height);
    Upload(*a, first);
    Upload(*b, second);
    // Both frames go through one filter, so entries from the first could still be in its maps when
    // the second arrives.
    ASSERT_EQ(deblocker.Process(a.get(), a.get()), OxaResult::Ok);
    ASSERT_EQ(deblocker.Process(b.get(), b.get()), OxaResult::Ok);
    const Picture fresh = Deblocked(second);
    const Picture after = Download(device, *b);
    EXPECT_EQ(after.y, fresh.y);
    EXPECT_EQ(after.uv, fresh.uv);
}

TEST_P(DeblockingFilterTest, DeblocksTheSourceIntoAnotherDestination) {
    const Picture input = BlockyPicture(48, 32, 3);
    Deblocker deblocker(device, GetParam());
    auto src = NewFrame(device, input.width, input.height);
    auto dst = NewFrame(device, input.width, input.height);
    Upload(*src, input);
    // The destination starts as all zeros, so a part of it that the filter failed to write would
    // differ from the expected picture.
    Upload(*dst, FlatPicture(input.width, input.height, 0, 0));
    ASSERT_EQ(deblocker.Process(src.get(), dst.get()), OxaResult::Ok);
    const Picture expected = Deblocked(input);
    const Picture output = Download(device, *dst);
    EXPECT_EQ(output.y, expected.y);
    EXPECT_EQ(output.uv, expected.uv);
    // The source must come through unmodified when the output goes elsewhere.
    EXPECT_EQ(Download(device, *src).y, input.y);
}

// Under 8 pixels in either direction there is no block: the frame passes through.
TEST_P(DeblockingFilterTest, PassesFramesWithoutBlocksThrough) {
    // One case too narrow, one too low and one both: 7 / 8, 6 / 8 and 2 / 8 all round down to zero
    // blocks.
    for (const auto& [width, height] : {std::pair{7, 40}, std::pair{40, 6}, std::pair{2, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture input = BlockyPicture(width, height, 9);
        Deblocker deblocker(device, GetParam());
        auto src = NewFrame(device, width, height);
        auto dst = NewFrame(device, width, height);
        Upload(*src, input);
        TraceCapture traces;
        // The run in place must leave src intact, because the next call copies the same frame to
        // dst.
        ASSERT_EQ(deblocker.Process(src.get(), src.get()), OxaResult::Ok);
        ASSERT_EQ(deblocker.Process(src.get(), dst.get()), OxaResult::Ok);
        EXPECT_EQ(Download(device, *src).y, input.y);
        const Picture output = Download(device, *dst);
        EXPECT_EQ(output.y, input.y);
        EXPECT_EQ(output.uv, input.uv);
        EXPECT_TRUE(traces.Records().empty());
    }
}

// The values are the implementation numbers that Deblocker stores for the units, so each TEST_P
// runs twice.
INSTANTIATE_TEST_SUITE_P(Units, DeblockingFilterTest, ::testing::Values(0, 1), ImplementationName);

}  // namespace
