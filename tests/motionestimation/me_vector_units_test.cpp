// The vector units around the search on the device: the gated median, the
// scaling to the finer level and the global motion record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "features/motionestimation/me_vector_units.h"
#include "motionestimation/me_test_support.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace me_test;
using testing_support::SharedDevice;

namespace {

// SetUp asks for the shared device before each test. When there is none it skips, and a skip in
// SetUp keeps the test body from running, so the bodies use device without a null check.
class MEVectorUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    // Copies the first 8 bytes of the record into two floats. The buffer must hold at least that
    // much. The callers compare the pair with EXPECT_EQ, so both values must match exactly,
    // without a tolerance.
    std::vector<float> Record(OxaBuffer* coeffs) {
        const std::vector<std::uint8_t> bytes = ReadBytes(coeffs);
        std::vector<float> xy(2);
        std::memcpy(xy.data(), bytes.data(), 8);
        return xy;
    }
    OxaDeviceImpl* device = nullptr;
};

// Pairs each confidence c with a bestSad of 100 + c, so 7 gives (107, 7) and -1 gives (99, -1). As
// the two differ, a result shows which of them was carried over.
std::vector<MEVectorAddInfo> Confidences(const std::vector<int>& conf) {
    std::vector<MEVectorAddInfo> out;
    for (int c : conf) out.push_back({static_cast<oxa_int16>(100 + c), static_cast<oxa_int16>(c)});
    return out;
}

