// The stabilisation kernels: each builds on the device and does what its
// name says on a small input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "features/velmovideo2/velmovideo2_kernels.h"
#include "support/device_fixture.h"

using namespace oxa;
using namespace oxa::kernels;

namespace {

using Bytes = std::vector<oxa_uint8>;

// The device is shared with other tests and only borrowed here. The helpers move tightly packed
// host data in and out, so a test can compare plain vectors.
class VV2Kernels : public testing::Test {
protected:
    void SetUp() override {
        device = testing_support::SharedDevice();
        ASSERT_NE(device, nullptr);
    }

    // A failed build is recorded but does not stop the test, and null comes back. Callers that go
    // on to use the kernel must therefore assert on the pointer themselves.
    OxaKernel* Kernel(OxaKernelDesc& desc) {
        OxaKernel* kernel = device->GetKernel(OxaKernelIdOf(desc));
        EXPECT_NE(kernel, nullptr) << "kernel " << desc.entryName << " did not build";
        return kernel;
    }
    // A w x h image of pixelSize-byte pixels (R or RG, UnsignedInt8) holding bytes.
    OxaInterfacePtr<OxaImage> Image(int w, int h, int pixelSize, const Bytes& bytes) {
        // The row pitch is w * pixelSize with no padding, so bytes must hold exactly h such rows.
        // A 4 x 3 RG image takes 24 bytes at a pitch of 8.
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(pixelSize == 1 ? OxaChannelOrder::R : OxaChannelOrder::RG,
                                     OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::ReadWrite,
                                     w, h, &image),
                  OxaResult::Ok);
        EXPECT_EQ(image->CopyFromHost(OxaSync::Blocking, bytes.data(), bytes.size(), w * pixelSize), OxaResult::Ok);
        return image;
    }
    // Uses the same packing as Image, so what is read back lines up byte for byte with the vector
    // a test uploaded.
    Bytes Read(OxaImage* image) {
        Bytes bytes(static_cast<size_t>(image->GetWidth()) * image->GetHeight() * image->GetPixelSize());
        EXPECT_EQ(image->CopyToHost(OxaSync::Blocking, bytes.data(), bytes.size(),
                                    image->GetWidth() * image->GetPixelSize()),
                  OxaResult::Ok);
        return bytes;
    }
    // Sizes are passed to the device in bytes, counts times sizeof(T). Tests fill output buffers
    // with odd values such as 99 or -7 so that an entry the kernel did not write shows up.
    template <class T>
    OxaInterfacePtr<OxaBuffer> Buffer(const std::vector<T>& values) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, values.size() * sizeof(T), &buffer), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, values.size() * sizeof(T), values.data()), OxaResult::Ok);
        return buffer;
    }
    // T can't be deduced from the buffer and must be named by the caller. The element count
    // follows from the byte size: 24 bytes read as oxa_uint32 give 6 values.
    template <class T>
    std::vector<T> Read(OxaBuffer* buffer) {
        std::vector<T> values(buffer->GetSize() / sizeof(T));
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, buffer->GetSize(), values.data()), OxaResult::Ok);
        return values;
    }
    // Kernels that work along one dimension are run with y = 1. A null local size leaves the
    // choice of work group to OpenCL. The queue is finished so that results are complete before
    // they are read. A failed ASSERT leaves this helper but not the calling test.
    void Run(OxaKernel* kernel, qor::qor_size x, qor::qor_size y, const qor::qor_size* local = nullptr) {
        const qor::qor_size global[2] = {x, y};
        ASSERT_EQ(kernel->Execute(2, nullptr, global, local), OxaResult::Ok);
        ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
    }

    OxaDeviceImpl* device = nullptr;
};

// A picture with no repeats, so that only the true match has a zero difference.
oxa_uint8 Noise(int x, int y) {
    // Unsigned arithmetic makes negative coordinates well defined: they wrap. The motion search
    // test relies on this when it asks for x - 3 at x = 0.
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<oxa_uint8>(h >> 24);
}

