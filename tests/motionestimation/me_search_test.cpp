// The block search, CL and CPU: identical fields on random textured levels,
// the search's edge cases as one table run through both, and the CPU's
// smaller radius.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "features/motionestimation/me_search_math.cl.h"
#include "features/motionestimation/me_search_units.h"
#include "motionestimation/me_test_support.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace me_test;
using testing_support::SharedDevice;

namespace {

constexpr oxa_uint32 kSpline = 1;

// One search's inputs on the device.
struct SearchSetup {
    SearchSetup(OxaDeviceImpl* device, const Luma& firstLuma, const Luma& secondLuma, int fieldW, int fieldH,
                const std::vector<MEVector>& predictions, const std::vector<MEVector>& history, float gx, float gy,
                float sceneValue, std::uint32_t sceneHistory)
        : first(NewPicture(device, firstLuma)),
          second(NewPicture(device, secondLuma)),
          field(NewField(device, fieldW, fieldH, predictions)),
          past(NewField(device, fieldW, fieldH, history)),
          coeffs(NewCoefficients(device, gx, gy)),
          scene(NewSceneRecord(device, sceneValue, sceneHistory)) {}

    OxaResult Run(MEVectorsSearchAdvKernel& unit, oxa_uint32 direction, bool halfPel, oxa_uint32 halfPelType = kSpline,
                  oxa_uint32 step = 8) {
        return unit.Search(first, second, field->GetVectorsImage(), coeffs, past->GetVectorsImage(),
                           field->GetAddInfoImage(), step, direction, scene, halfPel, halfPelType);
    }
    std::vector<MEVector> Vectors() { return ReadVectors(field->GetVectorsImage()); }
    std::vector<MEVectorAddInfo> Companions() { return ReadCompanions(field->GetAddInfoImage()); }

    OxaInterfacePtr<OxaImage> first, second;
    OxaInterfacePtr<VectorsME2> field, past;
    OxaInterfacePtr<OxaBuffer> coeffs, scene;
};

class MESearch : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaDeviceImpl* device = nullptr;
};

std::vector<MEVector> RandomVectors(std::mt19937& rng, int count, int range) {
    std::uniform_int_distribution<int> d(-range, range);
    std::vector<MEVector> v(static_cast<std::size_t>(count));
    for (MEVector& e : v) e = MEVector{static_cast<oxa_int16>(d(rng)), static_cast<oxa_int16>(d(rng))};
    return v;
}

TEST_F(MESearch, CLAndCPUGiveIdenticalFieldsOnRandomLevels) {
    struct Size {
        int width, height, fieldW, fieldH;
    };
    // Whole blocks; partial blocks on both edges; a field wider and taller than the picture.
    const Size sizes[] = {{64, 48, 4, 3}, {70, 50, 6, 4}, {40, 24, 4, 4}, {12, 10, 2, 2}};
    MEVectorsSearchAdvKernelGPU gpu(device, 0);
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    int refined = 0, zeroed = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        const Size& s = sizes[seed % 4];
        std::uniform_int_distribution<int> shift(-6, 6), bits(0, 31);
        std::uniform_real_distribution<float> coeff(-9.0f, 9.0f), scene(0.0f, 0.08f);
        const Luma big = TexturedLuma(s.width + 16, s.height + 16, rng);
        const Luma firstLuma = Window(big, 8, 8, s.width, s.height);
        const Luma secondLuma = Window(big, 8 + shift(rng), 8 + shift(rng), s.width, s.height);
        const int blocks = s.fieldW * s.fieldH;
        const auto predictions = RandomVectors(rng, blocks, 10), history = RandomVectors(rng, blocks, 24);
        const float gx = coeff(rng), gy = coeff(rng), value = scene(rng);
        const std::uint32_t sceneBits = static_cast<std::uint32_t>(bits(rng));
        const oxa_uint32 direction = seed % 2;
        const bool halfPel = seed % 3 != 0;
        SearchSetup a(device, firstLuma, secondLuma, s.fieldW, s.fieldH, predictions, history, gx, gy, value, sceneBits);
        SearchSetup b(device, firstLuma, secondLuma, s.fieldW, s.fieldH, predictions, history, gx, gy, value, sceneBits);
        ASSERT_EQ(a.Run(gpu, direction, halfPel), OxaResult::Ok);
        ASSERT_EQ(b.Run(cpu, direction, halfPel), OxaResult::Ok);
        const auto vectors = a.Vectors();
        EXPECT_EQ(vectors, b.Vectors()) << "seed " << seed;
        EXPECT_EQ(a.Companions(), b.Companions()) << "seed " << seed;
        for (const MEVector& v : vectors) {
            refined += v.x % 2 != 0 || v.y % 2 != 0;
            zeroed += v.x == 0 && v.y == 0;
        }
    }
    // The cases reach both the refinement and the zero test.
    EXPECT_GT(refined, 0);
    EXPECT_GT(zeroed, 0);
}

