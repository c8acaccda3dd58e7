// The false-contour detection units: luma and chroma maps, kernel against
// host twin bit for bit, the window cases, nothing written past a map's rows,
// the copies of the planes, and the low-pass that the removal takes of the
// luma map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_smooth.cl.h"
#include "features/falsecontours/fcr_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Map = std::vector<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kGuardBytes = 512;
constexpr float kGuard = 77.0f;

class FcrDetect : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaBuffer> NewBuffer(const void* bytes, qor_size size) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::None, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, bytes), OxaResult::Ok);
        return buffer;
    }
    // A map of rows x pitch bytes and a guard behind, all holding kGuard.
    OxaInterfacePtr<OxaBuffer> NewMap(int rows, int pitch) {
        const Map filled((static_cast<std::size_t>(rows) * pitch + kGuardBytes) / 4, kGuard);
        return NewBuffer(filled.data(), filled.size() * 4);
    }
    Map Read(OxaBuffer* map) {
        Map out(map->GetSize() / 4);
        EXPECT_EQ(map->CopyToHost(OxaSync::Blocking, map->GetSize(), out.data()), OxaResult::Ok);
        return out;
    }
    // The luma map of a width x height picture at the given strength.
    Map DetectY(FCRDetectUnit& unit, int width, int height, const Bytes& picture, int strength) {
        const int pitch = FcrMapPitch(width);
        OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, width, height, picture);
        OxaInterfacePtr<OxaBuffer> map = NewMap((height + 3) / 4, pitch);
        OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&strength, 4);
        EXPECT_EQ(unit.FCRDetect(plane.Get(), map.Get(), width, height, slider.Get(), nullptr, nullptr, 0, 0, pitch,
                                 nullptr, nullptr),
                  OxaResult::Ok);
        return Read(map.Get());
    }
    // The chroma map of the UV plane (uvRows rows of width / 2 pairs) of a picture width wide.
    Map DetectUV(FCRDetectUnit& unit, int width, int uvRows, const Bytes& uv) {
        const int pitch = FcrMapPitch(width);
        OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, width / 2, uvRows, uv, OxaChannelOrder::RG);
        OxaInterfacePtr<OxaBuffer> map = NewMap((uvRows + 3) / 4, pitch);
        EXPECT_EQ(unit.FCRDetect(nullptr, nullptr, 0, 0, nullptr, plane.Get(), map.Get(), width & ~1, uvRows, pitch,
                                 nullptr, nullptr),
                  OxaResult::Ok);
        return Read(map.Get());
    }
    // Both maps of one picture from one call: luma first, then chroma; each
    // plane is also copied into a plane of its size holding 0xA5 before.
    std::pair<Map, Map> DetectBoth(FCRDetectUnit& unit, int width, int height, const Bytes& y, const Bytes& uv,
                                   int strength) {
        const int pitch = FcrMapPitch(width);
        OxaInterfacePtr<OxaImage> planeY = NewPlaneWith(device, width, height, y);
        OxaInterfacePtr<OxaImage> planeUV = NewPlaneWith(device, width / 2, height / 2, uv, OxaChannelOrder::RG);
        OxaInterfacePtr<OxaImage> copyY = NewPlaneWith(device, width, height, Bytes(y.size(), 0xA5));
        OxaInterfacePtr<OxaImage> copyUV =
            NewPlaneWith(device, width / 2, height / 2, Bytes(uv.size(), 0xA5), OxaChannelOrder::RG);
        OxaInterfacePtr<OxaBuffer> mapY = NewMap((height + 3) / 4, pitch);
        OxaInterfacePtr<OxaBuffer> mapUV = NewMap((height / 2 + 3) / 4, pitch);
        OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&strength, 4);
        EXPECT_EQ(unit.FCRDetect(planeY.Get(), mapY.Get(), width, height, slider.Get(), planeUV.Get(), mapUV.Get(),
                                 width & ~1, height / 2, pitch, copyY.Get(), copyUV.Get()),
                  OxaResult::Ok);
        EXPECT_EQ(ReadPlane(copyY.Get()), y);
        EXPECT_EQ(ReadPlane(copyUV.Get()), uv);
        return {Read(mapY.Get()), Read(mapUV.Get())};
    }
    OxaDeviceImpl* device = nullptr;
};

