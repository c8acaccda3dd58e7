// The directional deinterlacer's units, CL and CPU: the angle codes of a flat
// field, the pull-down record's countdown and normalisation, the four units
// chained on the same random fields at real sizes (every byte of every store
// alike), and planes that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/directional_units.h"
#include "support/device_fixture.h"
#include "support/plane_bytes.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One implementation of each unit.
struct Units {
    const char* name;
    std::unique_ptr<PullDownDetectUnit> pullDown;
    std::unique_ptr<SpatialProcessingUnit> spatial;
    std::unique_ptr<TemporalProcessingUnit> temporal;
    std::unique_ptr<TemporalChromaProcessingUnit> chroma;
};

std::vector<Units> BothUnits(OxaDevice* device) {
    std::vector<Units> all;
    all.push_back({"CL", std::make_unique<PullDownDetectCL>(device, 0), std::make_unique<SpatialProcessingCL>(device, 0),
                   std::make_unique<TemporalProcessingCL>(device, 0),
                   std::make_unique<TemporalChromaProcessingCL>(device, 0)});
    all.push_back({"CPU", std::make_unique<PullDownDetectCPU>(device, 0),
                   std::make_unique<SpatialProcessingCPU>(device, 0), std::make_unique<TemporalProcessingCPU>(device, 0),
                   std::make_unique<TemporalChromaProcessingCPU>(device, 0)});
    return all;
}

// The stores of one filter: angle codes, motion maps, difference maps and the
// record, sized from the output pitch as the filter sizes them.
struct Stores {
    OxaInterfacePtr<OxaImage> spatial;
    OxaInterfacePtr<OxaBuffer> motion[2];
    OxaInterfacePtr<OxaImage> diff[2][2];
    OxaInterfacePtr<OxaBuffer> record;
};

class DirectionalUnits : public ::testing::Test {
protected:
    void SetUp() override {
        device = SharedDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    OxaInterfacePtr<OxaImage> Plane(bool chroma, int rowBytes, int rows, const Bytes& bytes) {
        OxaInterfacePtr<OxaImage> image;
        EXPECT_EQ(device->AllocImage(chroma ? OxaChannelOrder::RG : OxaChannelOrder::R, OxaChannelType::UnsignedInt8,
                                     OxaTilingMode::Linear, OxaMemoryFlags::None, chroma ? rowBytes / 2 : rowBytes,
                                     rows, &image),
                  OxaResult::Ok);
        if (!image.IsNull() && !bytes.empty()) WritePlane(image.Get(), bytes);
        return image;
    }

    OxaInterfacePtr<OxaBuffer> Buffer(qor_size size) {
        OxaInterfacePtr<OxaBuffer> buffer;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, &buffer), OxaResult::Ok);
        if (!buffer.IsNull()) {
            EXPECT_EQ(buffer->Zero(), OxaResult::Ok);
        }
        return buffer;
    }

    Bytes Read(OxaBuffer* buffer) {
        Bytes bytes(buffer->GetSize());
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyToHost(OxaSync::Blocking, bytes.size(), bytes.data()), OxaResult::Ok);
        return bytes;
    }

    std::vector<oxa_int32> Record(OxaBuffer* buffer) {
        const Bytes bytes = Read(buffer);
        std::vector<oxa_int32> words(8);
        std::memcpy(words.data(), bytes.data(), 32);
        return words;
    }

    void SetRecord(OxaBuffer* buffer, const std::vector<oxa_int32>& words) {
        EXPECT_EQ(device->FinishQueue(), OxaResult::Ok);
        EXPECT_EQ(buffer->CopyFromHost(OxaSync::Blocking, 32, words.data()), OxaResult::Ok);
    }

    Stores NewStores(int pitch, int rows) {
        Stores s;
        s.spatial = Plane(false, pitch, 2 * rows, Bytes(static_cast<size_t>(pitch) * 2 * rows, 0));
        for (int i = 0; i < 2; ++i) {
            s.motion[i] = Buffer(static_cast<qor_size>(rows) * ((pitch + 3) / 4));
            for (int j = 0; j < 2; ++j) s.diff[i][j] = Plane(false, pitch, rows, Bytes(static_cast<size_t>(pitch) * rows, 0));
        }
        s.record = Buffer(32);
        return s;
    }

    OxaDeviceImpl* device = nullptr;
};

