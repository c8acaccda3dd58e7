// The compensator's units on pictures made here: the blur's kernel against
// its CPU twin, the cross-fade and the motion-compensated shift of the
// interpolation, the fallback decision over a scene cut and the static gain.
#include "features/framerateconversion/frc_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "support/device_fixture.h"
#include "support/plane_bytes.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// A vector word as the estimator stores it (x in the low half).
std::uint32_t Vector(int x, int y) {
    // The casts through 16 bits keep the sign of a negative x out of the upper half: Vector(-5, 1)
    // is 0x0001FFFB. Without them, the ones of x would overwrite y.
    return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

// Copies the words in the host's byte order, the same way AsWords reads them back.
Bytes AsBytes(const Words& words) {
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

Words AsWords(const Bytes& bytes) {
    // Bytes beyond the last whole word are dropped.
    Words words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

class FrcUnits : public ::testing::Test {
protected:
    // A skip here ends only this function, so a derived SetUp that goes on to use the device has
    // to check the pointer itself.
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }
    OxaInterfacePtr<OxaImage> Image(OxaChannelOrder order, int width, int height, const Bytes& bytes) {
        return NewPlaneWith(device, width, height, bytes, order);
    }
    OxaInterfacePtr<OxaImage> Plane(int width, int height, const Bytes& bytes) {
        return Image(OxaChannelOrder::R, width, height, bytes);
    }
    // A field of width x height blocks, every block holding `vector`.
    OxaInterfacePtr<OxaImage> Field(int width, int height, std::uint32_t vector) {
        // One RGBA sample of four bytes carries one vector word, so the image is as wide as the
        // field has blocks.
        return Image(OxaChannelOrder::RGBA, width, height,
                     AsBytes(Words(static_cast<std::size_t>(width) * height, vector)));
    }
    OxaInterfacePtr<OxaImage> Record(const Words& words) {
        // A record is one row of 256 words, and the ones not given are 0. The list must not be
        // longer than that.
        Words all(256, 0);
        std::copy(words.begin(), words.end(), all.begin());
        return Image(OxaChannelOrder::RGBA, 256, 1, AsBytes(all));
    }
    OxaInterfacePtr<OxaBuffer> Scene(float value) {
        OxaInterfacePtr<OxaBuffer> buffer;
        // Three floats of four bytes each; the tests vary only the first.
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, 12, &buffer), OxaResult::Ok);
        const float record[3] = {value, 0.0f, 0.0f};
        // The copy has to block, because the source is a local array that is gone when this
        // function returns.
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, sizeof record, record), OxaResult::Ok);
        return buffer;
    }
    OxaDeviceImpl* device = nullptr;
};

// ---- blur ----

TEST_F(FrcUnits, BlurKernelMatchesItsCpuTwin) {
    const struct {
        int width, height;
        bool flat;
    } cases[] = {{4, 1, true},   {8, 3, true},    {400, 9, true}, {4, 1, false}, {8, 3, false},
                 {400, 9, false}, {64, 13, false},
                 // Rows that end inside a word: its other bytes are padding, not pixels.
                 {6, 3, true}, {10, 5, false}};
    // A fixed seed gives the same noise on each run of the test.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        Bytes in(static_cast<std::size_t>(c.width) * c.height);
        // The varied pictures are a slope with up to 7 of noise, wrapped at 256, so they contain
        // hard edges too.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                in[static_cast<std::size_t>(y) * c.width + x] =
                    static_cast<std::uint8_t>(c.flat ? 77 : (x * 3 + y * 5 + random() % 8) % 256);
        FrcVIBlurImageGPU gpu(device, 0);
        FrcVIBlurImageCPU cpu(device, 0);
        FrcVIBlurImage* const units[] = {&gpu, &cpu};
        std::vector<Bytes> out;
        for (FrcVIBlurImage* unit : units) {
            OxaInterfacePtr<OxaImage> src = Plane(c.width, c.height, in);
            // The destination starts as 0xA5, which is not 77, so in the flat cases a pixel that
            // was left unwritten is caught.
            OxaInterfacePtr<OxaImage> dst = Plane(c.width, c.height, Bytes(in.size(), 0xA5));
            ASSERT_EQ(unit->Blur(src.Get(), dst.Get()), OxaResult::Ok);
            // The kernel may still be queued when Blur returns, so the plane is read only after
            // the queue has finished.
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            // Index 0 is the kernel's picture and index 1 the twin's, in the order of the units
            // table.
            out.push_back(ReadPlane(dst.Get()));
        }
        for (std::size_t i = 0; i < in.size(); ++i) {
            const int x = static_cast<int>(i % c.width), y = static_cast<int>(i / c.width);
            if (c.flat) {
                // A flat picture must come back unchanged up to the border, which holds only if
                // the weights add up to one there as well.
                ASSERT_EQ(out[0][i], 77) << c.width << "x" << c.height << " at " << x << "," << y;
                ASSERT_EQ(out[1][i], 77) << c.width << "x" << c.height << " at " << x << "," << y;
            } else {
                // The kernel truncates after each pass, the twin rounds once.
                const int d = int{out[1][i]} - int{out[0][i]};
                // Each of the two truncations loses less than 1 and rounding moves a value by at
                // most 0.5. The twin is therefore never below the kernel, and the gap stays under
                // 2.5, which is at most 2 in whole numbers.
                ASSERT_TRUE(d >= 0 && d <= 2) << c.width << "x" << c.height << " at " << x << "," << y << ": gpu "
                                              << int{out[0][i]} << " cpu " << int{out[1][i]};
            }
        }
    }
}

