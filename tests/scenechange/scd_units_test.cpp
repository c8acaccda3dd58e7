// The scene-change units: the region histograms and the divergence step, each
// kernel against its host twin on the same input, and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "features/scenechange/scene_change_record.h"
#include "scenechange/scd_units_cpu.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Counts = std::vector<oxa_uint32>;
// A histogram buffer holds nine regions of 256 counters in a row, 2304 in all: luma value v of
// region z counts in element kBins * z + v. Nine regions are the 3 by 3 grid that the tests ask
// for with a dimension of 3.
constexpr int kRegions = 9, kBins = 256;

class ScdUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        // A skip in SetUp keeps the test body from running, so the tests use device without a null
        // check.
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> NewPlane(int width, int height, const Bytes& bytes) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                     OxaMemoryFlags::ReadWrite, width, height, &image),
                  OxaResult::Ok);
        WritePlane(image.Get(), bytes);
        return image;
    }
    template <class T>
    OxaInterfacePtr<OxaBuffer> NewBuffer(const std::vector<T>& values) {
        OxaInterfacePtr<OxaBuffer> buffer;
        const qor_size size = values.size() * sizeof(T);
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, size, values.data()), OxaResult::Ok);
        return buffer;
    }
    template <class T>
    static std::vector<T> Read(OxaBuffer* buffer) {
        // T cannot be deduced and is named by the caller. The buffer's size must be a multiple of
        // sizeof(T), since the copy takes the whole buffer whatever the division drops.
        std::vector<T> values(buffer->GetSize() / sizeof(T));
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, buffer->GetSize(), values.data()), OxaResult::Ok);
        return values;
    }
    OxaDeviceImpl* device = nullptr;
};

// Region z's counts added to start: columns [4 dx nx, 4 dx (nx + 1)), rows [dy ny, dy (ny + 1)).
Counts ExpectedHistograms(const Bytes& plane, int width, int height, oxa_uint32 start) {
    Counts h(kRegions * kBins, start);
    // dx counts texels of four pixels and both divisions round down: 1366 by 400 gives dx = 341 /
    // 3 = 113 and dy = 133, so each region is 452 by 133 pixels and the last 10 columns and the
    // last row are counted nowhere.
    const int dx = width / 4 / 3, dy = height / 3;
    // z runs row by row through the grid: region 5 is row 5 / 3 = 1, column 5 % 3 = 2.
    for (int z = 0; z < kRegions; ++z)
        for (int y = dy * (z / 3); y < dy * (z / 3 + 1); ++y)
            for (int x = 4 * dx * (z % 3); x < 4 * dx * (z % 3 + 1); ++x) ++h[kBins * z + plane[y * width + x]];
    return h;
}

TEST_F(ScdUnits, HistogramsCountEachRegionOnTopOfTheBuffer) {
    std::mt19937 random(3);
    SCDHistogramGPU gpu(device, 0);
    SCDHistogramCPU cpu(device, 0);
    // 1280: 106 texels per region, the rightmost 8 columns uncounted; 400 rows: regions
    // of many bands of rows; 8 wide: no texel per region; 2 rows: no row.
    const struct {
        int width, height;
    } cases[] = {{1280, 36}, {1366, 400}, {64, 64}, {50, 7}, {8, 8}, {12, 2}};
    for (const auto& c : cases) {
        Bytes in(static_cast<std::size_t>(c.width) * c.height);
        for (auto& b : in) b = static_cast<std::uint8_t>(random());
        OxaInterfacePtr<OxaImage> plane = NewPlane(c.width, c.height, in);
        const Counts expected = ExpectedHistograms(in, c.width, c.height, 7);
        for (SCDHistogram* unit : {static_cast<SCDHistogram*>(&gpu), static_cast<SCDHistogram*>(&cpu)}) {
            // Starting at 7 shows that a unit adds and does not overwrite: a bin with 5 pixels
            // must read 12, an empty one 7. Each unit gets its own buffer, or the second would
            // count on top of the first.
            OxaInterfacePtr<OxaBuffer> out = NewBuffer(Counts(kRegions * kBins, 7));
            TraceCapture traces;
            ASSERT_EQ(unit->BuildHistograms(plane.Get(), out.Get(), 3), OxaResult::Ok);
            EXPECT_TRUE(traces.Records().empty());
            EXPECT_EQ(Read<oxa_uint32>(out.Get()), expected) << c.width << "x" << c.height << (unit == &gpu ? " GPU" : " CPU");
        }
    }
}

