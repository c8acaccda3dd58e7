// The root pipeline over stand-in sub-features that declare the settings it
// binds and log when they run.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "features/colormanagement/color_management_kernels.h"
#include "features/dynamiccontrast/dynamic_contrast_kernels.h"
#include "features/edgeenhancement/edge_enhancement_kernels.h"
#include "features/falsecontours/fcr_kernels.h"
#include "features/mosquitonoise/mosquito_noise_kernels.h"
#include "features/shared/frame_statistic_info.h"
#include "features/shared/frc_frame_pattern_info.h"
#include "features/temporaldenoise/temporal_denoise_kernels.h"
#include "oxa/feature_filter.h"
#include "oxa/features_factory.h"
#include "oxa/host_buffer.h"
#include "support/processor_fixture.h"
#include "support/trace_capture.h"

namespace {

using namespace oxa;
using testing_support::ScriptedFilter;

std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// The settings each sub-feature declares, as the root pipeline binds them.
const std::map<std::string, std::vector<const wchar_t*>>& Settings() {
    static const std::map<std::string, std::vector<const wchar_t*>> settings = {
        {"DeinterlacePipeline", {L"PulldownDetectionEnable", L"DeinterlacingMode"}},
        {"VelmoVideo2", {L"VelmoVideoStrength", L"VelmoVideoDelay", L"VelmoVideoZoom"}},
        {"TemporalDenoise", {L"TemporalDenoiseStrength"}},
        {"Deblocking", {L"DeblockingStrength"}},
        {"FalseContoursRemoval", {L"FalseContoursRemovalStrength"}},
        {"ColorManagement",
         {L"ColorVibranceEnable", L"ColorVibranceStrength", L"SkinToneCorrectionEnable",
          L"SkinToneCorrectionStrength", L"BrighterWhitesEnable"}},
        {"EdgeEnhancement", {L"EdgeEnhancementStrength"}},
        {"DynamicContrast", {}},
        {"FrcPipeline", {}},
    };
    return settings;
}

// Declares the settings listed under its name and logs that name when processed. The rest of its
// behaviour comes from ScriptedFilter.
class StandInFeature : public ScriptedFilter {
public:
    explicit StandInFeature(const OxaFilterParams* params) : ScriptedFilter(params), m_name(params->name) {}

