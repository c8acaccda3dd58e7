// The driver capability manager against the scripted stand-in driver.
#include <regex>

#include "driver_fixture.h"
#include "videoprocessor/ztr_capability_manager.h"

namespace {

using qor::CapabilityResult;
using qor::ZTRCapabilityManagerImpl;
using qor::standin::DriverCall;
using qor::standin::QueryCall;
using testing_support::kProcessorGuidA;
using testing_support::kProcessorGuidB;
using testing_support::ReadAt;
using testing_support::TypeTwoAnswer;

constexpr std::uint32_t kNV12 = qor::platform::kFormatNV12;

// A test edits the script, calls Apply to hand it to the driver, then runs Update and inspects the
// recorded calls. Apply also starts a new call record, so later checks see just the calls made
// since. It does not touch the manager, whose state carries over between updates in one test.
class CapabilityManagerTest : public testing_support::DriverTest {
protected:
    // Update through Direct3D 9 (version 90) or 11 (110).
    qor::QOR_RESULT Update(qor::qor_int32 version, qor::qor_uint32 width = 720, qor::qor_uint32 height = 480,
                           bool interlaced = false, qor::qor_int32 mode = 0) {
        // Every version gets a real device pointer, unsupported ones such as 100 or 112 included,
        // so a refusal can only come from the version number.
        void* device = version >= 110 ? static_cast<void*>(&dx11Device) : static_cast<void*>(&dx9Device);
        return manager.Update(device, version, width, height, interlaced, mode);
    }
    // The scripted failure message form, with any line.
    static bool IsFailureText(const std::wstring& text, const std::wstring& hr) {
        // regex_match must cover the whole text, the final newline included. The result code is
        // expected as lower case hex without a prefix, for example 8876086c.
        const std::wregex form(L"Failed, hr: " + hr +
                               L" in impl/components/VideoProcessor/ztr/ZTRCapabilityManager at line [0-9]+\n");
        return std::regex_match(text, form);
    }