TEST_F(VV2Kernels, EverySeventeenBuild) {
    OxaKernelDesc* all[] = {&VV2_BorderdetectStatScan, &VV2_BorderdetectVStatScan, &VV2_BorderdetectHStatScan,
                            &VV2_MotionModelGenInitialMEPredictedLocations, &VV2_MotionModelFitToMotionVectorField,
                            &VV2_MotionModelGenMEPredictedLocationsSimplified, &VV2_MotionSearch,
                            &VV2_ScalingBicubic, &VV2_WarpFuseYNormalizedBlack, &VV2_WarpFuseUVNormalizedBlack,
                            &VV2_WarpFuseYNormalizedEdge, &VV2_WarpFuseUVNormalizedEdge,
                            &VV2_WarpFuseYNormalizedMirror, &VV2_WarpFuseUVNormalizedMirror,
                            &VV2_WarpFuseBorderFillYNormalized, &VV2_WarpFuseBorderFillUVNormalized,
                            &VV2_WarpFuseBorderFillBicubicYLDS};
    for (OxaKernelDesc* desc : all) {
        // With no build options, differences between the kernels must be in the program text
        // itself, as with the block size define checked at the end.
        EXPECT_STREQ(desc->options, "");
        Kernel(*desc);
    }
    // Compares pointers, not text: kernels of one family must share a single source string.
    EXPECT_EQ(VV2_BorderdetectStatScan.program, VV2_BorderdetectHStatScan.program);
    EXPECT_EQ(VV2_WarpFuseYNormalizedBlack.program, VV2_WarpFuseUVNormalizedMirror.program);
    EXPECT_NE(std::strstr(VV2_MotionSearch.program, "#define ME_32x32 1"), nullptr);
}

TEST_F(VV2Kernels, BorderDetectionFindsTheBlackFrame) {
    const int w = 8, h = 6;
    Bytes luma(w * h, 200);
    // Top and bottom rows, then the left and right columns, become 5. That leaves a bright area of
    // 6 x 4 pixels at 200.
    for (int x = 0; x < w; ++x) luma[x] = luma[(h - 1) * w + x] = 5;
    for (int y = 0; y < h; ++y) luma[y * w] = luma[y * w + w - 1] = 5;
    OxaInterfacePtr<OxaImage> image = Image(w, h, 1, luma);
    // The 99s show that row counts are overwritten. The column counts start at zero, so the test
    // doesn't show whether the kernel clears them itself.
    OxaInterfacePtr<OxaBuffer> rows = Buffer(std::vector<oxa_uint32>(h, 99));
    OxaInterfacePtr<OxaBuffer> cols = Buffer(std::vector<oxa_uint32>(w, 0));
    OxaInterfacePtr<OxaBuffer> borders = Buffer(std::vector<oxa_int32>(4, 42));

    OxaKernel* scan = Kernel(VV2_BorderdetectStatScan);
    ASSERT_NE(scan, nullptr);
    scan->SetArgImage(0, image);
    // The threshold of 16 lies between the frame's 5 and the picture's 200, so only bright pixels
    // count: 6 in each inner row and 4 in each inner column.
    scan->SetArgInt(1, 16);
    scan->SetArgBuffer(2, rows);
    scan->SetArgBuffer(3, cols);
    Run(scan, h, 1);
    EXPECT_EQ(Read<oxa_uint32>(rows), (std::vector<oxa_uint32>{0, 6, 6, 6, 6, 0}));
    EXPECT_EQ(Read<oxa_uint32>(cols), (std::vector<oxa_uint32>{0, 4, 4, 4, 4, 4, 4, 0}));

    struct Span {
        OxaKernelDesc* desc;
        OxaBuffer* counts;
        int n;
    };
    // Both kernels write into the same borders buffer, each its own half. The column counts yield
    // 1 and 6, the first and last bright columns, and the row counts yield 1 and 4.
    for (const Span& s : {Span{&VV2_BorderdetectVStatScan, cols, w}, Span{&VV2_BorderdetectHStatScan, rows, h}}) {
        OxaKernel* k = Kernel(*s.desc);
        ASSERT_NE(k, nullptr);
        k->SetArgBuffer(0, s.counts);
        k->SetArgInt(1, s.n);
        k->SetArgInt(2, 1);
        k->SetArgBuffer(3, borders);
        Run(k, 1, 1);
    }
    EXPECT_EQ(Read<oxa_int32>(borders), (std::vector<oxa_int32>{1, 6, 1, 4}));
}