    OxaResult DeclareProperties() override {
        for (const wchar_t* name : Settings().at(m_name)) {
            // The type follows from the name: PulldownDetectionEnable contains "Enable" and
            // becomes a Bool with false, false and true as its values, while DeinterlacingMode
            // becomes an Int32 with 0, 0 and 100.
            const bool isSwitch = std::wcsstr(name, L"Enable") != nullptr;
            const OxaPropertyInfo info{name,
                                       name,
                                       isSwitch ? OxaVariantType::Bool : OxaVariantType::Int32,
                                       isSwitch ? OxaVariant(false) : OxaVariant(oxa_int32{0}),
                                       isSwitch ? OxaVariant(false) : OxaVariant(oxa_int32{0}),
                                       isSwitch ? OxaVariant(true) : OxaVariant(oxa_int32{100}),
                                       1,
                                       nullptr};
            AddPropertyInfo(&info);
        }
        return OxaResult::Ok;
    }
    OxaResult Process(OxaPropertyStorage* context, OxaFrame* src, OxaFrame* dst) override {
        // Logged before the base class runs, so the run is recorded whatever result the base
        // returns.
        Ran().push_back(m_name);
        return ScriptedFilter::Process(context, src, dst);
    }

private:
    std::string m_name;
};

// Fixture that owns the root feature and one input and one output frame of 64 x 32. Tests turn
// features on with Switch, choose what gets logged with LogKernel, and then call Run with a
// context of their own.
class RootPipeline : public testing_support::ProcessorTest {
protected:
    void SetUp() override {
        ProcessorTest::SetUp();
        for (const auto& entry : Settings())
            OxaFeaturesFactory::Instance().RegisterFilter(entry.first.c_str(), &OxaFilterFactoryOf<StandInFeature>);
        ASSERT_EQ(processor->CreateFeature("VQRootPipeline", &root), OxaResult::Ok);
        InitSurfaceFrame(&input, 64, 32);
        InitSurfaceFrame(&output, 64, 32);
        Ran().clear();
    }
    void TearDown() override {
        // Let go before the base fixture tears down the processor that created it, the reverse of
        // the order in SetUp.
        root.Release();
        ProcessorTest::TearDown();
    }
    // A component filter's runs, logged by its fake kernel.
    void LogKernel(oxa_uint64 id, const std::string& name) {
        ASSERT_NE(device->GetKernel(id), nullptr);
        // The name is captured by value because the callback outlives this call. Back-to-back
        // executions are folded into one entry, so a filter that runs its kernel several times in
        // a row is logged once, while a return to it after another name is logged again.
        FrameworkKernel(id)->onExecute = [name] {
            if (Ran().empty() || Ran().back() != name) Ran().push_back(name);
        };
    }
    // A failed ASSERT here leaves only this helper; the test that called it carries on with the
    // failure recorded.
    void Switch(const wchar_t* name, bool on) { ASSERT_EQ(root->SetProperty(name, on), OxaResult::Ok); }
    // Mosquito-noise reduction on, as the chain's member whose runs the cadence tests follow.
    void LogMosquitoNoise() {
        LogKernel(OXA_KERNEL_ID(MNR_PixelClassify), "MosquitoNoiseReduction");
        Switch(L"MosquitoNoiseReductionEnable", true);
    }
    // One output frame through the root pipeline from a new input frame (the
    // last one's planes may have moved on); what ran, in order.
    std::vector<std::string> Run(OxaPropertyStorage& context) {
        input.ReleasePlanes();
        InitSurfaceFrame(&input, 64, 32);
        Ran().clear();
        // These checks are not fatal, so EndFrame is still called after a failed enqueue and the
        // caller gets the log as far as it went.
        EXPECT_EQ(processor->BeginFrame(&input, &context), OxaResult::Ok);
        EXPECT_EQ(processor->EnqueueFeature(root), OxaResult::Ok);
        EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
        return Ran();
    }
    // Copies a plain struct into a host buffer and stores that under the key, the form in which
    // PatternOf also reads its record. The local pointer is gone when this returns; Run reaches
    // the buffer through the context.
    void SetRecord(OxaPropertyStorage& context, const wchar_t* key, const void* data, size_t size) {
        OxaInterfacePtr<OxaHostBuffer> buffer;
        ASSERT_EQ(OxaHostBuffer::Create(size, &buffer), OxaResult::Ok);
        std::memcpy(buffer->GetData(), data, size);
        ASSERT_EQ(context.SetProperty(key, static_cast<OxaInterface*>(buffer.Get())), OxaResult::Ok);
    }
    // A missing record fails the test but still returns a zeroed struct, so the caller's
    // comparisons have defined values to work on.
    frcFramePatternInfo PatternOf(OxaPropertyStorage& context) {
        frcFramePatternInfo info{};
        OxaHostBuffer* b = GetHostBufferProperty(&context, kFrcFramePatternInfoKey);
        EXPECT_NE(b, nullptr);
        if (b) std::memcpy(&info, b->GetData(), sizeof(info));
        return info;
    }
    OxaInterfacePtr<OxaFeature> root;
};

TEST_F(RootPipeline, DeclaresSwitchesAndBindsSettingsInOrder) {
    std::vector<std::wstring> names;
    for (qor_size i = 0; i < root->GetPropertyInfoCount(); ++i) names.push_back(root->GetPropertyInfoAt(i)->name);
    // Where a feature has a switch of the root's own, the switch comes right before the bound
    // settings, as VelmoVideoEnable does before VelmoVideoStrength. The deinterlacing and colour
    // settings come without an added switch, and DynamicContrast, which has no settings,
    // contributes its switch alone.
    const std::vector<std::wstring> expected = {
        L"PulldownDetectionEnable", L"DeinterlacingMode", L"VelmoVideoEnable", L"VelmoVideoStrength",
        L"VelmoVideoDelay", L"VelmoVideoZoom", L"TemporalDenoiseEnable", L"TemporalDenoiseStrength",
        L"DeblockingEnable", L"DeblockingStrength", L"MosquitoNoiseReductionEnable",
        L"MosquitoNoiseReductionStrength", L"FalseContoursRemovalEnable", L"FalseContoursRemovalStrength",
        L"ColorVibranceEnable", L"ColorVibranceStrength", L"SkinToneCorrectionEnable",
        L"SkinToneCorrectionStrength", L"BrighterWhitesEnable", L"EdgeEnhancementEnable",
        L"EdgeEnhancementStrength", L"DynamicContrastEnable"};
    EXPECT_EQ(names, expected);
    const OxaPropertyInfo* info = root->GetPropertyInfo(L"VelmoVideoEnable");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::wstring(info->description), L"Velmo Video Enable");
    EXPECT_EQ(info->runtime, 1u);
    // A bound setting reaches its sub-feature.
    ASSERT_EQ(root->SetProperty(L"DeblockingStrength", oxa_int32{42}), OxaResult::Ok);
    // Starts at 0, so a GetProperty that returned Ok without writing would not pass for 42.
    oxa_int32 strength = 0;
    EXPECT_EQ(root->GetProperty(L"DeblockingStrength", &strength), OxaResult::Ok);
    EXPECT_EQ(strength, 42);
}