// A flat field of 128: away from the borders the chosen code is angle 24
// with both flags (0x63) and the alternative angle 0 (0x03); the edge
// missing row (the last of a top field, the first of a bottom field) gets
// 0x03 twice. Rows beyond the field repeat its edge rows, so the rows next
// to the edge row are as flat as the others.
TEST_F(DirectionalUnits, AFlatFieldGetsAngle24AndTheEdgeRowsAngle0) {
    constexpr int kWidth = 64;
    constexpr int kRows = 6;
    for (Units& units : BothUnits(device)) {
        for (oxa_int32 t : {0, 1}) {
            SCOPED_TRACE(testing::Message() << units.name << " t " << t);
            OxaInterfacePtr<OxaImage> field = Plane(false, kWidth, kRows, Bytes(kWidth * kRows, 128));
            OxaInterfacePtr<OxaImage> out = Plane(false, kWidth, 2 * kRows, Bytes(kWidth * 2 * kRows, 0));
            const int pitch = out->GetPitch();
            OxaInterfacePtr<OxaImage> store = Plane(false, pitch, 2 * kRows, {});
            ASSERT_EQ(units.spatial->SpatialProcessing(out.Get(), store.Get(), field.Get(), t), OxaResult::Ok);
            ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
            const Bytes codes = ReadPlane(store.Get());
            const Bytes frame = ReadPlane(out.Get());
            for (int i = 0; i < kRows; ++i) {
                const bool edge = (t == 1 && i == 0) || (t == 0 && i == kRows - 1);
                for (int x = 0; x < kWidth; ++x) {
                    ASSERT_EQ(frame[(2 * i + t) * kWidth + x], 128) << "row " << i << " x " << x;
                    const int chosen = codes[2 * i * pitch + x], alt = codes[(2 * i + 1) * pitch + x];
                    if (edge) {
                        ASSERT_EQ(chosen, 0x03) << "row " << i << " x " << x;
                        ASSERT_EQ(alt, 0x03) << "row " << i << " x " << x;
                    } else if (x >= 13 && x < kWidth - 13) {
                        ASSERT_EQ(chosen, 0x63) << "row " << i << " x " << x;
                        ASSERT_EQ(alt, 0x03) << "row " << i << " x " << x;
                    }
                }
            }
        }
    }
}

// The countdown after a detection: sums injected into word 4t + 1 before
// each field's temporal pass give the states 3, 2, 1 and 0 on consecutive
// fields, seen as the countdown c - 1 each field writes into the other
// parity's group (together with the move of that group's sum). The
// normalisation counts the launch's blocks: 23 at 720 bytes and 8 rows, so a
// sum of 32 x 23 is a detection and one less is not; a field narrower than a
// word has no blocks and divides by nothing.
TEST_F(DirectionalUnits, ThePullDownCountdownAndItsNormalisation) {
    struct Case {
        int width;
        std::vector<oxa_int32> sums;       // word 4t + 1 before field k (t = k % 2)
        std::vector<oxa_int32> countdown;  // word 4(1 - t) + 2 after field k
    };
    const Case cases[] = {
        {720, {736, 0, 736, 0, 736}, {2, 1, 0, -1, -2}},
        {720, {735, 0, 735}, {-1, -2, -3}},
        {2, {5, 0, 5}, {2, 1, 0}},
    };
    constexpr int kRows = 8;
    for (const Case& c : cases) {
        for (Units& units : BothUnits(device)) {
            SCOPED_TRACE(testing::Message() << units.name << " width " << c.width);
            std::mt19937 random(5);
            Bytes bytes(static_cast<size_t>(c.width) * kRows);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            // The five fields: the same bytes in planes of their own.
            std::vector<OxaInterfacePtr<OxaImage>> f;
            for (int k = 0; k < 5; ++k) f.push_back(Plane(false, c.width, kRows, bytes));
            OxaInterfacePtr<OxaImage> out = Plane(false, c.width, 2 * kRows, Bytes(bytes.size() * 2, 0));
            Stores s = NewStores(out->GetPitch(), kRows);
            std::vector<oxa_int32> words(8, 0);
            for (size_t k = 0; k < c.sums.size(); ++k) {
                const int t = static_cast<int>(k % 2);
                words[4 * t + 1] = c.sums[k];
                SetRecord(s.record.Get(), words);
                ASSERT_EQ(units.temporal->TemporalProcessing(out.Get(), s.spatial.Get(), s.motion[t].Get(),
                                                             s.diff[0][t].Get(), s.diff[1][t].Get(), s.record.Get(),
                                                             f[0].Get(), f[1].Get(), f[2].Get(), f[3].Get(),
                                                             f[4].Get(), t),
                          OxaResult::Ok);
                const std::vector<oxa_int32> after = Record(s.record.Get());
                const int other = 4 * (1 - t);
                EXPECT_EQ(after[other + 2], c.countdown[k]) << "field " << k;
                EXPECT_EQ(after[other], words[other + 1]) << "field " << k;
                EXPECT_EQ(after[other + 1], 0) << "field " << k;
                EXPECT_EQ(after[other + 3], 0) << "field " << k;
                EXPECT_EQ(std::vector<oxa_int32>(after.begin() + 4 * t, after.begin() + 4 * t + 4),
                          std::vector<oxa_int32>(words.begin() + 4 * t, words.begin() + 4 * t + 4))
                    << "field " << k;
                words = after;
            }
        }
    }
}