    ZTRCapabilityManagerImpl manager;
};

TEST_F(CapabilityManagerTest, NamesAreMatchedAgainstTheTypeTwoAnswers) {
    // The script counts answer types from 0, so index 1 is type 2. Its records name code 5, which
    // turns on ColorVibranceEnable, and code 2, which turns on TemporalDenoiseEnable. Brightness
    // needs no record, and unknown or null names are simply unsupported.
    script.answers[1] = TypeTwoAnswer({{5, 1}, {2, 2}});
    Apply();
    ASSERT_EQ(Update(110), qor::QOR_OK);
    const struct {
        const wchar_t* name;
        bool supported;
    } cases[] = {
        {L"ColorVibranceEnable", true},     {L"SkinToneCorrectionEnable", false},
        {L"TemporalDenoiseEnable", true},   {L"Brightness", true},
        {L"FrameRateConversion", false},    {L"DeinterlacingMode", false},
        {L"NoSuchCapability", false},       {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.IsCapabilitySupported(c.name), c.supported) << (c.name ? c.name : L"(null)");
}

TEST_F(CapabilityManagerTest, AnswersOfOtherTypesAreNotLookedUp) {
    // The record that enables ColorVibranceEnable as a type 2 answer is given for types 1 and 3
    // instead, where it must have no effect.
    script.answers[0] = TypeTwoAnswer({{5, 1}});
    script.answers[2] = TypeTwoAnswer({{5, 1}});
    Apply();
    ASSERT_EQ(Update(110), qor::QOR_OK);
    EXPECT_FALSE(manager.IsCapabilitySupported(L"ColorVibranceEnable"));
}

// Without an Update, names that need no driver answer are supported and names that need one are
// not. Neither constructing the manager nor asking it reaches the driver.
TEST_F(CapabilityManagerTest, FreshManagerAnswersFromTheTableOnly) {
    EXPECT_TRUE(manager.IsCapabilitySupported(L"Brightness"));
    EXPECT_TRUE(manager.IsCapabilitySupported(L"ScaleType"));
    EXPECT_FALSE(manager.IsCapabilitySupported(L"DeinterlacingMode"));
    EXPECT_FALSE(manager.IsCapabilitySupported(L"FrameRateConversion"));
    EXPECT_TRUE(qor::standin::DriverCalls().empty());
}

TEST_F(CapabilityManagerTest, DeinterlacingModeNeedsAnAnswerWithItsCode) {
    // Code 1 is the one DeinterlacingMode waits for. The stray byte makes the answer 9 bytes long,
    // and the whole 8 byte record before it must still be used.
    script.answers[1] = TypeTwoAnswer({{1, 0x10}});
    script.answers[1].push_back(0xAB);  // a partial record is not kept
    Apply();
    ASSERT_EQ(Update(90), qor::QOR_OK);
    EXPECT_TRUE(manager.IsCapabilitySupported(L"DeinterlacingMode"));
}

// Knowing a name is separate from supporting it: FrameRateConversion is known here, yet a fresh
// manager reports it as unsupported. The match is exact, so gamma fails where Gamma succeeds.
TEST_F(CapabilityManagerTest, HasCapabilityKnowsExactlyTheTableNames) {
    const wchar_t* names[] = {L"ScaleType", L"Brightness", L"Contrast", L"Hue", L"Saturation",
                              L"Gamma", L"DynamicRange", L"DeinterlacingMode", L"PulldownDetectionEnable",
                              L"TemporalDenoiseEnable", L"DeblockingEnable", L"MosquitoNoiseReductionEnable",
                              L"FalseContoursRemovalEnable", L"ColorVibranceEnable", L"SkinToneCorrectionEnable",
                              L"BrighterWhitesEnable", L"EdgeEnhancementEnable", L"DynamicContrastEnable",
                              L"DemoModeEnable", L"FrameRateConversion"};
    for (const wchar_t* name : names) EXPECT_TRUE(manager.HasCapability(name)) << name;
    EXPECT_FALSE(manager.HasCapability(L"gamma"));
    EXPECT_FALSE(manager.HasCapability(L"Angle"));
    EXPECT_FALSE(manager.HasCapability(nullptr));
}

// Both interfaces carry the same records.
class CapabilityProtocolTest : public CapabilityManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CapabilityProtocolTest, EachTypeIsAskedForItsSizeThenFilled) {
    // The lengths cover two whole records, one and a half, none, exactly one, and eight with six
    // bytes left over.
    const std::size_t answerBytes[] = {16, 12, 0, 8, 70};  // 12 and 70 end in a partial record
    for (int t = 0; t < 5; ++t) script.answers[t].assign(answerBytes[t], static_cast<std::uint8_t>(t + 1));
    Apply();
    ASSERT_EQ(Update(GetParam(), 1280, 720, true, 3), qor::QOR_OK);