TEST_F(RootPipeline, NothingOnRunsNothing) {
    OxaPropertyStorageImpl context;
    EXPECT_TRUE(Run(context).empty());
    // With no cadence record in the context, the run must not leave a pattern behind either.
    EXPECT_FALSE(context.HasProperty(kFrcFramePatternInfoKey));
}

TEST_F(RootPipeline, ChainRunsInItsFixedOrder) {
    // VelmoVideo2, Deblocking, TemporalDenoise, MosquitoNoiseReduction,
    // FalseContoursRemoval, ColorManagement, EdgeEnhancement and
    // DynamicContrast are the component's own filters here; the first two log
    // nothing, the others are logged by their fake kernels.
    const std::pair<oxa_uint64, std::string> logged[] = {{OXA_KERNEL_ID(BasicVQDenoise), "TemporalDenoise"},
                                                         {OXA_KERNEL_ID(MNR_PixelClassify), "MosquitoNoiseReduction"},
                                                         {OXA_KERNEL_ID(FCR_AnalyzeHistogram), "FalseContoursRemoval"},
                                                         {OXA_KERNEL_ID(ColorManagementApplyLUT), "ColorManagement"},
                                                         {OXA_KERNEL_ID(EdgeEnhancement), "EdgeEnhancement"},
                                                         {OXA_KERNEL_ID(DCAlgorithm), "DynamicContrast"}};
    for (const auto& [id, name] : logged) LogKernel(id, name);
    // Switched on in nearly the reverse of the running order, so the expected sequence cannot come
    // from the order of the SetProperty calls.
    for (const wchar_t* name : {L"DynamicContrastEnable", L"EdgeEnhancementEnable",
                                L"ColorVibranceEnable", L"FalseContoursRemovalEnable", L"MosquitoNoiseReductionEnable",
                                L"DeblockingEnable", L"TemporalDenoiseEnable"})
        Switch(name, true);
    OxaPropertyStorageImpl context;
    EXPECT_EQ(Run(context), (std::vector<std::string>{"TemporalDenoise", "MosquitoNoiseReduction",
                                                      "FalseContoursRemoval", "ColorManagement", "EdgeEnhancement",
                                                      "DynamicContrast"}));
}

// Runs the test below once per switch name, with a newly built root pipeline each time, which
// shows that any one of the three is enough to bring in colour management.
class ColourSwitch : public RootPipeline, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(ColourSwitch, RunsColourManagement) {
    LogKernel(OXA_KERNEL_ID(ColorManagementApplyLUT), "ColorManagement");
    Switch(GetParam(), true);
    OxaPropertyStorageImpl context;
    EXPECT_EQ(Run(context), std::vector<std::string>{"ColorManagement"});
}

INSTANTIATE_TEST_SUITE_P(RootPipeline, ColourSwitch,
                         testing::Values(L"ColorVibranceEnable", L"SkinToneCorrectionEnable", L"BrighterWhitesEnable"));

TEST_F(RootPipeline, FilmCadenceBecomesAPatternAndTheChainRunsOnGroupStarts) {
    LogMosquitoNoise();
    for (oxa_uint32 phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE(phase);
        // A new context for each phase, because the run writes its pattern there and the next
        // phase would otherwise find the old one.
        OxaPropertyStorageImpl context;
        const FrameStatisticInfo cadence{2, phase, 1};
        SetRecord(context, kCadenceResultKey, &cadence, sizeof(cadence));
        const std::vector<std::string> ran = Run(context);
        const frcFramePatternInfo pattern = PatternOf(context);
        EXPECT_EQ(pattern.entries[0], 3u);
        EXPECT_EQ(pattern.entries[1], 2u);
        EXPECT_EQ(pattern.entries[2], 0u);
        EXPECT_EQ(pattern.entries[kFrcPositionEntry], phase);
        // The groups are 3 and 2 frames long, so they start at 1 and at 1 + 3 = 4. In phases 2, 3
        // and 5 the chain is left out and FrcPipeline runs alone.
        const bool starts = phase == 1 || phase == 4;
        EXPECT_EQ(ran, starts ? (std::vector<std::string>{"MosquitoNoiseReduction", "FrcPipeline"})
                              : std::vector<std::string>{"FrcPipeline"});
    }
}