float At(const Map& map, int width, int mx, int my) { return map[static_cast<std::size_t>(my) * FcrMapPitch(width) / 4 + mx]; }

// The low-pass of every entry of the luma map of a picture width x height.
Map LowPass(int width, int height, const Map& in) {
    const int pitch = FcrMapPitch(width), rows = (height + 3) / 4, entries = (width + 3) / 4;
    Map out(in.size(), kGuard);
    for (int my = 0; my < rows; ++my)
        for (int mx = 0; mx < entries; ++mx)
            out[static_cast<std::size_t>(my) * pitch / 4 + mx] = fcr_low_pass(in.data(), pitch, entries, rows, mx, my);
    return out;
}

// Entries of each row up to entries, the rows past them and the guard: CL
// equals CPU bit for bit, and neither wrote past its map's rows.
void ExpectSameMaps(const Map& cl, const Map& cpu, int width, int rows, int entries) {
    ASSERT_EQ(cl.size(), cpu.size());
    for (int my = 0; my < rows; ++my)
        for (int mx = 0; mx < entries; ++mx)
            ASSERT_EQ(0, std::memcmp(&cl[my * FcrMapPitch(width) / 4 + mx], &cpu[my * FcrMapPitch(width) / 4 + mx], 4))
                << mx << "," << my << ": " << At(cl, width, mx, my) << " vs " << At(cpu, width, mx, my);
    for (std::size_t i = static_cast<std::size_t>(rows) * FcrMapPitch(width) / 4; i < cl.size(); ++i) {
        ASSERT_EQ(cl[i], kGuard) << i;
        ASSERT_EQ(cpu[i], kGuard) << i;
    }
}

// Puts the 16 values into the 4 x 4 window of entry (mx, my).
void PutWindow(Bytes& picture, int width, int mx, int my, const std::vector<int>& values) {
    for (int i = 0; i < 16; ++i)
        picture[static_cast<std::size_t>(4 * my + 2 + i / 4) * width + 4 * mx + 2 + i % 4] =
            static_cast<std::uint8_t>(values[i]);
}

std::vector<int> Values(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    for (auto [value, count] : runs) v.insert(v.end(), count, value);
    return v;
}

TEST_F(FcrDetect, AConstantFullHdPictureIsFlatInsideAndZeroWherePastTheEdge) {
    const int width = 1920, height = 1080;
    const Bytes picture(static_cast<std::size_t>(width) * height, 90);
    FCRDetectUnitCL detectCl(device, 0);
    FCRDetectUnitCPU detectCpu(device, 0);
    const Map cl = DetectY(detectCl, width, height, picture, 50);
    ExpectSameMaps(cl, DetectY(detectCpu, width, height, picture, 50), width, 270, 480);
    for (int my = 0; my < 270; ++my)
        for (int mx = 0; mx < 480; ++mx)
            ASSERT_EQ(At(cl, width, mx, my), (mx == 479 || my == 269) ? 0.0f : 1.0f) << mx << "," << my;

    const Map low = LowPass(width, height, cl);
    EXPECT_EQ(At(low, width, 477, 100), 1.0f);
    EXPECT_LT(At(low, width, 478, 100), 1.0f);
    EXPECT_LT(At(low, width, 479, 100), 1.0f);
    EXPECT_EQ(At(low, width, 100, 267), 1.0f);
    EXPECT_LT(At(low, width, 100, 268), 1.0f);
    EXPECT_EQ(At(low, width, 0, 0), 1.0f);
}