TEST_F(FrcUnits, BlurRefusesImagesOfOtherSizes) {
    OxaInterfacePtr<OxaImage> a = Plane(8, 4, Bytes(32, 1));
    OxaInterfacePtr<OxaImage> b = Plane(12, 4, Bytes(48, 1));
    FrcVIBlurImageGPU gpu(device, 0);
    FrcVIBlurImageCPU cpu(device, 0);
    EXPECT_EQ(gpu.Blur(a.Get(), b.Get()), OxaResult::InvalidArgument);
    EXPECT_EQ(cpu.Blur(a.Get(), b.Get()), OxaResult::InvalidArgument);
    // The CPU unit also turns down a picture blurred onto itself.
    EXPECT_EQ(cpu.Blur(a.Get(), a.Get()), OxaResult::InvalidArgument);
}

TEST_F(FrcUnits, KernelUnitsRefuseMissingInputs) {
    OxaInterfacePtr<OxaImage> field = Field(8, 4, 0), record = Record({});
    FRCVICalculateStaticGainGPU staticGain(device, 0);
    // Here the gain map is the absent input. The two calls below leave out the scene record and
    // the mask, one null in each.
    EXPECT_EQ(staticGain.Calculate(field.Get(), field.Get(), field.Get(), field.Get(), field.Get(), nullptr, 8, 2.0f),
              OxaResult::InvalidArgument);
    FRCVIFallbackAnalysisGPU fallback(device, 0);
    // The fields are filled by position: ten vector and companion images, then statistics,
    // analysis, scene, result and mask, and after them the numbers. The same order holds wherever
    // these inputs are built.
    const FrcFallbackInputs noScene{field.Get(),  field.Get(),
                                    field.Get(),  field.Get(),
                                    field.Get(),  field.Get(),
                                    field.Get(),  field.Get(),
                                    field.Get(),  field.Get(),
                                    record.Get(), record.Get(),
                                    nullptr,      record.Get(),
                                    field.Get(),  6,
                                    25,           50,
                                    200,          24,
                                    true,         0};
    EXPECT_EQ(fallback.Analyse(noScene), OxaResult::InvalidArgument);
    FrcVIInterpolateGPU interpolate(device, 0);
    const FrcInterpolateInputs noMask{field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      field.Get(),
                                      record.Get(),
                                      nullptr,
                                      0.5f,
                                      8,
                                      false,
                                      true,
                                      false,
                                      2};
    EXPECT_EQ(interpolate.Interpolate(noMask), OxaResult::InvalidArgument);
}