TEST_F(VV2Kernels, MotionModelPredictsBlocksMovedByTheMeanVector) {
    const int bx = 3, by = 2, size = 16;
    OxaInterfacePtr<OxaBuffer> locations = Buffer(std::vector<oxa_int32>(2 * bx * by, -7));
    OxaKernel* initial = Kernel(VV2_MotionModelGenInitialMEPredictedLocations);
    ASSERT_NE(initial, nullptr);
    initial->SetArgBuffer(0, locations);
    initial->SetArgInt(1, bx);
    initial->SetArgInt(2, by);
    initial->SetArgInt(3, size);
    Run(initial, bx, by);
    const std::vector<oxa_int32> corners = Read<oxa_int32>(locations);
    // Blocks are numbered row by row with x before y. Block 4 of this 3 x 2 grid has its corner at
    // (4 % 3 * 16, 4 / 3 * 16) = (16, 16).
    for (int i = 0; i < bx * by; ++i) {
        EXPECT_EQ(corners[2 * i], (i % bx) * size);
        EXPECT_EQ(corners[2 * i + 1], (i / bx) * size);
    }

    // Three x, y pairs: (2, 4), (4, -2) and (3, 1). Their sums are 9 and 3, so the mean is exactly
    // (3, 1) and the float comparison needs no tolerance.
    OxaInterfacePtr<OxaBuffer> vectors = Buffer(std::vector<oxa_int32>{2, 4, 4, -2, 3, 1});
    OxaInterfacePtr<OxaBuffer> model = Buffer(std::vector<float>{9, 9});
    OxaKernel* fit = Kernel(VV2_MotionModelFitToMotionVectorField);
    ASSERT_NE(fit, nullptr);
    fit->SetArgBuffer(0, vectors);
    fit->SetArgInt(1, 3);
    fit->SetArgBuffer(2, model);
    Run(fit, 1, 1);
    EXPECT_EQ(Read<float>(model), (std::vector<float>{3, 1}));

    OxaKernel* predict = Kernel(VV2_MotionModelGenMEPredictedLocationsSimplified);
    ASSERT_NE(predict, nullptr);
    predict->SetArgBuffer(0, model);
    // The buffer that held the corners is reused as output, which is why they were copied to the
    // host first.
    predict->SetArgBuffer(1, locations);
    predict->SetArgInt(2, bx);
    predict->SetArgInt(3, by);
    predict->SetArgInt(4, size);
    Run(predict, bx, by);
    const std::vector<oxa_int32> moved = Read<oxa_int32>(locations);
    // Even entries are x and move by 3, odd ones are y and move by 1. Block 4 goes from (16, 16)
    // to (19, 17).
    for (int i = 0; i < 2 * bx * by; ++i) EXPECT_EQ(moved[i], corners[i] + (i % 2 ? 1 : 3));
}

TEST_F(VV2Kernels, MotionSearchFindsTheShiftOf32PixelBlocks) {
    const int w = 64, h = 64;
    Bytes cur(w * h), ref(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The reference holds at (x + 3, y - 2) what the current picture holds at (x, y), so
            // the expected vector is (3, -2) for all four blocks.
            cur[y * w + x] = Noise(x, y);
            ref[y * w + x] = Noise(x - 3, y + 2);
        }
    OxaInterfacePtr<OxaImage> curImage = Image(w, h, 1, cur), refImage = Image(w, h, 1, ref);
    // The predictions are the plain corners of the four 32 pixel blocks, so the search has to find
    // the whole shift. For the upper blocks the match reaches two rows above the reference, and
    // for the right ones past column 63, so samples outside must not hide it.
    OxaInterfacePtr<OxaBuffer> predicted = Buffer(std::vector<oxa_int32>{0, 0, 32, 0, 0, 32, 32, 32});
    OxaInterfacePtr<OxaBuffer> vectors = Buffer(std::vector<oxa_int32>(8, 99));
    OxaKernel* search = Kernel(VV2_MotionSearch);
    ASSERT_NE(search, nullptr);
    search->SetArgImage(0, curImage);
    search->SetArgImage(1, refImage);
    search->SetArgBuffer(2, predicted);
    search->SetArgBuffer(3, vectors);
    search->SetArgInt(4, 2);
    search->SetArgInt(5, 2);
    search->SetArgInt(6, 4);
    Run(search, 2, 2);
    EXPECT_EQ(Read<oxa_int32>(vectors), (std::vector<oxa_int32>{3, -2, 3, -2, 3, -2, 3, -2}));
}