    const std::vector<DriverCall> calls = QueryCalls();
    ASSERT_EQ(calls.size(), 10u);
    // Space is offered for whole 8 byte records, so 12 becomes 8 and 70 becomes 64, while type 3
    // with no answer is offered nothing.
    const std::uint32_t offeredSecond[] = {16, 8, 0, 8, 64};
    for (std::uint32_t t = 1; t <= 5; ++t) {
        for (int k = 0; k < 2; ++k) {
            // Calls come in pairs, size query first and fill second, so type 3 has entries 4 and
            // 5.
            const DriverCall& c = calls[(t - 1) * 2 + k];
            SCOPED_TRACE(testing::Message() << "type " << t << " call " << k);
            EXPECT_EQ(c.result, 0);
            // A 32 byte header points to a 44 byte input block. The header carries its own size at
            // 0, the answer type at 12, the input size at 16 and the 8 byte input pointer at 20.
            // That offset is not a multiple of 8, so the layout must stay packed.
            ASSERT_EQ(c.header.size(), 32u);
            ASSERT_EQ(c.input.size(), 44u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 0), 32u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 4), 2u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 8), 1u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 12), t);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 16), 44u);
            EXPECT_NE(ReadAt<std::uint64_t>(c.header, 20), 0u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.header, 28), 0u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 0), 2u);  // mode 3 for the driver
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 4), 1280u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 8), 720u);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 12), 1u);
            for (int z = 16; z < 28; ++z) EXPECT_EQ(c.input[z], 0u) << z;
            // Offset 28 is the space offered and offset 32 the full length the size call reported.
            // Type 2 therefore fills with 8 and 12, and a size call has zero in both.
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 28), k == 0 ? 0u : offeredSecond[t - 1]);
            EXPECT_EQ(ReadAt<std::uint32_t>(c.input, 32), k == 0 ? 0u : answerBytes[t - 1]);
            // The answer pointer at offset 36 must be null in a size call, and also in a fill with
            // no space to offer.
            if (k == 0 || offeredSecond[t - 1] == 0)
                EXPECT_EQ(ReadAt<std::uint64_t>(c.input, 36), 0u);
            else
                EXPECT_NE(ReadAt<std::uint64_t>(c.input, 36), 0u);
        }
    }
}

TEST_P(CapabilityProtocolTest, AFailedQueryOfAnyTypeFailsTheUpdate) {
    for (int type = 0; type < 5; ++type) {
        for (QueryCall call : {QueryCall::Size, QueryCall::Fill}) {
            SCOPED_TRACE(testing::Message() << "type " << type + 1 << " call " << static_cast<int>(call));
            script.answers[1] = TypeTwoAnswer({{5, 1}});
            // Assigned, not appended, so exactly one of the ten calls fails in each round.
            script.queryFailures = {{{type, call}, static_cast<std::int32_t>(0x80000001u)}};
            Apply();
            EXPECT_EQ(Update(GetParam()), qor::QOR_FAIL);
            // A failure does not cut the sequence short: the remaining types are still asked, and
            // the failure is reported when all are done.
            EXPECT_EQ(QueryCalls().size(), 10u);
            // A failed call of type 2 leaves it without answers.
            EXPECT_EQ(manager.IsCapabilitySupported(L"ColorVibranceEnable"), type != 1);
        }
    }
}

TEST_P(CapabilityProtocolTest, BytesNeededDoNotCarryOverToTheNextType) {
    script.answers[1] = TypeTwoAnswer({{5, 1}, {6, 1}});
    // Index 2 is type 3. Its size call fails right after type 2 reported 16 bytes, so a length
    // left standing would show up in its fill call, entry 5.
    script.queryFailures = {{{2, QueryCall::Size}, static_cast<std::int32_t>(0x80000001u)}};
    Apply();
    EXPECT_EQ(Update(GetParam()), qor::QOR_FAIL);
    const std::vector<DriverCall> calls = QueryCalls();
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(ReadAt<std::uint32_t>(calls[3].input, 28), 16u);  // type 2 filled
    EXPECT_EQ(ReadAt<std::uint32_t>(calls[5].input, 28), 0u);   // type 3 offers nothing
    EXPECT_EQ(ReadAt<std::uint32_t>(calls[5].input, 32), 0u);
}