// The divergence step's five buffers, as the filter keeps them.
struct DivergenceState {
    OxaInterfacePtr<OxaBuffer> current, previous, values, valuesPrev, record;
};

// Histograms of nine regions of 4000 pixels: a few peaks over a floor, which
// differ per frame by their seed.
Counts RandomHistograms(std::mt19937& random) {
    Counts h(kRegions * kBins, 0);
    for (int z = 0; z < kRegions; ++z) {
        const int peaks = 1 + static_cast<int>(random() % 4);
        for (int n = 0; n < 4000; ++n) {
            // Centres lie at 20, 80, 140 and 200, and the spread adds at most 8, so a peak ends at
            // 208 and no count spills into the next region. Every third pixel, 1334 of the 4000,
            // goes to the floor.
            const int centre = static_cast<int>(random() % peaks) * 60 + 20;
            const int v = n % 3 == 0 ? static_cast<int>(random() % kBins) : centre + static_cast<int>(random() % 9);
            ++h[kBins * z + v];
        }
    }
    return h;
}

TEST_F(ScdUnits, DivergenceKernelAndHostTwinGiveTheSameRecordsAndPreviousHistograms) {
    std::mt19937 random(5);
    SCDDivergenceGPU gpu(device, 0);
    SCDDivergenceCPU cpu(device, 0);
    SCDDivergence* units[2] = {&gpu, &cpu};
    DivergenceState state[2];
    for (DivergenceState& st : state) {
        st.current = NewBuffer(Counts(kRegions * kBins, 0));
        st.previous = NewBuffer(std::vector<float>(kRegions * kBins, 0.0f));
        st.values = NewBuffer(Counts(3, 0));
        // Nonzero at the start, so that the first check for zeros below proves the step clears
        // this buffer.
        st.valuesPrev = NewBuffer(Counts{11, 12, 13});
        st.record = NewBuffer(Counts(3, 0));
    }
    Counts frame = RandomHistograms(random);
    for (int n = 0; n < 8; ++n) {
        // Frame 5 repeats frame 4: a value of 0.
        if (n != 5) frame = RandomHistograms(random);
        std::vector<std::vector<std::uint8_t>> seen[2];
        for (int u = 0; u < 2; ++u) {
            DivergenceState& st = state[u];
            // Refilled for each frame because the step leaves the current histograms at zero,
            // ready for a histogram unit that adds to them.
            ASSERT_EQ(st.current->CopyFromHost(OxaSync::Blocking, frame.size() * 4, frame.data()), OxaResult::Ok);
            ASSERT_EQ(units[u]->CompareHistograms(st.current.Get(), st.previous.Get(), st.values.Get(),
                                                  st.valuesPrev.Get(), st.record.Get()),
                      OxaResult::Ok);
            // Read before the swap below, while values is still the buffer this call was given. As
            // bytes the comparison is exact to the bit, which float equality is not: it takes 0.0
            // and -0.0 as equal.
            for (OxaBuffer* b : {st.record.Get(), st.previous.Get(), st.values.Get()})
                seen[u].push_back(Read<std::uint8_t>(b));
            EXPECT_EQ(Read<oxa_uint32>(st.current.Get()), Counts(kRegions * kBins, 0)) << n;
            EXPECT_EQ(Read<oxa_uint32>(st.valuesPrev.Get()), Counts(3, 0)) << n;
            // This frame's values become the previous ones of the next call, and the buffer just
            // checked to be zero takes the new values.
            std::swap(st.values, st.valuesPrev);
        }
        EXPECT_EQ(seen[0], seen[1]) << "frame " << n;
        SceneChangeRecord record;
        std::memcpy(&record, seen[0][0].data(), sizeof(record));
        EXPECT_EQ(record.counter, 0u);
        // The first frame, without previous histograms, is a cut; a repeat is none.
        if (n == 0) {
            // The quotient is a float just below 1, compared exactly; history 1 means that only
            // the newest bit is set.
            EXPECT_EQ(record.value, 999999 / 1e6f);
            EXPECT_EQ(record.history, 1u);
        }
        if (n == 5) {
            EXPECT_EQ(record.value, 0.0f);
            // Only the lowest bit belongs to this frame; the higher ones may still hold earlier
            // cuts.
            EXPECT_EQ(record.history & 1u, 0u);
        }
    }
}