// Random fields (and the next field of the same parity close to the current
// one) through all four units field after field, with the parity
// alternating, warm-up and after: CL and CPU give the same output planes,
// codes, motion maps, difference maps and records, byte for byte. The widths
// take both builds (HD1 from 1280) and rows whose last word is partial (854);
// odd field heights count the last row twice in the pull-down sum.
TEST_F(DirectionalUnits, ClAndCpuAgreeOnRandomFields) {
    struct Size {
        int width;
        int rows;
        int fields;
    };
    const Size sizes[] = {{720, 240, 7}, {854, 240, 7}, {1920, 540, 3}, {854, 33, 8}, {30, 7, 8}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.rows);
        std::mt19937 random(static_cast<unsigned>(size.width + size.rows));
        const int chromaRows = (size.rows + 1) / 2;
        std::vector<Bytes> luma, chroma;
        for (int k = 0; k < size.fields + 4; ++k) {
            Bytes y(static_cast<size_t>(size.width) * size.rows), uv(static_cast<size_t>(size.width) * chromaRows);
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = k >= 2 && random() % 4 ? static_cast<std::uint8_t>(luma[k - 2][i] + random() % 9)
                                              : static_cast<std::uint8_t>(random());
            for (auto& b : uv) b = static_cast<std::uint8_t>(random());
            luma.push_back(y);
            chroma.push_back(uv);
        }
        std::vector<std::vector<Bytes>> results;
        for (Units& units : BothUnits(device)) {
            std::vector<OxaInterfacePtr<OxaImage>> fieldsY, fieldsUV;
            for (size_t k = 0; k < luma.size(); ++k) {
                fieldsY.push_back(Plane(false, size.width, size.rows, luma[k]));
                fieldsUV.push_back(Plane(true, size.width, chromaRows, chroma[k]));
            }
            OxaInterfacePtr<OxaImage> outY = Plane(false, size.width, 2 * size.rows, {});
            OxaInterfacePtr<OxaImage> outUV = Plane(true, size.width, size.rows, {});
            WritePlane(outY.Get(), PatternFor(outY.Get(), 1));
            WritePlane(outUV.Get(), PatternFor(outUV.Get(), 2));
            Stores s = NewStores(outY->GetPitch(), size.rows);
            std::vector<Bytes> seen;
            for (int f = 0; f < size.fields; ++f) {
                const int t = f % 2;
                const int c = f + 2;
                const oxa_int32 mode = t | ((f < 5 ? 4 : 0) << 1);
                const int past = (f / 2) % 2;
                ASSERT_EQ(units.pullDown->PullDownDetect(s.record.Get(), fieldsY[c].Get(), fieldsY[c + 2].Get(), t),
                          OxaResult::Ok);
                ASSERT_EQ(units.spatial->SpatialProcessing(outY.Get(), s.spatial.Get(), fieldsY[c].Get(), t),
                          OxaResult::Ok);
                ASSERT_EQ(units.temporal->TemporalProcessing(
                              outY.Get(), s.spatial.Get(), s.motion[t].Get(), s.diff[past][t].Get(),
                              s.diff[1 - past][t].Get(), s.record.Get(), fieldsY[c].Get(), fieldsY[c - 1].Get(),
                              fieldsY[c - 2].Get(), fieldsY[c + 1].Get(), fieldsY[c + 2].Get(), mode),
                          OxaResult::Ok);
                ASSERT_EQ(units.chroma->TemporalChromaProcessing(outUV.Get(), s.motion[t].Get(), fieldsUV[c].Get(),
                                                                 fieldsUV[c - 1].Get(), fieldsUV[c + 1].Get(), t),
                          OxaResult::Ok);
                ASSERT_EQ(device->FinishQueue(), OxaResult::Ok);
                seen.push_back(ReadPlane(outY.Get()));
                seen.push_back(ReadPlane(outUV.Get()));
                seen.push_back(ReadPlane(s.spatial.Get()));
                seen.push_back(Read(s.motion[t].Get()));
                seen.push_back(ReadPlane(s.diff[1 - past][t].Get()));
                seen.push_back(Read(s.record.Get()));
            }
            results.push_back(seen);
        }
        ASSERT_EQ(results.size(), 2u);
        const char* what[] = {"luma", "chroma", "codes", "motion map", "difference map", "record"};
        for (size_t i = 0; i < results[0].size(); ++i) {
            if (results[0][i] == results[1][i]) continue;
            size_t at = 0;
            while (at < results[0][i].size() && results[0][i][at] == results[1][i][at]) ++at;
            ADD_FAILURE() << "field " << i / 6 << " " << what[i % 6] << " differs first at byte " << at << " of "
                          << results[0][i].size();
        }
    }
}

}  // namespace