// The records and the gain map are written as buffers: a smaller one would be written past its end.
TEST_F(FrcUnits, KernelUnitsRefuseRecordsAndMapsTooSmallForTheirWrites) {
    // The short record has 16 words where a full one has 256.
    OxaInterfacePtr<OxaImage> field = Field(8, 4, 0), record = Record({}), shortRecord = Field(16, 1, 0);
    OxaInterfacePtr<OxaBuffer> scene = Scene(0.0f);
    FRCVIFallbackAnalysisGPU fallback(device, 0);
    const FrcFallbackInputs shortStatistics{field.Get(),       field.Get(),  field.Get(), field.Get(), field.Get(),
                                            field.Get(),       field.Get(),  field.Get(), field.Get(), field.Get(),
                                            shortRecord.Get(), record.Get(), scene.Get(), record.Get(), field.Get(),
                                            6,                 25,           50,          200,          24,
                                            true,              0};
    EXPECT_EQ(fallback.Analyse(shortStatistics), OxaResult::InvalidArgument);

    OxaInterfacePtr<OxaImage> low = Plane(64, 16, Bytes(64 * 16, 90)), history = Field(16, 16, 0);
    // A 64x16 picture takes 16 x 16 words of gain, one byte a pixel, and this map has only 8 rows.
    OxaInterfacePtr<OxaImage> gain = Field(16, 8, 0x5A5A5A5Au);
    FRCVICalculateStaticGainGPU staticGain(device, 0);
    EXPECT_EQ(staticGain.Calculate(low.Get(), low.Get(), field.Get(), field.Get(), history.Get(), gain.Get(), 8, 2.0f),
              OxaResult::InvalidArgument);
    // The pattern is intact, so the refusal came before anything was written.
    EXPECT_EQ(AsWords(ReadPlane(gain.Get())), Words(16 * 8, 0x5A5A5A5Au));
}

// ---- interpolation ----

// Two references, their vectors and the output of one interpolation.
struct Interpolation {
    // The two sizes come first and the rest has defaults, so a test can write just {64, 32} and
    // fill in what matters. The pictures have to be given, since Run uploads them as they are.
    int width, height;
    Bytes olderY{}, newerY{}, olderUV{}, newerUV{};
    // Vector words in the prepared scale, half pixels times 64; the whole field gets the same one.
    std::uint32_t forward = 0, backward = 0;
    // The first word is the fallback amount, up to 255, and the second the scene cut flag.
    Words fallback{0, 0};
    float c = 0.5f;
    bool drawDebugRect = false;
    int level = 0;
    int dstUVRows = 0;  // 0: height / 2
    OxaResult expected = OxaResult::Ok;
};

class FrcInterpolation : public FrcUnits {
protected:
    // The output luma and chroma.
    std::pair<Bytes, Bytes> Run(const Interpolation& s) {
        // One vector covers 8x8 pixels, but a field has at least 2 x 2 of them: 64x32 gives 8 x 4,
        // while 3x3 still gives 2 x 2.
        const int fw = std::max(s.width / 8, 2), fh = std::max(s.height / 8, 2);
        OxaInterfacePtr<OxaImage> olderY = Plane(s.width, s.height, s.olderY);
        OxaInterfacePtr<OxaImage> newerY = Plane(s.width, s.height, s.newerY);
        OxaInterfacePtr<OxaImage> olderUV = Image(OxaChannelOrder::RG, s.width / 2, s.height / 2, s.olderUV);
        OxaInterfacePtr<OxaImage> newerUV = Image(OxaChannelOrder::RG, s.width / 2, s.height / 2, s.newerUV);
        OxaInterfacePtr<OxaImage> dstY = Plane(s.width, s.height, Bytes(s.olderY.size(), 0xA5));
        const int uvRows = s.dstUVRows ? s.dstUVRows : s.height / 2;
        // An odd width has no chroma for its last column: 17 gives 8 samples, so 16 bytes a row.
        OxaInterfacePtr<OxaImage> dstUV = Image(OxaChannelOrder::RG, s.width / 2, uvRows,
                                                Bytes(static_cast<std::size_t>(s.width & ~1) * uvRows, 0xA5));
        // The map has half the luma's rows and, at four bytes a word, about half its columns. It
        // is all zero, so no pixel counts as static.
        const int gainWidth = std::max(s.width / 8, 1);
        OxaInterfacePtr<OxaImage> gain = Image(OxaChannelOrder::RGBA, gainWidth, s.height / 2,
                                               Bytes(static_cast<std::size_t>(4 * gainWidth) * (s.height / 2), 0));
        OxaInterfacePtr<OxaImage> forward = Field(fw, fh, s.forward);
        OxaInterfacePtr<OxaImage> backward = Field(fw, fh, s.backward);
        OxaInterfacePtr<OxaImage> result = Record(s.fallback);
        OxaInterfacePtr<OxaImage> mask = Plane(fw, fh, Bytes(static_cast<std::size_t>(fw) * fh, 0));
        FrcVIInterpolateGPU unit(device, 0);
        // Filled by position, with the newer picture before the older and backward before forward.
        // The one pair of fields serves in both vector places.
        const FrcInterpolateInputs in{newerY.Get(),  olderY.Get(), dstY.Get(),      newerUV.Get(), olderUV.Get(),
                                      dstUV.Get(),   gain.Get(),   backward.Get(),  forward.Get(), backward.Get(),
                                      forward.Get(), result.Get(), mask.Get(),      s.c,           8,
                                      false,         true,         s.drawDebugRect, s.level};
        // The expected result is part of the scenario, so a test of a refusal runs through the
        // same setup and can still look at the untouched planes.
        EXPECT_EQ(unit.Interpolate(in), s.expected);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return {ReadPlane(dstY.Get()), ReadPlane(dstUV.Get())};
    }
};