TEST_P(CapabilityProtocolTest, InterlacedModesAreMappedForTheDriver) {
    // Indexed by the caller's mode: 0 and 2 both become 1, 1 becomes 0, 3 becomes 2, 4 stays 4 and
    // 5 becomes 8.
    const std::uint32_t driverModes[] = {1, 0, 1, 2, 4, 8};
    for (int mode = 0; mode < 6; ++mode) {
        // Clears the call record, so entry 0 below belongs to this round's update.
        Apply();
        ASSERT_EQ(Update(GetParam(), 720, 480, true, mode), qor::QOR_OK);
        const std::vector<DriverCall> calls = QueryCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(ReadAt<std::uint32_t>(calls[0].input, 0), driverModes[mode]) << mode;
    }
    // Progressive content keeps the last driver mode.
    Apply();
    // Mode 0 would map to 1 for interlaced content. With progressive content the argument is not
    // used and the 8 from mode 5 is sent again, with the interlaced flag at offset 12 set to 0.
    ASSERT_EQ(Update(GetParam(), 720, 480, false, 0), qor::QOR_OK);
    EXPECT_EQ(ReadAt<std::uint32_t>(QueryCalls().at(0).input, 0), 8u);
    EXPECT_EQ(ReadAt<std::uint32_t>(QueryCalls().at(0).input, 12), 0u);
}

TEST_P(CapabilityProtocolTest, AnUnknownInterlacedModeRunsNoQuery) {
    // The two values lie just outside the valid range 0 to 5, one on each side.
    for (int mode : {6, -1}) {
        Apply();
        EXPECT_EQ(Update(GetParam(), 720, 480, true, mode), qor::QOR_INVALID_ARGUMENT);
        EXPECT_TRUE(QueryCalls().empty());
    }
    // The same mode 6 is accepted for progressive content, because the mode is not looked at
    // there.
    EXPECT_EQ(Update(GetParam(), 720, 480, false, 6), qor::QOR_OK);
}

TEST_P(CapabilityProtocolTest, AFailedSetUpComesBeforeTheModeCheck) {
    // Both device lists are emptied so the test works for either interface. Mode 6 is invalid as
    // well, so getting QOR_NO_DEVICE shows which check runs first.
    script.dx9Devices = {};
    script.dx11Devices = {};
    Apply();
    EXPECT_EQ(Update(GetParam(), 720, 480, true, 6), qor::QOR_NO_DEVICE);
    EXPECT_TRUE(QueryCalls().empty());
}

TEST_P(CapabilityProtocolTest, TheDriverIsAskedAboutTheSizeGiven) {
    // The first update sets everything up at another size. The second must send its own size
    // instead of one remembered from set up.
    ASSERT_EQ(Update(GetParam(), 1920, 1080), qor::QOR_OK);
    Apply();
    ASSERT_EQ(Update(GetParam(), 640, 360), qor::QOR_OK);
    const std::vector<DriverCall> calls = QueryCalls();
    ASSERT_EQ(calls.size(), 10u);  // one round of queries per update
    EXPECT_EQ(ReadAt<std::uint32_t>(calls[0].input, 4), 640u);
    EXPECT_EQ(ReadAt<std::uint32_t>(calls[0].input, 8), 360u);
}

TEST_P(CapabilityProtocolTest, DestructionReleasesEveryDriverObject) {
    {
        // A local manager is used so that its destructor runs at the closing brace, before the
        // final counts. The fixture's own manager is not updated here and so adds nothing to them.
        ZTRCapabilityManagerImpl other;
        void* device = GetParam() >= 110 ? static_cast<void*>(&dx11Device) : static_cast<void*>(&dx9Device);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(other.Update(device, GetParam(), 720, 480, false, 0), qor::QOR_OK);
        // Three updates must hold no more than one set of objects: two for Direct3D 11, three for
        // Direct3D 9. Direct3D 9 also keeps one module reference.
        EXPECT_EQ(qor::standin::DriverLiveObjects(), GetParam() >= 110 ? 2 : 3);
        EXPECT_EQ(qor::standin::DriverModuleReferences(), GetParam() >= 110 ? 0 : 1);
    }
    EXPECT_EQ(qor::standin::DriverLiveObjects(), 0);
    EXPECT_EQ(qor::standin::DriverModuleReferences(), 0);
}