TEST_F(FcrDetect, WindowCasesBeforeTheSizeClamp) {
    struct Case {
        std::vector<int> values;
        float entry;
    };
    const Case cases[] = {
        {Values({{30, 8}, {31, 8}}), 0.25f},
        {Values({{30, 4}, {31, 8}, {32, 4}}), 0.125f},
        {Values({{30, 15}, {31, 1}}), 422.0f / 512.0f},
        {Values({{30, 8}, {37, 8}}), kInf},
        {Values({{30, 15}, {36, 1}}), 452.0f / 512.0f},
        {Values({{18, 8}, {19, 8}}), kInf},
        {Values({{246, 8}, {247, 8}}), kInf},
        {Values({{5, 16}}), 1.0f},
        {Values({{250, 16}}), 1.0f},
    };
    // Large enough for a size clamp of 1; strength 100 keeps the staircase test off.
    const int width = 2048, height = 1024;
    Bytes picture(static_cast<std::size_t>(width) * height, 128);
    for (std::size_t k = 0; k < std::size(cases); ++k) PutWindow(picture, width, 8 * k + 4, 10, cases[k].values);
    FCRDetectUnitCL cl(device, 0);
    FCRDetectUnitCPU cpu(device, 0);
    const Map map = DetectY(cl, width, height, picture, 100);
    ExpectSameMaps(map, DetectY(cpu, width, height, picture, 100), width, height / 4, width / 4);
    for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(At(map, width, 8 * k + 4, 10), cases[k].entry) << k;
}

TEST_F(FcrDetect, SmallPicturesClampTheMeasure) {
    const int width = 64, height = 64;
    Bytes picture(static_cast<std::size_t>(width) * height, 128);
    PutWindow(picture, width, 3, 3, Values({{30, 15}, {31, 1}}));
    FCRDetectUnitCL cl(device, 0);
    EXPECT_EQ(At(DetectY(cl, width, height, picture, 100), width, 3, 3), 0.25f);
}