// Makes smoothed noise whose content moves right by shift: the same seed with shift 8 shows at x
// what shift 0 shows at x - 8. The base rows are 64 bytes wider than the picture and are read from
// column 32 - shift on, so shift must lie between -29 and 32 or the reads leave the row.
Bytes Texture(int width, int height, int shift, int seed) {
    std::mt19937 random(seed);
    Bytes base(static_cast<std::size_t>(width + 64) * height);
    for (auto& b : base) b = static_cast<std::uint8_t>(random());
    // Smoothed so that bilinear reads stay close to the pixels.
    Bytes out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) sum += base[static_cast<std::size_t>(y) * (width + 64) + x + 32 - shift + k];
            out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(sum / 4);
        }
    return out;
}

// The width is in bytes, so an RG plane passes twice its number of samples.
Bytes Flat(int width, int height, std::uint8_t value) { return Bytes(static_cast<std::size_t>(width) * height, value); }

// Textured pictures of that size (olderY, newerY) with flat chroma, at level.
Interpolation Pictures(int width, int height, int level, Bytes olderY, Bytes newerY, int olderUV, int newerUV) {
    Interpolation s{width, height};
    s.level = level;
    s.olderY = std::move(olderY);
    s.newerY = std::move(newerY);
    // Chroma rows are taken as width bytes, which fits even widths only; a test with an odd width
    // replaces both chroma planes.
    s.olderUV = Flat(width, height / 2, olderUV);
    s.newerUV = Flat(width, height / 2, newerUV);
    return s;
}

// A chroma plane with fewer rows than half the luma's would be written past its end.
TEST_F(FrcInterpolation, RefusesAChromaPlaneTooSmallForTheLuma) {
    Interpolation s{64, 32};
    s.olderY = s.newerY = Flat(64, 32, 50);
    s.olderUV = s.newerUV = Flat(64, 16, 60);
    s.dstUVRows = 8;
    s.expected = OxaResult::InvalidArgument;
    // The 8 rows still hold the fill, so nothing was written before the refusal.
    EXPECT_EQ(Run(s).second, Bytes(64 * 8, 0xA5));
}