TEST_F(VV2Kernels, BicubicScalingKeepsSamplesAtTheSameSizeAndFlatPicturesFlat) {
    struct Case {
        int sw, sh, dw, dh;
        bool flat;
    };
    // At equal size the samples must come back exactly. The flat pictures, one doubled and one
    // reduced from 9 x 7 to 4 x 3, must stay at 77 up to the edges. A case that is not flat has to
    // keep its size, because its expected output is the source itself.
    for (const Case c : {Case{8, 8, 8, 8, false}, Case{8, 6, 16, 12, true}, Case{9, 7, 4, 3, true}}) {
        Bytes src(c.sw * c.sh);
        for (int i = 0; i < c.sw * c.sh; ++i) src[i] = c.flat ? 77 : Noise(i, 1);
        OxaInterfacePtr<OxaImage> in = Image(c.sw, c.sh, 1, src), out = Image(c.dw, c.dh, 1, Bytes(c.dw * c.dh));
        OxaKernel* scale = Kernel(VV2_ScalingBicubic);
        ASSERT_NE(scale, nullptr);
        scale->SetArgImage(0, in);
        scale->SetArgImage(1, out);
        Run(scale, c.dw, c.dh);
        EXPECT_EQ(Read(out), c.flat ? Bytes(c.dw * c.dh, 77) : src) << c.dw << "x" << c.dh;
    }
}

TEST_F(VV2Kernels, WarpFuseMovesTheReferenceAndFillsOutsideByItsMode) {
    // One row, 8 pixels, moved left by two: positions 6 and 7 read outside.
    const int w = 8;
    struct Case {
        OxaKernelDesc* desc;
        int pixelSize;
        oxa_uint8 at6, at7;  // source index read for x = 6, 7, or 255 for black
    };
    // With a shift of two, x = 6 and x = 7 ask for columns 8 and 9 of a row that ends at 7. Edge
    // repeats 7 for both. Mirror repeats the last sample and then goes back, giving 7 and 6.
    const Case cases[] = {{&VV2_WarpFuseYNormalizedBlack, 1, 255, 255}, {&VV2_WarpFuseUVNormalizedBlack, 2, 255, 255},
                          {&VV2_WarpFuseYNormalizedEdge, 1, 7, 7},      {&VV2_WarpFuseUVNormalizedEdge, 2, 7, 7},
                          {&VV2_WarpFuseYNormalizedMirror, 1, 7, 6},    {&VV2_WarpFuseUVNormalizedMirror, 2, 7, 6}};
    for (const Case& c : cases) {
        Bytes ref(w * c.pixelSize), cur(w * c.pixelSize, 3);
        // The UV row has 16 bytes, so the last three wrap past 255 (i = 13 gives 270, stored as
        // 14). All values still differ, so a wrong source index is noticed.
        for (size_t i = 0; i < ref.size(); ++i) ref[i] = static_cast<oxa_uint8>(10 + 20 * i);
        OxaInterfacePtr<OxaImage> curImage = Image(w, 1, c.pixelSize, cur), refImage = Image(w, 1, c.pixelSize, ref);
        OxaKernel* warp = Kernel(*c.desc);
        ASSERT_NE(warp, nullptr);
        // Weight 1 must give the moved reference alone and weight 0 the current picture alone. The
        // destination is created anew for each, so the second run can't pass on leftovers.
        for (const float weight : {1.0f, 0.0f}) {
            OxaInterfacePtr<OxaImage> dst = Image(w, 1, c.pixelSize, Bytes(w * c.pixelSize));
            warp->SetArgImage(0, curImage);
            warp->SetArgImage(1, refImage);
            warp->SetArgImage(2, dst);
            warp->SetArgFloat(3, 2.0f);
            warp->SetArgFloat(4, 0.0f);
            warp->SetArgFloat(5, weight);
            Run(warp, w, 1);
            Bytes expected = cur;
            if (weight == 1.0f)
                for (int x = 0; x < w; ++x) {
                    // The first six pixels read two columns to the right. The marker 255 stands
                    // for black, which is 0 in luma but 128 in both chroma channels.
                    const int from = x < 6 ? x + 2 : (x == 6 ? c.at6 : c.at7);
                    for (int ch = 0; ch < c.pixelSize; ++ch)
                        expected[x * c.pixelSize + ch] =
                            from == 255 ? (c.pixelSize == 1 ? 0 : 128) : ref[from * c.pixelSize + ch];
                }
            EXPECT_EQ(Read(dst), expected) << c.desc->entryName << " weight " << weight;
        }
    }
}