// Pictures of the table's cases; the checked block is (1, 1) of a 4 x 4 field over 64 x 64 pixels.
constexpr int kSide = 64;

Luma Stripes(bool vertical, int phase) {
    Luma l = FlatLuma(kSide, kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) l.At(x, y) = ((vertical ? x : y) + phase) % 2 == 0 ? 100 : 0;
    return l;
}

// Flat 16 with a 13 x 13 hole of 0 at (24 + dx, 24) relative to block (1, 1)'s
// origin (16, 16) + 8; with a 17 at (8, 8), only in the candidate (-8, -8).
Luma Hole(int dx, bool marked) {
    Luma l = FlatLuma(kSide, kSide, 16);
    for (int y = 24; y <= 36; ++y)
        for (int x = 24 + dx; x <= 36 + dx; ++x) l.At(x, y) = 0;
    if (marked) l.At(8, 8) = 17;
    return l;
}

Luma Ramp(int offset) {
    Luma l = FlatLuma(kSide, kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) l.At(x, y) = static_cast<std::uint8_t>(2 * x + offset);
    return l;
}

Luma Noise(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    Luma l = FlatLuma(kSide, kSide, 0);
    for (std::uint8_t& p : l.pixels) p = static_cast<std::uint8_t>(d(rng));
    return l;
}

struct EdgeCase {
    const char* name;
    std::function<Luma()> first, second;
    MEVector prediction;      // of every block
    MEVector ownHistory;      // history of block (1, 1) and the blocks right of it
    MEVector leftHistory;     // history of block (0, 1)
    float global;             // both global coefficients
    std::uint32_t sceneBits;  // the scene record's history
    oxa_uint32 direction;
    bool halfPel;
    MEVector vector;          // of block (1, 1)
    int outSad;               // -1: not checked
};

const EdgeCase kEdgeCases[] = {
    // Every SAD 0: conf 0, weight 0, no refinement, the zero test fails: twice the prediction.
    {"flat", [] { return FlatLuma(kSide, kSide, 77); }, [] { return FlatLuma(kSide, kSide, 77); }, {3, -2}, {0, 0},
     {0, 0}, 0, 0, 0, true, {6, -4}, 0},
    // Every odd dx costs 0: (1, 0) before (-1, 0); every odd dy: (0, 1) before (0, -1).
    {"tie_dx_1_before_-1", [] { return Stripes(true, 0); }, [] { return Stripes(true, 1); }, {0, 0}, {0, 0}, {0, 0},
     0, 0, 0, false, {2, 0}, 0},
    {"tie_dy_1_before_-1", [] { return Stripes(false, 0); }, [] { return Stripes(false, 1); }, {0, 0}, {0, 0},
     {0, 0}, 0, 0, 0, false, {0, 2}, 0},
    // Best (5, 5) (SAD 1392); the worst SAD 4096 refines nothing, 4097 does, a best dx of 6 does not.
    {"worst_4096_not_refined", [] { return FlatLuma(kSide, kSide, 0); }, [] { return Hole(0, false); }, {0, 0},
     {10, 10}, {10, 10}, 0, 0, 0, true, {10, 10}, 1392},
    {"worst_4097_refined", [] { return FlatLuma(kSide, kSide, 0); }, [] { return Hole(0, true); }, {0, 0}, {10, 10},
     {10, 10}, 0, 0, 0, true, {11, 11}, 1392},
    {"best_dx_6_not_refined", [] { return FlatLuma(kSide, kSide, 0); }, [] { return Hole(1, true); }, {0, 0},
     {12, 10}, {12, 10}, 0, 0, 0, true, {12, 10}, 1392},
    // The zero vector, outside the window around (20, 0), matches exactly: it wins with its SAD.
    {"zero_test", [] { return Noise(5); }, [] { return Noise(5); }, {20, 0}, {0, 0}, {0, 0}, 20, 0, 0, true, {0, 0},
     0},
    // dx 0 and -1 tie on the ramp (SAD 256); the predictor decides. (-20, 0): the block's own
    // history (-6, 0), predictor (-3, 0), so -1; the centre is the global (0, 0), which fits better.
    {"history_own_block", [] { return Ramp(0); }, [] { return Ramp(1); }, {-20, 0}, {-6, 0}, {0, 0}, 0, 0, 0, false,
     {-2, 0}, 768},
    // (-40, 0): the history of the block to the left, (0, 0).
    {"history_left_block", [] { return Ramp(0); }, [] { return Ramp(1); }, {-40, 0}, {-6, 0}, {0, 0}, 0, 0, 0, false,
     {0, 0}, 256},
    // Backward the offset is negated: two blocks to the right.
    {"history_backward", [] { return Ramp(0); }, [] { return Ramp(1); }, {-40, 0}, {-6, 0}, {0, 0}, 0, 0, 1, false,
     {-2, 0}, 768},
    // A cut in the last four frames: the global vector (0, 0) predicts, the history is not read.
    {"cut_predicts_global", [] { return Ramp(0); }, [] { return Ramp(1); }, {-20, 0}, {-6, 0}, {0, 0}, 0, 4, 0, false,
     {0, 0}, 256},
    {"old_cut_reads_history", [] { return Ramp(0); }, [] { return Ramp(1); }, {-20, 0}, {-6, 0}, {0, 0}, 0, 16, 0,
     false, {-2, 0}, 768},
};