// Odd and small sizes: an odd width's last luma column and an odd height's
// last row have no chroma, and nothing is written for them. A fallback of 255
// gives the plain cross-fade everywhere (what a picture too small for a
// vector field gets).
TEST_F(FrcInterpolation, OddAndSmallSizesGiveTheCrossFadeInsideTheirPlanes) {
    for (const auto& [width, height] : {std::pair{17, 11}, std::pair{65, 49}, std::pair{3, 3}, std::pair{2, 2}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Interpolation s = Pictures(width, height, 0, Flat(width, height, 50), Flat(width, height, 100), 60, 100);
        // For 17x11 the chroma is 16 bytes by 5 rows, 80 bytes in all.
        s.olderUV = Flat(width & ~1, height / 2, 60);
        s.newerUV = Flat(width & ~1, height / 2, 100);
        s.fallback = {255, 0};
        const auto [y, uv] = Run(s);
        // Halfway between 50 and 100 is 75, exact to the last column and row. Chroma lies halfway
        // between 60 and 100, with 1 allowed for rounding.
        EXPECT_EQ(y, Flat(width, height, 75));
        ASSERT_EQ(uv.size(), s.olderUV.size());
        for (std::size_t i = 0; i < uv.size(); ++i) ASSERT_NEAR(int{uv[i]}, 80, 1) << i;
    }
}

// Levels 1 and 2 read the vectors as words and the luma from packed words.
TEST_F(FrcInterpolation, ZeroVectorsAtTheMiddleGiveTheCrossFadeOnEveryLevel) {
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        Interpolation s{64, 32};
        s.level = level;
        // Four seeds make the planes unrelated, so a reference or plane taken for another does not
        // go unnoticed.
        s.olderY = Texture(64, 32, 0, 1);
        s.newerY = Texture(64, 32, 0, 2);
        s.olderUV = Texture(64, 16, 0, 3);
        s.newerUV = Texture(64, 16, 0, 4);
        const auto [y, uv] = Run(s);
        // A sample within two pixels of the border counts as outside, and then both
        // sides of its word take the older one.
        for (int row = 2; row < 30; ++row)
            for (int x = 4; x < 60; ++x) {
                // Only the inner area is compared: rows 2 to 29 and columns 4 to 59, which leaves
                // out the whole words at either side.
                const std::size_t i = static_cast<std::size_t>(row) * 64 + x;
                ASSERT_NEAR(int{y[i]}, (int{s.olderY[i]} + int{s.newerY[i]}) / 2, 1) << "luma " << x << "," << row;
            }
        for (int row = 1; row < 15; ++row)
            for (int x = 4; x < 60; ++x) {
                const std::size_t i = static_cast<std::size_t>(row) * 64 + x;
                ASSERT_NEAR(int{uv[i]}, (int{s.olderUV[i]} + int{s.newerUV[i]}) / 2, 1) << "chroma " << x << "," << row;
            }
        // The corner shows the border rule: it equals the older picture and is not a blend.
        EXPECT_EQ(y[0], s.olderY[0]);
    }
}

// Content moving 8 pixels right from the older to the newer picture: the
// picture half way shows it moved by 4.
TEST_F(FrcInterpolation, VectorsOfAnEightPixelShiftGiveTheFourPixelShift) {
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        constexpr int kW = 128, kH = 32;
        // Both pictures come from seed 9, the newer one shifted by 8, so they show the same
        // content displaced. Flat chroma keeps the test to the luma.
        Interpolation s = Pictures(kW, kH, level, Texture(kW, kH, 0, 9), Texture(kW, kH, 8, 9), 128, 128);
        // Half pixels, prepared (times 64) as the fallback step stores them.
        s.forward = Vector(-16 * 64, 0);
        s.backward = Vector(16 * 64, 0);
        const Bytes expected = Texture(kW, kH, 4, 9);
        const Bytes y = Run(s).first;
        // The margins are wider than the 4 pixels each reference is displaced by, so no compared
        // sample depends on what lies outside the picture.
        for (int row = 4; row < kH - 4; ++row)
            for (int x = 12; x < kW - 12; ++x) {
                const std::size_t i = static_cast<std::size_t>(row) * kW + x;
                ASSERT_NEAR(int{y[i]}, int{expected[i]}, 2) << x << "," << row;
            }
    }
}