// The median picks among the neighbours whose confidence is not below the centre's, the centre
// included. The expected confidence is the centre's own where its vector stays (200 and 5) and 0
// where another vector replaces it.
TEST_F(MEVectorUnits, MedianReplacesOutliersOnlyAmongNoLessConfidentNeighbours) {
    MEVectorsFiltrationKernelGPU unit(device, 0);
    struct Case {
        const char* name;
        std::vector<MEVector> vectors;  // 3 x 3; the centre is the one checked
        std::vector<int> confidences;
        MEVector vector;
        int confidence;
    };
    // In smallest_sum_of_squares the confidences are equal, so all nine vectors compete. For (7,
    // 0) the squared distances add up to 140 + 93 * 93 = 8789, for the centre (4, 0) to 44 + 96 *
    // 96 = 9260, so the outlier at 100 pulls the choice to 7. Plain distances would have favoured
    // 4. In the tie case -1 reads as 65535 in 16 bits, which leaves two candidates, each at the
    // same distance from the other.
    const Case cases[] = {
        // Equal confidences: the plain vector median of the neighbourhood.
        {"outlier_replaced", {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {40, -9}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
         {7, 7, 7, 7, 7, 7, 7, 7, 7}, {3, 3}, 0},
        {"smallest_sum_of_squares", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {100, 0}},
         {1, 1, 1, 1, 1, 1, 1, 1, 1}, {7, 0}, 0},
        // The most confident centre is its own only candidate.
        {"confident_centre_kept", {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {40, -9}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
         {9, 9, 9, 9, 200, 9, 9, 9, 9}, {40, -9}, 200},
        // Confidences compare unsigned: -1 is the highest; of two equal sums the earlier candidate wins.
        {"unsigned_confidence_and_tie", {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {40, -9}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
         {-1, 9, 9, 9, 200, 9, 9, 9, 9}, {3, 3}, 0},
        {"less_confident_neighbours_left_out",
         {{50, 50}, {50, 50}, {3, 3}, {50, 50}, {3, 3}, {3, 3}, {50, 50}, {3, 3}, {3, 3}},
         {1, 1, 5, 1, 5, 5, 1, 5, 5}, {3, 3}, 5},
    };
    for (const Case& c : cases) {
        // In a 3 x 3 field the centre's neighbourhood is the whole field.
        OxaInterfacePtr<VectorsME2> in = NewField(device, 3, 3, c.vectors, Confidences(c.confidences));
        OxaInterfacePtr<VectorsME2> out = NewField(device, 3, 3);
        ASSERT_EQ(unit.Filter(in->GetVectorsImage(), in->GetAddInfoImage(), out->GetVectorsImage(),
                              out->GetAddInfoImage()),
                  OxaResult::Ok);
        // Texel 4 is row 1, column 1 of the 3 x 3 field. The other eight results are not checked,
        // because their neighbourhoods reach past the field's edge.
        EXPECT_EQ(ReadVectors(out->GetVectorsImage())[4], c.vector) << c.name;
        const MEVectorAddInfo info = ReadCompanions(out->GetAddInfoImage())[4];
        EXPECT_EQ(info.confidence, c.confidence) << c.name;
        // Filter gets no pictures and so cannot measure a SAD. The centre's bestSad passes through
        // even when its vector is replaced: 107 in the first case.
        EXPECT_EQ(info.bestSad, 100 + c.confidences[4]) << c.name;
    }
}

// Pictures where second(x + dx, y + dy) = first(x, y).
struct ShiftedPair {
    // The texture is 32 pixels larger each way and the first window starts at 16, so shifts of up
    // to 16 pixels need no repeated edge pixels. With dx = 3 the second window starts at 13, and
    // its pixel x + 3 is texture column 16 + x, the same as pixel x of the first. The fixed seed
    // makes each run use the same texture.
    ShiftedPair(OxaDeviceImpl* device, int width, int height, int dx, int dy, unsigned seed) {
        std::mt19937 rng(seed);
        const Luma big = TexturedLuma(width + 32, height + 32, rng);
        first = NewPicture(device, Window(big, 16, 16, width, height));
        second = NewPicture(device, Window(big, 16 - dx, 16 - dy, width, height));
    }
    OxaInterfacePtr<OxaImage> first, second;
};

// Scale multiplies the parent vector by the gain, but takes the SAD at half of the result. With
// gain 2, (3, -5) becomes (6, -10) and is measured at (3, -5). With gain 1 it stays (3, -5) and is
// measured at (1, -2), since 1.5 and -2.5 both lose their fraction.
TEST_F(MEVectorUnits, ScalingMultipliesByTheGainAndMeasuresAtHalfTheVector) {
    MEVectorsScaleAdvancedKernelGPU unit(device, 0);
    struct Case {
        oxa_uint32 gain;
        MEVector parent, candidate;
        int dx, dy;  // the displacement the SAD is taken at
    };
    // -5 halves to -2: toward zero.
    const Case cases[] = {{2, {3, -5}, {6, -10}, 3, -5}, {1, {3, -5}, {3, -5}, 1, -2}};
    for (const Case& c : cases) {
        // The pair is shifted by just the displacement the SAD should be taken at, so a SAD of 0
        // shows that the right one was used. Rounding -2.5 down to -3 would compare different
        // texture and leave a remainder.
        ShiftedPair pictures(device, 64, 64, c.dx, c.dy, 11);
        // All sixteen parents are alike, so whichever candidate a fine block picks, its vector and
        // confidence are the same.
        OxaInterfacePtr<VectorsME2> coarse = NewField(device, 4, 4, std::vector<MEVector>(16, c.parent),
                                                      Confidences(std::vector<int>(16, 42)));
        OxaInterfacePtr<VectorsME2> fine = NewField(device, 8, 8);
        ASSERT_EQ(unit.Scale(pictures.first, pictures.second, coarse->GetVectorsImage(), coarse->GetAddInfoImage(),
                             fine->GetVectorsImage(), fine->GetAddInfoImage(), c.gain, nullptr),
                  OxaResult::Ok);
        const auto vectors = ReadVectors(fine->GetVectorsImage());
        const auto info = ReadCompanions(fine->GetAddInfoImage());
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(vectors[i], c.candidate) << "gain " << c.gain << " block " << i;
            // The confidence comes from the parent, while bestSad is measured anew: the parents
            // carry 142, yet inner blocks end at 0.
            EXPECT_EQ(info[i].confidence, 42);
        }
        // Blocks whose displaced pixels stay inside the pictures match exactly.
        for (int by = 1; by < 7; ++by)
            for (int bx = 1; bx < 7; ++bx) EXPECT_EQ(info[by * 8 + bx].bestSad, 0) << "gain " << c.gain;
    }
}

// A fine block b lies under parent b / 2 and also looks one parent to the side it is nearer to:
// down for even b, up for odd b. Blocks 1 and 4 thus both reach parent 1, from parents 0 and 2.
// This holds in x and y, which gives four candidates, and the lowest SAD decides. Past the edge
// the border parent is used again.
TEST_F(MEVectorUnits, ScalingChoosesAmongTheParentAndItsQuadrantNeighbours) {
    MEVectorsScaleAdvancedKernelGPU unit(device, 0);
    ShiftedPair pictures(device, 64, 64, 2, 1, 12);
    // Parent (1, 1) carries the true motion (doubled: (4, 2)); the others do not.
    std::vector<MEVector> parents(16, MEVector{-6, 6});
    // Index 5 is row 1, column 1 of the 4-wide coarse field. With gain 1 its vector is measured at
    // (2, 1), the true shift, whereas (-6, 6) is measured at (-3, 3).
    parents[5] = {4, 2};
    std::vector<int> conf(16, 10);
    // The confidences act as labels: 77 marks parent (1, 1), 33 marks parent (0, 0), and the rest
    // have 10. They tell apart parents that carry the same vector.
    conf[5] = 77;
    conf[0] = 33;
    OxaInterfacePtr<VectorsME2> coarse = NewField(device, 4, 4, parents, Confidences(conf));
    OxaInterfacePtr<VectorsME2> fine = NewField(device, 8, 8);
    ASSERT_EQ(unit.Scale(pictures.first, pictures.second, coarse->GetVectorsImage(), coarse->GetAddInfoImage(),
                         fine->GetVectorsImage(), fine->GetAddInfoImage(), 1, nullptr),
              OxaResult::Ok);
    const auto vectors = ReadVectors(fine->GetVectorsImage());
    const auto info = ReadCompanions(fine->GetAddInfoImage());
    // Fine blocks (1..4, 1..4) have parent (1, 1) among their candidates.
    for (int by = 1; by <= 4; ++by)
        for (int bx = 1; bx <= 4; ++bx) {
            EXPECT_EQ(vectors[by * 8 + bx], (MEVector{4, 2})) << bx << "," << by;
            EXPECT_EQ(info[by * 8 + bx].confidence, 77);
            EXPECT_EQ(info[by * 8 + bx].bestSad, 0);
        }
    // Block (0, 0): all four candidates are parent (0, 0).
    EXPECT_EQ(vectors[0], (MEVector{-6, 6}));
    EXPECT_EQ(info[0].confidence, 33);
    // Block (1, 0): parents (0, 0) and (1, 0) carry the same vector; the first candidate, (0, 0), is kept.
    EXPECT_EQ(vectors[1], (MEVector{-6, 6}));
    // Parent (1, 0) would have given 10, so 33 shows that the first of the equal candidates
    // stayed.
    EXPECT_EQ(info[1].confidence, 33);
    // Block (6, 6): parents (2..3, 2..3), none of them (1, 1).
    EXPECT_EQ(vectors[6 * 8 + 6], (MEVector{-6, 6}));
}

TEST_F(MEVectorUnits, CoefficientsComeDownToTheCoarsestLevelOrResetAfterACut) {
    SearchGlobalMotionModelSimpleKernelGPU unit(device, 0);
    struct Case {
        float scene;
        oxa_uint32 level;
        float x, y, outX, outY;
    };
    const Case cases[] = {{0.1f, 5, 24, -7, 2, 0}, {0.5f, 5, 24, -7, 0, 0}, {0.44f, 1, 3.5f, -2.5f, 4, -2}};
    for (const Case& c : cases) {
        // ScaleCoefficients overwrites the record it reads, so each case needs its own.
        OxaInterfacePtr<OxaBuffer> coeffs = NewCoefficients(device, c.x, c.y);
        OxaInterfacePtr<OxaBuffer> scene = NewSceneRecord(device, c.scene, 0);
        ASSERT_EQ(unit.ScaleCoefficients(coeffs, scene, c.level), OxaResult::Ok);
        EXPECT_EQ(Record(coeffs), (std::vector<float>{c.outX, c.outY})) << c.scene << " " << c.level;
    }
}

// SearchModel counts the field's vectors in a histogram that reaches from -maxVector to +maxVector
// on each axis, takes the most frequent one and writes it doubled. A maximum of 128 gives 2 * 128
// + 1 = 257 cells a side, with 128 in cell 256. A maximum of 8 leaves (9, 0) out.
TEST_F(MEVectorUnits, ModelRecordIsTwiceTheDominantVector) {
    SearchGlobalMotionModelSimpleKernelGPU unit(device, 0);
    struct Case {
        const char* name;
        oxa_uint32 maxVector;
        int width, height;
        std::function<MEVector(int)> vector;  // of field texel i
        float x, y;
    };
    // In larger_cluster_wins three of every five texels hold (-100, 50), 4896 of 8160, so the
    // record becomes (-200, 100). A mean of the two clusters would give neither value.
    const Case cases[] = {
        {"all_2_0", 8, 8, 6, [](int) { return MEVector{2, 0}; }, 4, 0},
        {"outside_not_counted", 8, 8, 6, [](int i) { return i == 5 ? MEVector{9, 0} : MEVector{2, 0}; }, 4, 0},
        // 257 cells a side and 18 x 18 groups: cell 256 and all groups are counted.
        {"corner_of_a_257_histogram", 128, 120, 68, [](int) { return MEVector{128, 128}; }, 256, 256},
        {"larger_cluster_wins", 128, 120, 68,
         [](int i) { return i % 5 < 3 ? MEVector{-100, 50} : MEVector{60, 100}; }, -200, 100},
        // No vector within the maxima: the record keeps its value.
        {"empty_histogram_keeps_record", 8, 8, 6, [](int) { return MEVector{20, 20}; }, 7, -3},
    };
    for (const Case& c : cases) {
        std::vector<MEVector> vectors(static_cast<std::size_t>(c.width) * c.height);
        for (std::size_t i = 0; i < vectors.size(); ++i) vectors[i] = c.vector(static_cast<int>(i));
        OxaInterfacePtr<VectorsME2> field = NewField(device, c.width, c.height, vectors);
        // No search in these cases yields (7, -3), so finding it afterwards means that the record
        // was not written.
        OxaInterfacePtr<OxaBuffer> coeffs = NewCoefficients(device, 7, -3);
        ASSERT_EQ(unit.SearchModel(field->GetVectorsImage(), c.maxVector, c.maxVector, coeffs), OxaResult::Ok);
        EXPECT_EQ(Record(coeffs), (std::vector<float>{c.x, c.y})) << c.name;
    }
}

// A scaling that counts its vectors gives the counted search the record that
// a search of the scaled field gives; a search after it starts from zero.
TEST_F(MEVectorUnits, ScalingCountsTheHistogramOfTheModelSearch) {
    // The order matters: HistogramFor hands out the histogram for the given maxima, Scale counts
    // its output vectors into it, and SearchCounted then searches it without reading a field.
    MEVectorsScaleAdvancedKernelGPU scale(device, 0);
    // The reference search has a unit of its own, so it cannot disturb the histogram that counted
    // keeps between the calls.
    SearchGlobalMotionModelSimpleKernelGPU counted(device, 0), searched(device, 0);
    struct Case {
        const char* name;
        oxa_uint32 maxVector, gain;
        std::function<MEVector(int)> parent;  // of coarse texel i
    };
    // In some_outside the gain doubles (6, 0) to (12, 0), beyond the maximum of 8, while (-1, 1)
    // becomes (-2, 2) and counts. The limit thus applies to the scaled vector, not to the parent.
    const Case cases[] = {
        {"one_vector", 8, 2, [](int) { return MEVector{1, -2}; }},
        {"two_clusters", 16, 1, [](int i) { return i % 3 ? MEVector{-5, 4} : MEVector{7, 7}; }},
        {"some_outside", 8, 2, [](int i) { return i % 2 ? MEVector{6, 0} : MEVector{-1, 1}; }},
    };
    ShiftedPair pictures(device, 64, 64, 2, -2, 13);
    for (const Case& c : cases)
        for (int round = 0; round < 2; ++round) {
            std::vector<MEVector> parents(16);
            // The second round moves the pattern by one texel, so where the parents differ the
            // counts can change too. Counts left from the first round would then be added to the
            // new ones.
            for (int i = 0; i < 16; ++i) parents[i] = c.parent(i + round);
            OxaInterfacePtr<VectorsME2> coarse =
                NewField(device, 4, 4, parents, Confidences(std::vector<int>(16, 9)));
            OxaInterfacePtr<VectorsME2> fine = NewField(device, 8, 8);
            MEModelHistogram counts;
            ASSERT_EQ(counted.HistogramFor(c.maxVector, c.maxVector, &counts), OxaResult::Ok);
            ASSERT_EQ(scale.Scale(pictures.first, pictures.second, coarse->GetVectorsImage(),
                                  coarse->GetAddInfoImage(), fine->GetVectorsImage(), fine->GetAddInfoImage(), c.gain,
                                  &counts),
                      OxaResult::Ok);
            EXPECT_TRUE(counts.counted) << c.name;
            // Both records start with the same value, so a difference at the end can come only
            // from the searches.
            OxaInterfacePtr<OxaBuffer> fromCounts = NewCoefficients(device, 3, 3);
            OxaInterfacePtr<OxaBuffer> fromField = NewCoefficients(device, 3, 3);
            ASSERT_EQ(counted.SearchCounted(c.maxVector, c.maxVector, fromCounts), OxaResult::Ok);
            ASSERT_EQ(searched.SearchModel(fine->GetVectorsImage(), c.maxVector, c.maxVector, fromField),
                      OxaResult::Ok);
            EXPECT_EQ(Record(fromCounts), Record(fromField)) << c.name << " round " << round;
        }
}

// Each refused call returns an error and leaves one trace record. The successful HistogramFor
// leaves none, which makes seven records for seven refusals.
TEST_F(MEVectorUnits, MissingObjectsFail) {
    OxaInterfacePtr<VectorsME2> field = NewField(device, 4, 4);
    OxaInterfacePtr<OxaImage> picture = NewPicture(device, FlatLuma(32, 32, 1));
    OxaInterfacePtr<OxaBuffer> coeffs = NewCoefficients(device, 0, 0);
    MEVectorsFiltrationKernelGPU median(device, 0);
    MEVectorsScaleAdvancedKernelGPU scale(device, 0);
    SearchGlobalMotionModelSimpleKernelGPU model(device, 0);
    // Capturing starts once the fields, buffers and units exist, so only the calls below are
    // counted.
    testing_support::TraceCapture traces;
    EXPECT_EQ(median.Filter(field->GetVectorsImage(), nullptr, field->GetVectorsImage(), field->GetAddInfoImage()),
              OxaResult::Fail);
    EXPECT_EQ(scale.Scale(picture, nullptr, field->GetVectorsImage(), field->GetAddInfoImage(),
                          field->GetVectorsImage(), field->GetAddInfoImage(), 1, nullptr),
              OxaResult::Fail);
    EXPECT_EQ(model.ScaleCoefficients(coeffs, nullptr, 5), OxaResult::Fail);
    EXPECT_EQ(model.SearchModel(nullptr, 8, 8, coeffs), OxaResult::Fail);
    EXPECT_EQ(model.SearchModel(field->GetVectorsImage(), 8, 8, nullptr), OxaResult::Fail);
    // A counted search needs the histogram of its maxima.
    MEModelHistogram counts;
    ASSERT_EQ(model.HistogramFor(8, 8, &counts), OxaResult::Ok);
    EXPECT_EQ(model.SearchCounted(16, 16, coeffs), OxaResult::Fail);
    // A maximum of zero is refused as a bad argument, with a different result from the Fail of the
    // missing objects.
    EXPECT_EQ(model.HistogramFor(0, 8, &counts), OxaResult::InvalidArgument);
    EXPECT_EQ(traces.Records().size(), 7u);
}

}  // namespace