class MESearchEdgeCases : public MESearch, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MESearchEdgeCases, BothImplementationsGiveTheCasesVector) {
    const EdgeCase& c = GetParam();
    std::vector<MEVector> history(16, c.ownHistory);
    history[4] = c.leftHistory;
    const std::vector<MEVector> predictions(16, c.prediction);
    MEVectorsSearchAdvKernelGPU gpu(device, 0);
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    for (MEVectorsSearchAdvKernel* unit : {static_cast<MEVectorsSearchAdvKernel*>(&gpu),
                                           static_cast<MEVectorsSearchAdvKernel*>(&cpu)}) {
        const char* which = unit == &gpu ? "CL" : "CPU";
        SearchSetup s(device, c.first(), c.second(), 4, 4, predictions, history, c.global, c.global, 0.0f,
                      c.sceneBits);
        ASSERT_EQ(s.Run(*unit, c.direction, c.halfPel), OxaResult::Ok) << which;
        EXPECT_EQ(s.Vectors()[5], c.vector) << which;
        if (c.outSad >= 0) {
            EXPECT_EQ(s.Companions()[5].bestSad, c.outSad) << which;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MESearchEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The CPU search at radius 4 (offsets -4 .. 3) on the hole of the table
// (its best offsets, 5 .. 8, lie outside): SAD 16 per block pixel outside the
// hole, best (3, 3) 2160, the next at a squared distance of 16 or more
// (-1, 3) 2864, the worst (-4, -4) 3840, so conf = 255 x (2352 - 1648) /
// 1680 = 106. The history (10, 10) predicts (5, 5), 8 or more away from
// every candidate: each pays (8 x 1265) >> 1 = 5060, w = 150 x 2160 / 256.
TEST_F(MESearch, TheCpuSearchAtRadius4StaysInItsWindow) {
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    SearchSetup s(device, FlatLuma(kSide, kSide, 0), Hole(0, false), 4, 4, std::vector<MEVector>(16, MEVector{0, 0}),
                  std::vector<MEVector>(16, MEVector{10, 10}), 0.0f, 0.0f, 0.0f, 0);
    ASSERT_EQ(s.Run(cpu, 0, false, kSpline, 4), OxaResult::Ok);
    EXPECT_EQ(s.Vectors()[5], (MEVector{6, 6}));
    EXPECT_EQ(s.Companions()[5].bestSad, 2160 + 5060);
    EXPECT_EQ(s.Companions()[5].confidence, 106);
}

TEST(MESearchArithmetic, ZeroTestIsStrictAndHistoryOffsetsRoundTowardTheBlock) {
    EXPECT_TRUE(me_zero_wins(100, 255, 140));
    EXPECT_FALSE(me_zero_wins(100, 255, 132));
    EXPECT_EQ(me_history_offset(-20, 0), 0);
    EXPECT_EQ(me_history_offset(-40, 0), -1);
    EXPECT_EQ(me_history_offset(40, 0), 2);
    EXPECT_EQ(me_history_offset(-40, 1), 2);
}

TEST_F(MESearch, CLRefusesParametricRefinementAndLeavesTheField) {
    std::mt19937 rng(3);
    const Luma luma = TexturedLuma(64, 64, rng);
    const std::vector<MEVector> predictions = RandomVectors(rng, 16, 5);
    SearchSetup s(device, luma, luma, 4, 4, predictions, {}, 0, 0, 0, 0);
    MEVectorsSearchAdvKernelGPU gpu(device, 0);
    for (const bool halfPel : {false, true}) {
        EXPECT_EQ(s.Run(gpu, 0, halfPel, 0), OxaResult::NotImplemented);
        EXPECT_EQ(s.Vectors(), predictions);
    }
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    EXPECT_EQ(s.Run(cpu, 0, true, 0), OxaResult::Ok);
    EXPECT_EQ(s.Vectors(), std::vector<MEVector>(16, MEVector{0, 0}));
}

// A smooth picture whose content has moved by (sx, sy) pixels.
Luma SmoothMovedBy(double sx, double sy) {
    Luma l = FlatLuma(kSide, kSide, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double u = x - sx, v = y - sy;
            l.At(x, y) = static_cast<std::uint8_t>(
                std::lround(128.0 + 50.0 * std::sin(0.35 * u + 0.2 * v) + 40.0 * std::cos(0.15 * u - 0.3 * v)));
        }
    return l;
}

// Parametric refinement finds a known half-pixel motion, around a zero and a
// non-zero centre: the vector (in half pixels) has the motion's sign and size.
// The spline refinements (CL and CPU), on the quarter-pel grid of the SAD map,
// come within a half pixel of it.
TEST_F(MESearch, RefinementsFindAKnownHalfPixelMotion) {
    struct Case {
        double sx, sy;
        MEVector prediction, vector;
    };
    const Case cases[] = {
        {0.5, 0.0, {0, 0}, {1, 0}},   {-0.5, 0.0, {0, 0}, {-1, 0}}, {0.0, 0.5, {0, 0}, {0, 1}},
        {1.5, -1.5, {0, 0}, {3, -3}}, {4.5, 0.5, {4, 0}, {9, 1}},   {-3.5, 2.5, {-3, 2}, {-7, 5}},
    };
    MEVectorsSearchAdvKernelGPU gpu(device, 0);
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    const std::pair<const char*, MEVectorsSearchAdvKernel*> splines[] = {{"CPU", &cpu}, {"CL", &gpu}};
    for (const Case& c : cases) {
        const Luma first = SmoothMovedBy(0, 0), second = SmoothMovedBy(c.sx, c.sy);
        const auto vectorsOf = [&](MEVectorsSearchAdvKernel& unit, oxa_uint32 type) {
            SearchSetup s(device, first, second, 4, 4, std::vector<MEVector>(16, c.prediction), {}, 0, 0, 0, 0);
            EXPECT_EQ(s.Run(unit, 0, true, type), OxaResult::Ok);
            return s.Vectors();
        };
        const std::vector<MEVector> parametric = vectorsOf(cpu, 0);
        for (const auto& [name, unit] : splines) {
            const std::vector<MEVector> spline = vectorsOf(*unit, kSpline);
            for (const int inner : {5, 6, 9, 10}) {
                EXPECT_EQ(parametric[inner], c.vector) << c.sx << "," << c.sy << " block " << inner;
                EXPECT_LE(std::abs(spline[inner].x - c.vector.x), 1) << name << " " << c.sx << " block " << inner;
                EXPECT_LE(std::abs(spline[inner].y - c.vector.y), 1) << name << " " << c.sy << " block " << inner;
            }
        }
    }
}

TEST_F(MESearch, MissingObjectsFailAndTouchNothing) {
    const Luma luma = FlatLuma(32, 32, 9);
    const std::vector<MEVector> predictions(4, MEVector{1, 1});
    SearchSetup s(device, luma, luma, 2, 2, predictions, {}, 0, 0, 0, 0);
    MEVectorsSearchAdvKernelGPU gpu(device, 0);
    MEVectorsSearchAdvKernelCPU cpu(device, 0);
    for (MEVectorsSearchAdvKernel* unit : {static_cast<MEVectorsSearchAdvKernel*>(&gpu),
                                           static_cast<MEVectorsSearchAdvKernel*>(&cpu)}) {
        testing_support::TraceCapture traces;
        EXPECT_EQ(unit->Search(s.first, s.second, s.field->GetVectorsImage(), s.coeffs, nullptr,
                               s.field->GetAddInfoImage(), 8, 0, s.scene, false, kSpline),
                  OxaResult::Fail);
        EXPECT_EQ(unit->Search(s.first, nullptr, s.field->GetVectorsImage(), s.coeffs, s.past->GetVectorsImage(),
                               s.field->GetAddInfoImage(), 8, 0, s.scene, false, kSpline),
                  OxaResult::Fail);
        EXPECT_TRUE(traces.Contains(L"historyVectors != NULL"));
        OxaInterfacePtr<VectorsME2> smaller = NewField(device, 1, 2);
        EXPECT_EQ(unit->Search(s.first, s.second, s.field->GetVectorsImage(), s.coeffs, s.past->GetVectorsImage(),
                               smaller->GetAddInfoImage(), 8, 0, s.scene, false, kSpline),
                  OxaResult::InvalidArgument);
        EXPECT_EQ(s.Vectors(), predictions);
    }
}

}  // namespace