// The frame after a scene cut (flag 2) shows one scene, whatever the vectors
// say: the older reference before the midpoint, the newer from it on. A full
// fallback without that flag is the plain cross-fade at c.
TEST_F(FrcInterpolation, AfterASceneCutThePictureIsTheReferenceOnItsSide) {
    constexpr int kW = 64, kH = 32;
    const struct {
        std::uint32_t amount, flag;
        float c;
        float newerShare;  // of the expected picture
    } cases[] = {{0, 2, 0.25f, 0}, {0, 2, 0.4f, 0}, {0, 2, 0.5f, 1}, {0, 2, 0.8f, 1}, {255, 1, 0.25f, 0.25f}};
    for (const int level : {0, 1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << level << " flag " << c.flag << " c " << c.c);
            Interpolation s = Pictures(kW, kH, level, Texture(kW, kH, 0, 5), Texture(kW, kH, 0, 6), 100, 200);
            // These vectors are long and have a vertical part, so a picture that followed them
            // would differ clearly from either reference.
            s.forward = Vector(-16 * 64, 8 * 64);
            s.backward = Vector(16 * 64, -8 * 64);
            s.fallback = {c.amount, c.flag};
            s.c = c.c;
            const auto [y, uv] = Run(s);
            const Bytes& side = c.newerShare > 0.5f ? s.newerY : s.olderY;
            for (std::size_t i = 0; i < y.size(); ++i) {
                if (c.flag == 2) {
                    // After a cut one reference is shown as it is, so no rounding is allowed for.
                    ASSERT_EQ(y[i], side[i]) << "luma " << i;
                } else {
                    // At a share of 0.25 a pixel is three quarters older and one quarter newer.
                    ASSERT_NEAR(int{y[i]}, (1 - c.newerShare) * s.olderY[i] + c.newerShare * s.newerY[i], 1)
                        << "luma " << i;
                }
            }
            // Chroma goes from 100 to 200, so a share of 0.25 gives 125.
            for (std::size_t i = 0; i < uv.size(); ++i)
                ASSERT_NEAR(int{uv[i]}, 100 + 100 * c.newerShare, 1) << "chroma " << i;
        }
    }
}

TEST_F(FrcInterpolation, DebugRectDrawsACheckerboard) {
    Interpolation s{64, 32};
    s.olderY = s.newerY = Flat(64, 32, 90);
    s.olderUV = s.newerUV = Flat(64, 16, 128);
    s.drawDebugRect = true;
    const Bytes y = Run(s).first;
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 64; ++x) {
            // The board covers the top left 16x16 pixels in squares of 4: (0,0) is 255, (4,0) is 0
            // and (4,4) is 255 again. Everything else keeps the flat 90.
            const int expected = x < 16 && row < 16 ? (((x / 4 + row / 4) & 1) ? 0 : 255) : 90;
            ASSERT_EQ(int{y[static_cast<std::size_t>(row) * 64 + x]}, expected) << x << "," << row;
        }
}

// ---- fallback analysis ----

class FrcFallback : public FrcUnits {
protected:
    void SetUp() override {
        FrcUnits::SetUp();
        // Without a device the base class has skipped the test, yet this function still runs on,
        // and Record would need the device.
        if (!device) return;
        // These records outlive a single analysis, so the calls within one test act as consecutive
        // frames.
        statistics = Record({});
        analysis = Record({});
        // The result starts with values no test expects, so a zero read later must have been
        // written.
        result = Record({0xDEAD, 0xBEEF});
        mask = Image(OxaChannelOrder::R, kW, kH, Bytes(kW * kH, 0x5A));
    }
    // One analysis of fields of kW x kH blocks holding f and b.
    Words Analyse(std::uint32_t f, std::uint32_t b, float scene, bool hasHistory, int strength = 50) {
        OxaInterfacePtr<OxaImage> forward = Field(kW, kH, f), backward = Field(kW, kH, b);
        OxaInterfacePtr<OxaImage> info = Field(kW, kH, 100);
        outF = Field(kW, kH, 0);
        outB = Field(kW, kH, 0);
        // Taking the word apart and joining it again gives f itself, and this one field stands in
        // all four places for the previous vectors.
        OxaInterfacePtr<OxaImage> prev = Field(kW, kH, Vector(f & 0xFFFF, f >> 16));
        OxaInterfacePtr<OxaBuffer> record = Scene(scene);
        const FrcFallbackInputs in{forward.Get(),
                                   backward.Get(),
                                   info.Get(),
                                   info.Get(),
                                   outF.Get(),
                                   outB.Get(),
                                   prev.Get(),
                                   prev.Get(),
                                   prev.Get(),
                                   prev.Get(),
                                   statistics.Get(),
                                   analysis.Get(),
                                   record.Get(),
                                   result.Get(),
                                   mask.Get(),
                                   6,
                                   25,
                                   strength,
                                   200,
                                   24,
                                   hasHistory,
                                   0};
        // The unit is new on each call, so what carries over from frame to frame is in the record
        // images and not in the unit.
        FRCVIFallbackAnalysisGPU unit(device, 0);
        EXPECT_EQ(unit.Analyse(in), OxaResult::Ok);
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        return AsWords(ReadPlane(result.Get()));
    }
    // 800 blocks in all, each holding the same vectors, so a test's condition applies to the whole
    // field.
    static constexpr int kW = 40, kH = 20;
    OxaInterfacePtr<OxaImage> statistics, analysis, result, mask, outF, outB;
};

