// The component's own kernel table: every row's id name, entry point and
// build options in build order, and what a full build registers and reports
// (ctest runs each test in its own process, so the registry starts empty).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oxa/device_impl.h"
#include "oxa/kernel_registry.h"
#include "oxa/kernel_table.h"
#include "support/fake_compute.h"
#include "support/recording_progress.h"

using namespace oxa;

namespace {

// Holds the kernel table to a written-out copy, then initialises a device over a fake compute
// context and checks the ids, progress reports and kernel requests that follow. The copy fixes the
// order as well as the contents, because a row's position decides its id: index i becomes id i +
// 1. The first test reads the table without building anything; the second needs Init to have run
// before it looks at the ids, which are written into the same rows that GetKernelTable hands out.
struct ExpectedRow {
    const wchar_t* idName;
    const char* entryName;
    const char* options;
};

// A row inserted in the middle moves the id of every row after it, so the order here is part of
// what is checked. Entry names may repeat: CopyBlt and CopyBltEx share one entry and differ in
// their options alone. Options are compared character by character, so the leading space in "
// -DWRITE_TO=2" counts.
const ExpectedRow kExpectedRows[] = {
    {L"CopyBlt", "CopyBlt", "-DFMT_8"},
    {L"CopyBltEx", "CopyBlt", "-DFMT_8_8"},
    {L"NV12AdjustColorsFast", "NV12AdjustColorsFast", ""},
    {L"NV12AdjustColors", "NV12AdjustColors", ""},
    {L"NV12Bicubic", "nv12Bicubic", ""},
    {L"NV12CSC", "NV12CSC", "-DWRITE_TO_IMAGE"},
    {L"NV12CSCBicubic", "NV12CSCBicubic", "-DWRITE_TO_IMAGE"},
    {L"SubfieldsSplitter", "SubfieldsSplitter", ""},
    {L"DeinterlaceBOB", "DeinterlaceBOB", ""},
    {L"DeinterlaceCAF7LumaProcessing", "DeinterlaceCAF7LumaProcessing", " -DWRITE_TO=2"},
    {L"PullDownDetect", "PullDownDetect", ""},
    {L"SpatialProcessingHD0", "SpatialProcessing", "-D HD=0"},
    {L"SpatialProcessingHD1", "SpatialProcessing", "-D HD=1"},
    {L"TemporalChromaProcessing", "TemporalChromaProcessing", ""},
    {L"TemporalProcessingHD0", "TemporalProcessing", "-D HD=0"},
    {L"TemporalProcessingHD1", "TemporalProcessing", "-D HD=1"},
    {L"DeinterlaceMA2ChromaProcessing", "DeinterlaceMA2ChromaProcessing", "-DWRITE_TO=2"},
    {L"DeinterlaceMA2LumaProcessing", "DeinterlaceMA2LumaProcessing", "-DWRITE_TO=2"},
    {L"DeinterlaceWeave", "DeinterlaceWeave", ""},
    {L"CalcDiffAndWave", "CalcDiffAndWave", ""},
    {L"ReconstructWeave", "ReconstructWeave", ""},
    {L"DCLUT", "DCLUT", ""},
    {L"DCGainUV", "DCGainUV", ""},
    {L"DCHistogram", "histogram", ""},
    {L"DCAlgorithm", "DCAlgorithm", ""},
    {L"EdgeEnhancement", "EdgeEnhancement", ""},
    {L"DetectBlocks", "DetectBlocks", ""},
    {L"DetectBlocksPass2", "DetectBlocksPass2", ""},
    {L"VerticalRemoval", "VerticalRemoval", ""},
    {L"HorisontalRemoval", "HorisontalRemoval", ""},
    {L"FCR_AnalyzeHistogram", "FCAnalyzeHistogramYKernel", ""},
    {L"FCR_Detect", "FCDetectKernel", ""},
    {L"FCR_RemoveUV", "FCRemoveUVKernel", ""},
    {L"FCR_RemoveY", "FCRemoveYKernel", ""},
    {L"MNR_PixelClassify", "MNPixelClassify", ""},
    {L"MNR_BlockClassify", "MNBlockClassify", ""},
    {L"MNR_Maximum", "MNMaximum", ""},
    {L"MNR_SectorClassify", "MNSectorClassify", ""},
    {L"MNR_Remove", "MNBilateralRemove", "-D USE_BUFFER_AS_INPUT=0"},
    {L"MNR_SeparateFilter", "MNSeparateRemove", "-D USE_BUFFER_AS_INPUT=0"},
    {L"VQFMATNR", "VQFMATNR", ""},
    {L"BasicVQDenoise", "BasicVQDenoise", ""},
    {L"SkinToneHistogramCollection", "HistogramCollection", ""},
    {L"SkinToneHistogramNormalization", "HistNorm", ""},
    {L"SkinToneUVCorrection", "UVCorrection", ""},
    {L"SkinToneFindGauss", "FindGauss", ""},
    {L"ColorManagementLutGeneration", "LUTGeneration", ""},
    {L"ColorManagementApplyLUT", "ApplyLut", ""},
    {L"FRCVI_CalculateStaticGain", "FRCVI_CalculateStaticGain", ""},
    {L"FRCVI_Fallback", "FRCVI_Fallback", ""},
    {L"FRCVI_BlurSeparate", "FRCVI_BlurSeparate", ""},
    {L"FRCVI_MCInterpolate4x4", "FRCVI_MCInterpolate4x4", ""},
    {L"FRCVI_MCInterpolateSeparate", "FRCVI_MCInterpolateSeparate", ""},
    {L"FRCVI_MCInterpolateLinear", "FRCVI_MCInterpolateLinear", ""},
    {L"SCDDivergence", "SCDDivergence", ""},
    {L"SCDHistogram", "SCDHistogram", ""},
    {L"PyramidScaleY", "PyramidScaleY", ""},
    {L"PyramidScaleUV", "PyramidScaleUV", ""},
    {L"MedianFilter3x3", "MedianFilter3x3", ""},
    {L"VectorsScale16to8Adv", "VectorsScale16to8Adv", ""},
    {L"FullSearch16x16AdvWithHistory", "FullSearch16x16AdvWithHistory", ""},
    {L"GlobalModelCoeffsLastLevel", "GlobalModelCoeffsLastLevel", ""},
    {L"Build2DHistogram", "Build2DHistogram", ""},
    {L"SearchGlobalMotionModelSimple", "SearchGlobalMotionModelSimple", ""},
    {L"VV2_BorderdetectStatScan", "statscan", ""},
    {L"VV2_BorderdetectVStatScan", "colproc", ""},
    {L"VV2_BorderdetectHStatScan", "rowproc", ""},
    {L"VV2_MotionModelGenInitialMEPredictedLocations", "GenInitialMEPredictedLocations", ""},
    {L"VV2_MotionModelFitToMotionVectorField", "FitToMotionVectorField", ""},
    {L"VV2_MotionModelGenMEPredictedLocationsSimplified", "GenMEPredictedLocationsSimplified", ""},
    {L"VV2_MotionSearch", "MotionSearch", ""},
    {L"VV2_ScalingBicubic", "ScalingBicubic", ""},
    {L"VV2_WarpFuseYNormalizedBlack", "WarpFuseYNormalizedBlack", ""},
    {L"VV2_WarpFuseUVNormalizedBlack", "WarpFuseUVNormalizedBlack", ""},
    {L"VV2_WarpFuseYNormalizedEdge", "WarpFuseYNormalizedEdge", ""},
    {L"VV2_WarpFuseUVNormalizedEdge", "WarpFuseUVNormalizedEdge", ""},
    {L"VV2_WarpFuseYNormalizedMirror", "WarpFuseYNormalizedMirror", ""},
    {L"VV2_WarpFuseUVNormalizedMirror", "WarpFuseUVNormalizedMirror", ""},
    {L"VV2_WarpFuseBorderFillYNormalized", "WarpFuseBorderFillYNormalized", ""},
    {L"VV2_WarpFuseBorderFillUVNormalized", "WarpFuseBorderFillUVNormalized", ""},
    {L"VV2_WarpFuseBorderFillBicubicYLDS", "WarpFuseBorderFillBicubicYLDS", ""},
};

TEST(KernelTable, RowsAreTheKernelsInBuildOrderWithTheirEntriesAndOptions) {
    const OxaKernelTable table = GetKernelTable();
    constexpr qor_size kRows = sizeof(kExpectedRows) / sizeof(kExpectedRows[0]);
    // Fatal on a mismatch, since the loop below indexes both tables by kRows and would run past
    // the shorter one.
    ASSERT_EQ(table.count, kRows);
    for (qor_size i = 0; i < kRows; ++i) {
        const OxaKernelDesc& row = *table.rows[i];
        const ExpectedRow& expected = kExpectedRows[i];
        // Wrapped in std::wstring so that the characters are compared and not the two pointers.
        // The row number printed is i + 1, the same as the id a full build gives the row.
        EXPECT_EQ(std::wstring(row.idName), std::wstring(expected.idName)) << "row " << i + 1;
        EXPECT_STREQ(row.entryName, expected.entryName) << "row " << i + 1;
        EXPECT_STREQ(row.options, expected.options) << "row " << i + 1;
        EXPECT_NE(row.program, nullptr) << "row " << i + 1;
        // A plain text search through the kernel source: the entry name has to occur somewhere in
        // it, which catches a row paired with the wrong program. It needs the program text to be
        // zero-terminated.
        EXPECT_NE(std::strstr(row.program, expected.entryName), nullptr) << "row " << i + 1;
    }
}

TEST(KernelTable, AFullBuildRegistersOneToEightyOneAndReportsEveryKernel) {
    // Declared ahead of the device, so it is destroyed after it; the device works on this context
    // for its whole life, and the call count is read from it at the end.
    qor::QORPtr<testing_support::FakeContext> context(new testing_support::FakeContext);
    OxaDeviceImpl device(context.Get(), GetKernelTable());
    testing_support::RecordingProgress progress;
    // Fatal on failure, because the ids, reports and call count below mean something only after a
    // complete build.
    ASSERT_EQ(device.Init(qor::QOR_MEMORY_OPENCL, nullptr, &progress), OxaResult::Ok);

    const OxaKernelTable table = GetKernelTable();
    // Init has filled in the ids through the shared rows, so a table fetched afterwards shows
    // them. They start at 1 only if nothing was registered earlier in this process.
    for (qor_size i = 0; i < table.count; ++i) EXPECT_EQ(table.rows[i]->id, i + 1) << "row " << i + 1;
    // One report per kernel, as a whole percentage rounded down: kernel n of 81 gives 100 * n /
    // 81. Kernel 4 gives 4 (4.94), kernel 5 gives 6 (6.17), so 5 is skipped, and kernel 81 gives
    // 100. A change in the number of kernels changes the whole list.
    EXPECT_EQ(progress.reports,
              (std::vector<oxa_uint32>{1,  2,  3,  4,  6,  7,  8,  9, 11, 12, 13, 14, 16, 17, 18, 19, 20,
                                       22, 23, 24, 25, 27, 28, 29, 30, 32, 33, 34, 35, 37, 38, 39, 40, 41,
                                       43, 44, 45, 46, 48, 49, 50, 51, 53, 54, 55, 56, 58, 59, 60, 61, 62,
                                       64, 65, 66, 67, 69, 70, 71, 72, 74, 75, 76, 77, 79, 80, 81, 82, 83,
                                       85, 86, 87, 88, 90, 91, 92, 93, 95, 96, 97, 98, 100}));
    // One request per row, including the rows that share an entry point under different options.
    EXPECT_EQ(context->Compute().getKernelCalls, 81);
}

}  // namespace