// These are the four versions that are accepted. The test below covers their neighbours 92, 100
// and 112, which are refused.
INSTANTIATE_TEST_SUITE_P(Interfaces, CapabilityProtocolTest, ::testing::Values(90, 91, 110, 111));

TEST_F(CapabilityManagerTest, OtherVersionsAskTheDriverNothing) {
    for (int version : {100, 0, 92, 112}) {
        EXPECT_EQ(Update(version), qor::QOR_NO_DEVICE) << version;
        EXPECT_TRUE(qor::standin::DriverCalls().empty()) << version;
    }
}

TEST_F(CapabilityManagerTest, Direct3D11ObjectsArePreferredAfterADirect3D9Update) {
    // The order matters: the Direct3D 11 objects from the first update are still held when the
    // second one asks for version 90.
    ASSERT_EQ(Update(110), qor::QOR_OK);
    Apply();
    ASSERT_EQ(Update(90), qor::QOR_OK);
    // The Direct3D 9 set up does run, but all ten queries go through the Direct3D 11 context and
    // no blit is made.
    EXPECT_EQ(CallsNamed("DXVA2CreateVideoService").size(), 1u);
    EXPECT_EQ(CallsNamed("ID3D11VideoContext::VideoProcessorSetOutputExtension").size(), 10u);
    EXPECT_TRUE(CallsNamed("IDirectXVideoProcessor::VideoProcessBlt").empty());
}

TEST_F(CapabilityManagerTest, Direct3D9SetUpAsksForAnNV12ProcessorAndQuerySurface) {
    script.processorGuids = {kProcessorGuidA, kProcessorGuidB};
    // The first processor can't render to NV12 and the second can, so both are asked for their
    // targets while capabilities are requested for the second alone.
    script.renderTargets = {{0, {qor::platform::FourCC('Y', 'U', 'Y', '2')}}, {1, {0x15, kNV12}}};
    // The pool reported by the capabilities must reach CreateSurface, where this 3 appears again
    // as the fifth value.
    script.inputPool = 3;
    Apply();
    ASSERT_EQ(Update(90, 1280, 720), qor::QOR_OK);

    const qor::platform::DXVA2VideoDesc content{1280, 720, 0x801503, kNV12};
    const auto guids = CallsNamed("IDirectXVideoProcessorService::GetVideoProcessorDeviceGuids");
    ASSERT_EQ(guids.size(), 1u);
    EXPECT_EQ(guids[0].record, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&content),
                                                         reinterpret_cast<const std::uint8_t*>(&content + 1)));
    EXPECT_EQ(CallsNamed("IDirectXVideoProcessorService::GetVideoProcessorRenderTargets").size(), 2u);
    const auto caps = CallsNamed("IDirectXVideoProcessorService::GetVideoProcessorCaps");
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].guid, kProcessorGuidB);
    EXPECT_EQ(caps[0].values, std::vector<std::uint64_t>{kNV12});

    const auto surface = CallsNamed("IDirectXVideoProcessorService::CreateSurface");
    ASSERT_EQ(surface.size(), 1u);
    ASSERT_EQ(surface[0].values.size(), 9u);
    EXPECT_EQ(std::vector<std::uint64_t>(surface[0].values.begin(), surface[0].values.begin() + 8),
              (std::vector<std::uint64_t>{1280, 720, 0, kNV12, 3, 0, qor::platform::kSurfaceVideoProcessorRenderTarget,
                                          0}));
    // The ninth recorded value identifies the created surface. It is kept to check that the blits
    // use this same surface.
    const std::uint64_t querySurface = surface[0].values[8];

    const auto processor = CallsNamed("IDirectXVideoProcessorService::CreateVideoProcessor");
    ASSERT_EQ(processor.size(), 1u);
    // The processor is created for the extension GUID, not for the one picked above, which served
    // to find a usable format and pool. The driver's constant and the manager's must agree, hence
    // two checks.
    EXPECT_EQ(processor[0].guid, qor::standin::kDriverExtensionGuid);
    EXPECT_EQ(processor[0].guid, qor::ZTRExtensionGuid);
    // The processor itself is described as 1 x 1. The content size travels in the query input
    // instead.
    const qor::platform::DXVA2VideoDesc minimal{1, 1, 0, kNV12};
    EXPECT_EQ(processor[0].record, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&minimal),
                                                             reinterpret_cast<const std::uint8_t*>(&minimal + 1)));
    EXPECT_EQ(processor[0].values[0], 0u);
    EXPECT_EQ(processor[0].values[1], 10u);

    const auto blits = CallsNamed("IDirectXVideoProcessor::VideoProcessBlt");
    ASSERT_EQ(blits.size(), 10u);
    for (const DriverCall& b : blits) {
        // The query surface is both the target and the single sample of the blit, so its value
        // appears twice.
        EXPECT_EQ(b.values, (std::vector<std::uint64_t>{processor[0].values[2], querySurface, 1, 0, querySurface, 0, 0}));
        ASSERT_EQ(b.record.size(), sizeof(qor::platform::DXVA2VideoProcessBltParams));
        qor::platform::DXVA2VideoProcessBltParams expected{};
        expected.BackgroundColor.Alpha = 0xFFFF;
        expected.Contrast = 1.0f;
        expected.Saturation = 1.0f;
        // These eight bytes hold a value that can't be known beforehand. They are copied from the
        // record so the rest of the structure can be compared as a whole, and then checked
        // separately for not being zero.
        std::memcpy(&expected.NoiseFilterLuma, b.record.data() + offsetof(qor::platform::DXVA2VideoProcessBltParams,
                                                                          NoiseFilterLuma),
                    8);
        EXPECT_EQ(0, std::memcmp(&expected, b.record.data(), sizeof expected));
        EXPECT_NE(ReadAt<std::uint64_t>(b.record, offsetof(qor::platform::DXVA2VideoProcessBltParams, NoiseFilterLuma)),
                  0u);
    }
}