TEST_F(FrcFallback, StoresThePreparedVectorsAndWithoutHistoryNoFallback) {
    // Without history the two result words are overwritten with 0, whatever the vectors are.
    const Words r = Analyse(Vector(3, -2), Vector(-5, 1), 0.0f, false);
    EXPECT_EQ(r[0], 0u);
    EXPECT_EQ(r[1], 0u);
    // Prepared vectors are the estimated ones times 64 in both halves: (3, -2) becomes (192,
    // -128).
    for (const std::uint32_t w : AsWords(ReadPlane(outF.Get()))) ASSERT_EQ(w, Vector(3 * 64, -2 * 64));
    for (const std::uint32_t w : AsWords(ReadPlane(outB.Get()))) ASSERT_EQ(w, Vector(-5 * 64, 64));
    // The block mask belongs to the lowest level only.
    for (const std::uint8_t b : ReadPlane(mask.Get())) ASSERT_EQ(b, 0x5A);
}

TEST_F(FrcFallback, ASceneCutFlagsOneThenTwoThenOneAndRestartsTheLevel) {
    // Long vectors on every block: the fallback level climbs by 25 a frame ...
    const std::uint32_t f = Vector(300, 0), b = Vector(-300, 0);
    // The level is a percentage turned into a byte with rounding: 25 gives 6425 / 100 = 64, and 50
    // gives 12800 / 100 = 128. The vectors' length of 300 is above the limit of 200 passed in, and
    // 50 is also the strength.
    EXPECT_EQ(Analyse(f, b, 0.0f, true)[0], static_cast<std::uint32_t>((25 * 255 + 50) / 100));
    EXPECT_EQ(Analyse(f, b, 0.0f, true)[0], static_cast<std::uint32_t>((50 * 255 + 50) / 100));
    // ... and a cut restarts it; the flag marks the cut, then the frame after it.
    const Words cut = Analyse(f, b, 0.9f, true);
    EXPECT_EQ(cut[0], 0u);
    EXPECT_EQ(cut[1], 1u);
    // The flag needs three frames to die down: 2 right after the cut, then 1, then 0. The order of
    // these calls matters, since each reads what the one before it stored.
    EXPECT_EQ(Analyse(f, b, 0.0f, true)[1], 2u);
    EXPECT_EQ(Analyse(f, b, 0.0f, true)[1], 1u);
    EXPECT_EQ(Analyse(f, b, 0.0f, true)[1], 0u);
    // The statistics are cleared for the next frame.
    for (const std::uint32_t w : AsWords(ReadPlane(statistics.Get()))) ASSERT_EQ(w, 0u);
}

TEST_F(FrcFallback, StrengthZeroNeverFallsBack) {
    const std::uint32_t f = Vector(300, 0), b = Vector(-300, 0);
    // The same vectors climb at strength 50 in the test above; here three frames in a row stay at
    // 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Analyse(f, b, 0.0f, true, 0)[0], 0u);
}