// A bump: the centre window four values up and its four direct neighbours one
// up on a flat 100; a ramp: values rising by one every 16 columns.
TEST_F(FcrDetect, TheStaircaseTestMarksIsolatedBumpsWhileTheStrengthIsBelow51) {
    const int width = 256, height = 128, mx = 20, my = 12;
    Bytes bump(static_cast<std::size_t>(width) * height, 100);
    PutWindow(bump, width, mx, my, Values({{100, 12}, {104, 4}}));
    for (auto [dx, dy] : {std::pair{0, -4}, {0, 4}, {-4, 0}, {4, 0}})
        PutWindow(bump, width, mx + dx, my + dy, Values({{100, 15}, {101, 1}}));
    Bytes ramp(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ramp[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(100 + (x + 8) / 16);
    // The bump's measure 0.625 and the ramp's (columns 86 .. 89: 105, 105, 106, 106) 0.25 clamp to 0.25.
    struct Case {
        const Bytes* picture;
        int strength, mx;
        float entry;
    };
    const Case cases[] = {{&bump, 50, mx, -0.25f}, {&bump, 51, mx, 0.25f}, {&ramp, 50, 21, 0.25f}, {&ramp, 0, 21, 0.25f}};
    FCRDetectUnitCL cl(device, 0);
    FCRDetectUnitCPU cpu(device, 0);
    for (const Case& c : cases) {
        const Map map = DetectY(cl, width, height, *c.picture, c.strength);
        ExpectSameMaps(map, DetectY(cpu, width, height, *c.picture, c.strength), width, height / 4, width / 4);
        EXPECT_EQ(At(map, width, c.mx, my), c.entry) << c.strength;
    }
}

TEST_F(FcrDetect, ChromaEntriesTakeUAndVApart) {
    const int width = 64, uvRows = 16;
    Bytes uv(static_cast<std::size_t>(width) * uvRows, 128);
    // Pair block 1 (pairs 6 .. 9) of map row 1 (UV rows 6 .. 9): U flat, V of range 4;
    // pair block 3: U of range 3 in eight 10s and eight 11s, V of eight 10s and eight 13s.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const std::size_t row = static_cast<std::size_t>(6 + r) * width;
            uv[row + 2 * (6 + c) + 1] = static_cast<std::uint8_t>(c == 0 ? 124 : 128);
            uv[row + 2 * (14 + c)] = static_cast<std::uint8_t>(r < 2 ? 10 : 11);
            uv[row + 2 * (14 + c) + 1] = static_cast<std::uint8_t>(r < 2 ? 10 : 13);
        }
    FCRDetectUnitCL cl(device, 0);
    FCRDetectUnitCPU cpu(device, 0);
    const Map map = DetectUV(cl, width, uvRows, uv);
    ExpectSameMaps(map, DetectUV(cpu, width, uvRows, uv), width, uvRows / 4, width / 4);
    EXPECT_EQ(At(map, width, 2, 1), 1.0f);
    EXPECT_EQ(At(map, width, 3, 1), kInf);
    EXPECT_EQ(At(map, width, 6, 1), 0.25f);
    EXPECT_EQ(At(map, width, 7, 1), 0.5f);
    EXPECT_EQ(At(map, width, 0, 0), 1.0f);
    // Pair block 7 (pairs 30 .. 33) and map row 3 (UV rows 14 .. 17) reach past the plane.
    EXPECT_EQ(At(map, width, 14, 0), 0.0f);
    EXPECT_EQ(At(map, width, 15, 0), 0.0f);
    EXPECT_EQ(At(map, width, 0, 3), 0.0f);
    EXPECT_EQ(At(map, width, 13, 2), 1.0f);
}

// Noise of a few code values on a slow ramp, at sizes whose launches cover
// more map rows than the maps hold.
TEST_F(FcrDetect, KernelsMatchTheirTwinsAndStayInsideTheMaps) {
    struct Size {
        int width, height;
    };
    std::mt19937 random(5);
    for (const Size s : {Size{960, 540}, Size{720, 576}, Size{1920, 1080}, Size{100, 38}, Size{641, 361},
                         Size{65, 49}, Size{17, 11}, Size{15, 9}, Size{3, 3}, Size{2, 2}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        Bytes y(static_cast<std::size_t>(s.width) * s.height);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<std::uint8_t>(40 + (i % s.width) / 40 + (i / s.width) / 50 + random() % 3);
        Bytes uv(static_cast<std::size_t>(s.width & ~1) * (s.height / 2));
        for (auto& v : uv) v = static_cast<std::uint8_t>(120 + random() % 4);
        FCRDetectUnitCL detectCl(device, 0);
        FCRDetectUnitCPU detectCpu(device, 0);
        const int rows = (s.height + 3) / 4, entries = (s.width + 3) / 4;
        const Map map = DetectY(detectCl, s.width, s.height, y, 30);
        ExpectSameMaps(map, DetectY(detectCpu, s.width, s.height, y, 30), s.width, rows, entries);
        const Map uvMap = DetectUV(detectCl, s.width, s.height / 2, uv);
        ExpectSameMaps(uvMap, DetectUV(detectCpu, s.width, s.height / 2, uv), s.width, (s.height / 2 + 3) / 4,
                       s.width / 4);
        // Both planes in one call give each plane's map alone, and their copies.
        for (FCRDetectUnit* unit : {static_cast<FCRDetectUnit*>(&detectCl), static_cast<FCRDetectUnit*>(&detectCpu)}) {
            const auto [bothY, bothUV] = DetectBoth(*unit, s.width, s.height, y, uv, 30);
            ExpectSameMaps(bothY, map, s.width, rows, entries);
            ExpectSameMaps(bothUV, uvMap, s.width, (s.height / 2 + 3) / 4, s.width / 4);
        }
    }
}

// A map of one or two entries a row: the columns that the low-pass moves by 4
// are clamped into the map. Two entries (1, 0.5): column 0 averages columns
// 1, 1, 0, 1 and column 1 averages 1, 0, 1, 0, on every row.
TEST_F(FcrDetect, TheLowPassOfAMapNarrowerThanFourEntriesStaysInsideIt) {
    struct Case {
        int width;
        Map firstRow;  // the map's entries, the same on each of its two rows
        Map expected;
    };
    const Case cases[] = {{8, {1.0f, 0.5f}, {0.625f, 0.75f}}, {4, {0.5f}, {0.5f}}, {2, {1.0f}, {1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int pitch = FcrMapPitch(c.width), height = 8;
        Map in(static_cast<std::size_t>(2) * pitch / 4, kGuard);
        for (int my = 0; my < 2; ++my) std::copy(c.firstRow.begin(), c.firstRow.end(), in.begin() + my * pitch / 4);
        const Map low = LowPass(c.width, height, in);
        for (int my = 0; my < 2; ++my)
            for (std::size_t mx = 0; mx < c.expected.size(); ++mx)
                EXPECT_EQ(At(low, c.width, static_cast<int>(mx), my), c.expected[mx]) << mx << "," << my;
    }
}

TEST_F(FcrDetect, BadArgumentsAreRefusedWithATrace) {
    const int width = 64, height = 32, pitch = FcrMapPitch(width);
    OxaInterfacePtr<OxaImage> plane = NewPlaneWith(device, width, height, Bytes(width * height, 1));
    OxaInterfacePtr<OxaBuffer> map = NewMap(height / 4, pitch);
    const Map shortBytes(static_cast<std::size_t>(height / 4) * pitch / 4 - 1);
    OxaInterfacePtr<OxaBuffer> shortMap = NewBuffer(shortBytes.data(), shortBytes.size() * 4);
    const int strength = 50;
    OxaInterfacePtr<OxaBuffer> slider = NewBuffer(&strength, 4);
    OxaInterfacePtr<OxaImage> uv = NewPlaneWith(device, width / 2, height / 2, Bytes(width * height / 2, 1),
                                                OxaChannelOrder::RG);
    OxaInterfacePtr<OxaBuffer> uvMap = NewMap(height / 8, pitch);
    FCRDetectUnitCL cl(device, 0);
    FCRDetectUnitCPU cpu(device, 0);
    for (FCRDetectUnit* unit : {static_cast<FCRDetectUnit*>(&cl), static_cast<FCRDetectUnit*>(&cpu)}) {
        TraceCapture traces;
        struct Case {
            OxaImage* planeY;
            OxaBuffer* mapY;
            int width, height;
            OxaBuffer* slider;
            OxaImage* planeUV;
            OxaBuffer* mapUV;
            int uvRows, pitch;
            OxaResult expected;
            OxaImage* copyY = nullptr;
            OxaImage* copyUV = nullptr;
        };
        const Case cases[] = {
            {plane.Get(), shortMap.Get(), width, height, slider.Get(), nullptr, nullptr, 0, pitch,
             OxaResult::InvalidArgument},
            {plane.Get(), map.Get(), width + 4, height, slider.Get(), nullptr, nullptr, 0, pitch,
             OxaResult::InvalidArgument},
            {plane.Get(), map.Get(), width, height, slider.Get(), nullptr, nullptr, 0, pitch - 256,
             OxaResult::InvalidArgument},
            {nullptr, map.Get(), width, height, slider.Get(), nullptr, nullptr, 0, pitch, OxaResult::InvalidPointer},
            // A luma plane without its strength, a chroma plane without its map.
            {plane.Get(), map.Get(), width, height, nullptr, uv.Get(), uvMap.Get(), height / 2, pitch,
             OxaResult::InvalidPointer},
            {plane.Get(), map.Get(), width, height, slider.Get(), uv.Get(), nullptr, height / 2, pitch,
             OxaResult::InvalidPointer},
            // A fitting luma plane beside chroma rows past the plane's.
            {plane.Get(), map.Get(), width, height, slider.Get(), uv.Get(), uvMap.Get(), height / 2 + 1, pitch,
             OxaResult::InvalidArgument},
            // A copy of another size than its plane's, a copy of an absent plane.
            {plane.Get(), map.Get(), width, height, slider.Get(), uv.Get(), uvMap.Get(), height / 2, pitch,
             OxaResult::InvalidArgument, uv.Get()},
            {plane.Get(), map.Get(), width, height, slider.Get(), uv.Get(), uvMap.Get(), height / 2, pitch,
             OxaResult::InvalidArgument, nullptr, plane.Get()},
            {plane.Get(), map.Get(), width, height, slider.Get(), nullptr, nullptr, 0, pitch,
             OxaResult::InvalidArgument, nullptr, uv.Get()},
        };
        for (const Case& c : cases)
            EXPECT_EQ(unit->FCRDetect(c.planeY, c.mapY, c.width, c.height, c.slider, c.planeUV, c.mapUV, width,
                                      c.uvRows, c.pitch, c.copyY, c.copyUV),
                      c.expected)
                << (&c - cases);
        EXPECT_TRUE(traces.Contains(L"inside the plane"));
        EXPECT_TRUE(traces.Contains(L"pFCMap->GetSize()"));
        EXPECT_TRUE(traces.Contains(L"pPlaneY != 0 || pPlaneUV != 0"));
        EXPECT_TRUE(traces.Contains(L"a copy of its plane's size"));
    }
}

}  // namespace