TEST_F(RootPipeline, CadenceOutcomes) {
    LogMosquitoNoise();
    // The record put into the context, whether a pattern must come out of it, and the names
    // expected in the log.
    struct Case {
        FrameStatisticInfo cadence;
        bool pattern;
        std::vector<std::string> ran;
    };
    const std::vector<Case> cases = {
        {{1, 1, 2}, true, {"MosquitoNoiseReduction", "FrcPipeline"}},  // 2:2, phase 1 starts its group
        {{1, 2, 2}, true, {"FrcPipeline"}},
        {{2, 3, 0}, false, {"MosquitoNoiseReduction"}},  // state 0: deinterlace normally
        {{5, 1, 1}, false, {"MosquitoNoiseReduction"}},  // another cadence
    };
    for (const Case& c : cases) {
        OxaPropertyStorageImpl context;
        SetRecord(context, kCadenceResultKey, &c.cadence, sizeof(c.cadence));
        // Has to come before the HasProperty check, since the pattern is written during the run.
        EXPECT_EQ(Run(context), c.ran);
        EXPECT_EQ(context.HasProperty(kFrcFramePatternInfoKey), c.pattern);
    }
}

TEST_F(RootPipeline, AComponentPatternWithAnEmptyGroupListNeverRunsTheChain) {
    LogMosquitoNoise();
    // Zeroed, so the first group length is already 0 and the list ends there. Position 1 would
    // start a group in any list that had one, yet the log shows FrcPipeline alone.
    frcFramePatternInfo pattern{};
    pattern.entries[kFrcPositionEntry] = 1;
    OxaPropertyStorageImpl context;
    SetRecord(context, kFrcFramePatternInfoKey, &pattern, sizeof(pattern));
    EXPECT_EQ(Run(context), std::vector<std::string>{"FrcPipeline"});
}

TEST_F(RootPipeline, APatternThatIsNoHostBufferFails) {
    testing_support::TraceCapture traces;
    OxaPropertyStorageImpl context;
    // The key is present but holds an integer, so the failure comes from the value's type and not
    // from a missing record.
    ASSERT_EQ(context.SetProperty(kFrcFramePatternInfoKey, oxa_int32{3}), OxaResult::Ok);
    EXPECT_EQ(processor->BeginFrame(&input, &context), OxaResult::Ok);
    EXPECT_EQ(processor->EnqueueFeature(root), OxaResult::Fail);
    EXPECT_TRUE(traces.Contains(L"pFrcFramePatternInfoBuffer != NULL"));
    // Closes the frame opened by BeginFrame. Its result is left unchecked, as the enqueue has
    // already failed.
    processor->EndFrame(&output);
}

TEST(FrcPattern, GroupStarts) {
    frcFramePatternInfo info{};
    info.entries[0] = 3;
    info.entries[1] = 2;
    std::vector<oxa_uint32> starts;
    // Goes one step beyond the cycle at both ends: 0 lies before the first group and 6 after the 3
    // + 2 = 5 frames, and neither counts as a start.
    for (oxa_uint32 p = 0; p <= 6; ++p) {
        info.entries[kFrcPositionEntry] = p;
        if (FrcStartsGroup(info)) starts.push_back(p);
    }
    EXPECT_EQ(starts, (std::vector<oxa_uint32>{1, 4}));
}

TEST(FrcPattern, TheWalkEndsBeforeThePositionEntry) {
    // 255 groups of one: starts at 1 .. 255. Were the position read as a
    // group too, 256 would start one.
    frcFramePatternInfo info{};
    for (oxa_uint32 i = 0; i < kFrcPositionEntry; ++i) info.entries[i] = 1;
    // The last group starts at 1 + 254 = 255, so this position is found only if the walk gets
    // through every group.
    info.entries[kFrcPositionEntry] = 255;
    EXPECT_TRUE(FrcStartsGroup(info));
    info.entries[kFrcPositionEntry] = 256;
    EXPECT_FALSE(FrcStartsGroup(info));
}

}  // namespace