TEST_F(FrcFallback, TheLowestLevelMarksRunsOfDifficultBlocksOnlyInsideTheField) {
    // 8 x 4 blocks; a block is difficult where its previous backward vector,
    // shifted back, is 6 or more pixels from the current one (squared 36 >= 32).
    constexpr int w = 8, h = 4;
    // The rows are chosen around the limit of 2 in 4: groups with 0, 1, 2, 3 and 4 difficult
    // blocks all occur.
    const char* difficult[h] = {"XX......", "X...XXX.", "XXXXXXXX", "...X...."};
    Words previous;
    // Against a current vector of 0, a difficult block is 6 pixels off, squared 36, and an easy
    // one 1 pixel off, squared 1.
    for (const char* row : difficult)
        for (int x = 0; x < w; ++x) previous.push_back(row[x] == 'X' ? Vector(6 * 64, 0) : Vector(64, 0));
    OxaInterfacePtr<OxaImage> current = Field(w, h, Vector(0, 0)), info = Field(w, h, 100);
    OxaInterfacePtr<OxaImage> prev = Image(OxaChannelOrder::RGBA, w, h, AsBytes(previous));
    outF = Field(w, h, 0);
    outB = Field(w, h, 0);
    // The mask is wider and taller than the field's words: the rest must stay.
    constexpr int maskW = 16, maskH = 8;
    // The mask has 16 x 8 bytes for a field of 8 x 4 blocks, filled with 0x5A to show any write
    // outside the field.
    mask = Image(OxaChannelOrder::R, maskW, maskH, Bytes(maskW * maskH, 0x5A));
    OxaInterfacePtr<OxaBuffer> record = Scene(0.0f);
    const FrcFallbackInputs in{current.Get(), current.Get(), info.Get(),       info.Get(),   outF.Get(),
                               outB.Get(),    prev.Get(),    prev.Get(),       prev.Get(),   prev.Get(),
                               statistics.Get(), analysis.Get(), record.Get(), result.Get(), mask.Get(),
                               6,             25,            50,               200,          24,
                               true,          2};
    FRCVIFallbackAnalysisGPU unit(device, 0);
    ASSERT_EQ(unit.Analyse(in), OxaResult::Ok);
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    // Each word of the mask covers 4 blocks and is set where 2 or more are difficult.
    const std::uint8_t marks[h][2] = {{0xFF, 0x00}, {0x00, 0xFF}, {0xFF, 0xFF}, {0x00, 0x00}};
    const Bytes got = ReadPlane(mask.Get());
    for (int y = 0; y < maskH; ++y)
        for (int x = 0; x < maskW; ++x) {
            // x / 4 picks the word, and its four bytes must agree. Outside 8 x 4 the fill has to
            // be intact.
            const std::uint8_t want = y < h && x < w ? marks[y][x / 4] : 0x5A;
            ASSERT_EQ(got[static_cast<std::size_t>(y) * maskW + x], want) << "byte " << x << " of row " << y;
        }
}

// ---- static gain ----

TEST_F(FrcUnits, StaticGainMarksStillTextureStaticAndFlatAreasNot) {
    constexpr int kW = 64, kH = 16;
    // Left half a strong texture, right half flat; the same in both pictures.
    Bytes low(kW * kH);
    // The texture alternates 0 and 200 from pixel to pixel; the flat half is 60 throughout.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) low[y * kW + x] = x < kW / 2 ? static_cast<std::uint8_t>(((x + y) & 1) * 200) : 60;
    OxaInterfacePtr<OxaImage> prev = Plane(kW, kH, low), next = Plane(kW, kH, low);
    // Zero vectors say that nothing moves, so the two halves differ only in their texture.
    OxaInterfacePtr<OxaImage> forward = Field(16, 4, 0), backward = Field(16, 4, 0);
    // History and gain hold one byte a pixel, packed four to a sample: 16 samples by 16 rows for
    // 64x16. The history starts at 0, the gain at a value that is not expected anywhere.
    OxaInterfacePtr<OxaImage> history = Image(OxaChannelOrder::RGBA, kW / 4, kH, Bytes(kW * kH, 0));
    OxaInterfacePtr<OxaImage> gain = Image(OxaChannelOrder::RGBA, kW / 4, kH, Bytes(kW * kH, 0xA5));
    FRCVICalculateStaticGainGPU unit(device, 0);
    ASSERT_EQ(unit.Calculate(prev.Get(), next.Get(), forward.Get(), backward.Get(), history.Get(), gain.Get(), 8, 2.0f),
              OxaResult::Ok);
    ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    const Bytes h = ReadPlane(history.Get()), g = ReadPlane(gain.Get());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kW + x;
            // Columns 31 and 32 lie at the seam of the halves and are left out, since their
            // neighbours belong to both.
            if (x < kW / 2 - 1) {
                // Still texture leaves 1 in the history and the full gain of 255.
                ASSERT_EQ(h[i], 1) << x << "," << y;
                ASSERT_EQ(g[i], 255) << x << "," << y;
            } else if (x > kW / 2) {
                // The flat half gets 24 in the history and no gain, although it stands just as
                // still.
                ASSERT_EQ(h[i], 24) << x << "," << y;
                ASSERT_EQ(g[i], 0) << x << "," << y;
            }
        }
}

}  // namespace