TEST_F(CapabilityManagerTest, Direct3D11SetUpPicksAnAdaptiveModeWithTwoPastFrames) {
    constexpr std::uint32_t adaptive = qor::platform::kProcessorCapsDeinterlaceAdaptive;
    const struct {
        // In the first list, entry 0 is adaptive with one past frame and entry 1 has two without
        // being adaptive. Entry 2 is the first to have both, and its extra flag must not matter.
        // The second list has no such entry, and the adaptive one wins although the other has more
        // past frames.
        std::vector<qor::standin::DriverRateConversion> modes;
        std::uint64_t index;
    } cases[] = {
        {{{1, adaptive}, {2, 0x1}, {2, adaptive | 0x2}, {3, adaptive}}, 2},
        {{{4, 0x3}, {0, adaptive}}, 1},
        {{{2, adaptive}}, 0},
    };
    for (const auto& c : cases) {
        script.rateConversions = c.modes;
        Apply();
        ASSERT_EQ(Update(110, 1920, 1080), qor::QOR_OK);
        const auto created = CallsNamed("ID3D11VideoDevice::CreateVideoProcessor");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].values, std::vector<std::uint64_t>{c.index});
        const auto enumerator = CallsNamed("ID3D11VideoDevice::CreateVideoProcessorEnumerator");
        ASSERT_EQ(enumerator.size(), 1u);
        // Input and output are described alike, with the same size and a rate of 60/1. The
        // structure is compared byte for byte.
        const qor::platform::D3D11VideoProcessorContentDesc content{
            qor::platform::kFrameFormatInterlacedTopFieldFirst, {60, 1}, 1920, 1080, {60, 1}, 1920, 1080,
            qor::platform::kUsageOptimalQuality};
        EXPECT_EQ(0, std::memcmp(enumerator[0].record.data(), &content, sizeof content));
    }
}