// Missing arguments give 12, a dimension under 1 and short buffers 2, each
// traced, with nothing launched or written.
TEST_F(ScdUnits, MissingArgumentsAndShortBuffersAreRefused) {
    SCDHistogramGPU histogramGpu(device, 0);
    SCDHistogramCPU histogramCpu(device, 0);
    SCDDivergenceGPU divergenceGpu(device, 0);
    SCDDivergenceCPU divergenceCpu(device, 0);
    // 64 by 16 gives dx = 5 and dy = 5, so a launch would count pixels of value 9 and the check
    // for zeros after the loop would fail.
    OxaInterfacePtr<OxaImage> plane = NewPlane(64, 16, Bytes(64 * 16, 9));
    OxaInterfacePtr<OxaBuffer> hists = NewBuffer(Counts(kRegions * kBins, 0)), shortHists = NewBuffer(Counts(kBins, 0));
    OxaInterfacePtr<OxaBuffer> prev = NewBuffer(std::vector<float>(kRegions * kBins, 0.0f));
    OxaInterfacePtr<OxaBuffer> a = NewBuffer(Counts(3, 0)), b = NewBuffer(Counts(3, 0)), rec = NewBuffer(Counts(3, 0));
    OxaInterfacePtr<OxaBuffer> shortRecord = NewBuffer(Counts(2, 0));
    for (SCDHistogram* unit : {static_cast<SCDHistogram*>(&histogramGpu), static_cast<SCDHistogram*>(&histogramCpu)}) {
        TraceCapture traces;
        EXPECT_EQ(unit->BuildHistograms(nullptr, hists.Get(), 3), OxaResult::InvalidPointer);
        EXPECT_EQ(unit->BuildHistograms(plane.Get(), nullptr, 3), OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"((pInImage != 0) && (pOutHists != 0)) failed"));
        EXPECT_EQ(unit->BuildHistograms(plane.Get(), hists.Get(), 0), OxaResult::InvalidArgument);
        EXPECT_EQ(unit->BuildHistograms(plane.Get(), shortHists.Get(), 3), OxaResult::InvalidArgument);
        EXPECT_TRUE(traces.Contains(L"numHistogramsDim > 0"));
    }
    EXPECT_EQ(Read<oxa_uint32>(hists.Get()), Counts(kRegions * kBins, 0));
    for (SCDDivergence* unit :
         {static_cast<SCDDivergence*>(&divergenceGpu), static_cast<SCDDivergence*>(&divergenceCpu)}) {
        TraceCapture traces;
        // One bad buffer per call, the others valid, so that the refusal can only come from that
        // one.
        EXPECT_EQ(unit->CompareHistograms(hists.Get(), prev.Get(), a.Get(), nullptr, rec.Get()),
                  OxaResult::InvalidPointer);
        EXPECT_TRUE(traces.Contains(L"(every buffer != 0) failed"));
        EXPECT_EQ(unit->CompareHistograms(shortHists.Get(), prev.Get(), a.Get(), b.Get(), rec.Get()),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(unit->CompareHistograms(hists.Get(), prev.Get(), a.Get(), b.Get(), shortRecord.Get()),
                  OxaResult::InvalidArgument);
        EXPECT_TRUE(traces.Contains(L"(every buffer holds its histograms, sums or record) failed"));
    }
    // rec was a valid argument in refused calls of both units, so zeros here show that none of
    // them wrote a record.
    EXPECT_EQ(Read<oxa_uint32>(rec.Get()), Counts(3, 0));
}

}  // namespace