TEST_F(VV2Kernels, BorderFillRepeatsTheValidRectangleOutward) {
    const int w = 4, h = 3;
    for (const int pixelSize : {1, 2}) {
        Bytes src(w * h * pixelSize);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<oxa_uint8>(i * 11);
        OxaInterfacePtr<OxaImage> in = Image(w, h, pixelSize, src), out = Image(w, h, pixelSize, Bytes(src.size()));
        OxaKernel* fill = Kernel(pixelSize == 1 ? VV2_WarpFuseBorderFillYNormalized : VV2_WarpFuseBorderFillUVNormalized);
        ASSERT_NE(fill, nullptr);
        fill->SetArgImage(0, in);
        fill->SetArgImage(1, out);
        // The four integers are left, top, right and bottom, the last two exclusive. The rectangle
        // (1, 1, 3, 2) thus covers columns 1 and 2 of row 1, and all 12 output pixels must come
        // from those two.
        fill->SetArgInt(2, 1);
        fill->SetArgInt(3, 1);
        fill->SetArgInt(4, 3);
        fill->SetArgInt(5, 2);
        Run(fill, w, h);
        Bytes expected(src.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < pixelSize; ++ch)
                    expected[(y * w + x) * pixelSize + ch] =
                        src[(1 * w + std::min(std::max(x, 1), 2)) * pixelSize + ch];
        EXPECT_EQ(Read(out), expected) << pixelSize;
    }
}

TEST_F(VV2Kernels, BicubicLdsWarpShiftsByWholePixelsExactlyAcrossGroups) {
    // The picture is larger than one 16 x 16 group and not a multiple of it, so samples are
    // fetched across group borders: the pixel at x = 15 reads column 17.
    const int w = 20, h = 18, dx = 2, dy = -1;
    Bytes src(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src[y * w + x] = Noise(x, y);
    OxaInterfacePtr<OxaImage> in = Image(w, h, 1, src), out = Image(w, h, 1, Bytes(w * h));
    OxaKernel* warp = Kernel(VV2_WarpFuseBorderFillBicubicYLDS);
    ASSERT_NE(warp, nullptr);
    // OpenCL reports a compiled work group size in three dimensions, so the array needs three
    // entries although the kernel runs in two.
    qor::qor_size local[3] = {};
    ASSERT_EQ(warp->GetCompileWorkgroupSize(local), OxaResult::Ok);
    EXPECT_EQ(local[0], 16u);
    EXPECT_EQ(local[1], 16u);
    warp->SetArgImage(0, in);
    warp->SetArgImage(1, out);
    warp->SetArgFloat(2, static_cast<float>(dx));
    warp->SetArgFloat(3, static_cast<float>(dy));
    // The global size must be a multiple of the group size, so 20 x 18 is rounded up to 32 x 32.
    // Work items beyond the picture have no pixel to write.
    Run(warp, 32, 32, local);
    Bytes expected(w * h);
    // Reads outside are clamped to the nearest edge: the pixel (19, 0) would come from (21, -1)
    // and takes (19, 0). Whole pixel shifts need no interpolation, so equality is exact.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected[y * w + x] = src[std::min(std::max(y + dy, 0), h - 1) * w + std::min(std::max(x + dx, 0), w - 1)];
    EXPECT_EQ(Read(out), expected);
}

}  // namespace