struct SetUpFailure {
    const char* what;
    int version;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(qor::standin::DriverScript&);
    const wchar_t* hr;  // null: no message
};

class CapabilitySetUpFailureTest : public CapabilityManagerTest, public ::testing::WithParamInterface<SetUpFailure> {};

// The caller gets QOR_NO_DEVICE whatever went wrong, so the specific code is found only in the
// debugger text, which must be sent exactly once.
TEST_P(CapabilitySetUpFailureTest, FailsWithoutQueryingAndTellsTheDebugger) {
    GetParam().change(script);
    Apply();
    EXPECT_EQ(Update(GetParam().version), qor::QOR_NO_DEVICE);
    EXPECT_TRUE(QueryCalls().empty());
    if (GetParam().hr) {
        ASSERT_EQ(debugTexts.size(), 1u);
        EXPECT_TRUE(IsFailureText(debugTexts[0], GetParam().hr)) << debugTexts[0];
    } else {
        EXPECT_TRUE(debugTexts.empty());
    }
}

// Rows that fail a driver call script this code, and most expect to find it unchanged in the
// message as 8876086c.
constexpr std::int32_t kScriptedFailure = static_cast<std::int32_t>(0x8876086Cu);

// The first field also names the test, so it must be unique and use just letters, digits and
// underscores. Failures the manager detects itself expect a general code such as 80004005 or
// 80070057. A failed QueryInterface is reported as 80004002 and not with the scripted code.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapabilitySetUpFailureTest,
    ::testing::Values(
        SetUpFailure{"dxva2_missing", 90, [](auto& s) { s.dxva2Loadable = false; }, L"80004005"},
        SetUpFailure{"export_missing", 90, [](auto& s) { s.dxva2HasCreateVideoService = false; }, L"80004005"},
        SetUpFailure{"unknown_dx9_device", 90, [](auto& s) { s.dx9Devices.clear(); }, L"80070057"},
        SetUpFailure{"no_guids", 90, [](auto& s) { s.processorGuids.clear(); }, L"80004005"},
        SetUpFailure{"no_nv12_target", 90, [](auto& s) { s.renderTargets[0] = {0x15}; }, L"80004005"},
        SetUpFailure{"guid_list_fails", 90,
                     [](auto& s) {
                         s.callFailures["IDirectXVideoProcessorService::GetVideoProcessorDeviceGuids"] =
                             kScriptedFailure;
                     },
                     L"8876086c"},
        SetUpFailure{"surface_fails", 90,
                     [](auto& s) { s.callFailures["IDirectXVideoProcessorService::CreateSurface"] = kScriptedFailure; },
                     L"8876086c"},
        SetUpFailure{"dx9_processor_fails", 90,
                     [](auto& s) {
                         // This is the one case that expects no message. The same failure through
                         // Direct3D 11 does expect one.
                         s.callFailures["IDirectXVideoProcessorService::CreateVideoProcessor"] = kScriptedFailure;
                     },
                     nullptr},
        SetUpFailure{"unknown_dx11_device", 110, [](auto& s) { s.dx11Devices.clear(); }, L"80070057"},
        SetUpFailure{"no_video_device", 110,
                     [](auto& s) { s.callFailures["ID3D11Device::QueryInterface"] = kScriptedFailure; }, L"80004002"},
        SetUpFailure{"no_rate_conversion", 110, [](auto& s) { s.rateConversions.clear(); }, L"80004005"},
        SetUpFailure{"enumerator_fails", 110,
                     [](auto& s) {
                         s.callFailures["ID3D11VideoDevice::CreateVideoProcessorEnumerator"] = kScriptedFailure;
                     },
                     L"8876086c"},
        SetUpFailure{"dx11_processor_fails", 110,
                     [](auto& s) { s.callFailures["ID3D11VideoDevice::CreateVideoProcessor"] = kScriptedFailure; },
                     L"8876086c"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
