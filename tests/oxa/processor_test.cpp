// The processor over NV12 frames of host surfaces, with scripted filters.
#include <gtest/gtest.h>

#include "oxa/feature_base.h"
#include "oxa/feature_pipeline.h"
#include "oxa/features_factory.h"
#include "oxa/pipeline_impl.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "support/failed_condition.h"
#include "support/plane_bytes.h"
#include "support/processor_fixture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Takes the bytes by value, so the caller's vector stays as it was and can be compared again
// later. The subtraction is done in int and stays within 0 to 255, so the cast loses nothing: 0
// becomes 255 and 200 becomes 55.
std::vector<std::uint8_t> Inverted(std::vector<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(255 - b);
    return bytes;
}

// The parameter is the frame's width and height. Both must be even, because chroma is half the
// luma size in each direction.
class ProcessorFrames : public ProcessorTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Input and output are filled with different numbers, so a test that finds the input's bytes
    // in the output cannot pass merely because the two frames started out equal.
    void SetUp() override {
        ProcessorTest::SetUp();
        InitSurfaceFrame(&input, GetParam().first, GetParam().second);
        InitSurfaceFrame(&output, GetParam().first, GetParam().second);
        FillFrame(input, 1);
        FillFrame(output, 2);
    }
};

// When the last filter works in place, its destination should already be the caller's luma plane.
// The test proves this in two ways: by the address the filter saw, and by the counters, which must
// show no new surface, no AllocImage call and no CopyImage call. Chroma, which the filter does not
// touch, must still reach the output.
TEST_P(ProcessorFrames, AnInPlaceFilterBeforeTheOutputWritesIntoTheCallersPlanes) {
    FilterScript script;
    script.process = InvertLumaOnHost;
    OxaFeature* invert = NewScripted(script);
    // The planes are read before the frame runs, because a completed frame leaves the input
    // without planes, as the last check of this test shows.
    const auto inputY = ReadPlane(input.GetPlane(OxaPlaneId::PlaneY));
    const auto inputUV = ReadPlane(input.GetPlane(OxaPlaneId::PlaneUV));
    OxaImage* callerY = output.GetPlane(OxaPlaneId::PlaneY);

    // The counters are sampled after the fixture and the script have done their own allocations,
    // so any difference afterwards belongs to the frame itself.
    const int surfaces = context->surfaceAllocations;
    const auto allocations = Samples("AllocImage");
    const auto copies = Samples("CopyImage");
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(invert), OxaResult::Ok);
    ASSERT_EQ(processor->EndFrame(&output), OxaResult::Ok);

    // This compares addresses, not contents: a copy into the caller's plane after filtering would
    // give the right bytes but fail here.
    EXPECT_EQ(ScriptedOf(invert)->log.dstY, callerY);
    EXPECT_EQ(context->surfaceAllocations, surfaces);
    EXPECT_EQ(Samples("AllocImage"), allocations);
    EXPECT_EQ(Samples("CopyImage"), copies);
    EXPECT_EQ(ReadPlane(callerY), Inverted(inputY));
    EXPECT_EQ(ReadPlane(output.GetPlane(OxaPlaneId::PlaneUV)), inputUV);
    EXPECT_EQ(input.GetPlanesSet(), kNoPlanes);
}

// With an empty sequence there is no filter to write the output, so EndFrame has to move both
// planes itself.
TEST_P(ProcessorFrames, NothingEnqueuedCopiesTheInputIntoTheOutput) {
    const auto inputY = ReadPlane(input.GetPlane(OxaPlaneId::PlaneY));
    const auto inputUV = ReadPlane(input.GetPlane(OxaPlaneId::PlaneUV));
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EndFrame(&output), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(output.GetPlane(OxaPlaneId::PlaneY)), inputY);
    EXPECT_EQ(ReadPlane(output.GetPlane(OxaPlaneId::PlaneUV)), inputUV);
}

// The script declares chroma as attachable but sets no process function that attaches it. The
// missing plane can be noticed only after the filter has run, so enqueueing succeeds, the filter
// is counted once, and the error comes from EndFrame.
TEST_P(ProcessorFrames, AnAttachablePlaneThatIsNotAttachedFailsTheFrame) {
    FilterScript script;
    script.inPlace = kPlaneY;
    script.attachable = kPlaneUV;
    OxaFeature* filter = NewScripted(script);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::MetaMismatch);
    EXPECT_EQ(ScriptedOf(filter)->log.processed, 1);
}

// This is the counterpart of the test above: the same declaration, but the filter supplies the
// chroma image during processing. The bytes must end up in the caller's chroma plane.
TEST_P(ProcessorFrames, AnAttachedPlaneReachesTheOutput) {
    FilterScript script;
    script.inPlace = kPlaneY;
    script.attachable = kPlaneUV;
    OxaInterfacePtr<OxaImage> uv;
    // The image has the geometry of the NV12 chroma plane: two 8-bit channels at half width and
    // half height. For an 8x4 frame that is 4x2 samples, or 16 bytes.
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::RG, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, GetParam().first / 2, GetParam().second / 2, &uv),
              OxaResult::Ok);
    const auto bytes = PatternFor(uv, 9);
    WritePlane(uv, bytes);
    // The lambda holds uv by reference and runs when the queue is processed, so uv has to stay
    // alive until EndFrame has returned.
    script.process = [&](OxaFrame&, OxaFrame& dst) { return dst.AttachPlane(OxaPlaneId::PlaneUV, uv); };
    OxaFeature* filter = NewScripted(script);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok);
    ASSERT_EQ(processor->EndFrame(&output), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(output.GetPlane(OxaPlaneId::PlaneUV)), bytes);
}

// The filter answers an 8-wide input with a width of 10. The processor does not adapt the frame to
// such an answer but refuses the append.
TEST_P(ProcessorFrames, AFilterThatRewritesTheWidthCannotBeAppended) {
    FilterScript script;
    script.acceptedWidth = GetParam().first + 2;
    OxaFeature* filter = NewScripted(script);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    EXPECT_EQ(processor->EnqueueFeature(filter), OxaResult::Fail);
    // The failure ended the frame.
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::WrongState);
    // A new frame can begin straight away with the same input, without an EndFrame that succeeded
    // in between.
    EXPECT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
}

// The filter's own result code comes back from EndFrame unchanged, while EnqueueFeature has
// already returned Ok. The second half reuses the same processor, feature and output to show that
// the failure leaves no state behind that blocks a later frame.
TEST_P(ProcessorFrames, AFailingFilterIsReportedByEndFrameAndTheNextFrameRuns) {
    FilterScript failing;
    failing.process = [](OxaFrame&, OxaFrame&) { return OxaResult::InvalidValue; };
    OxaFeature* filter = NewScripted(failing);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::InvalidValue);

    // A separate frame with another fill is used, so the final comparison cannot be met by data
    // from the failed frame.
    OxaFrameImpl nextInput;
    InitSurfaceFrame(&nextInput, GetParam().first, GetParam().second);
    FillFrame(nextInput, 5);
    const auto nextY = ReadPlane(nextInput.GetPlane(OxaPlaneId::PlaneY));
    // The script belongs to the feature and is read when it runs, so replacing the function
    // changes what the same object does in the next frame.
    ScriptedOf(filter)->script.process = InvertLumaOnHost;
    ASSERT_EQ(processor->BeginFrame(&nextInput, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok);
    ASSERT_EQ(processor->EndFrame(&output), OxaResult::Ok);
    EXPECT_EQ(ReadPlane(output.GetPlane(OxaPlaneId::PlaneY)), Inverted(nextY));
}

// The first filter inverts at full size and the second reduces to half size, so the caller's frame
// fits only the second filter's result. With an 8x4 input the caller supplies 4x2 planes, which
// cannot hold the first filter's 8x4 luma. That result needs other storage, and picking the
// caller's planes for it would spoil the comparison.
TEST_P(ProcessorFrames, TheStorageSearchStopsAtAFilterThatChangesTheMeta) {
    const int width = GetParam().first, height = GetParam().second;
    FilterScript keep;
    keep.process = InvertLumaOnHost;
    FilterScript shrink;
    // The filter reads only luma but produces both planes. It cannot work in place, because its
    // source and destination differ in size.
    shrink.inputPlanes = kPlaneY;
    shrink.outputWidth = width / 2;
    shrink.outputHeight = height / 2;
    shrink.inPlace = kNoPlanes;
    shrink.process = [](OxaFrame& src, OxaFrame& dst) {
        // The top-left quarter of the luma, and grey chroma.
        src.GetPlane(OxaPlaneId::PlaneY)->CopyRegion(0, 0, dst.GetWidth(), dst.GetHeight(),
                                                     dst.GetPlane(OxaPlaneId::PlaneY), 0, 0);
        OxaImage* uv = dst.GetPlane(OxaPlaneId::PlaneUV);
        // Each chroma sample has two bytes, hence the factor of 2. A 4x2 destination has a 2x1
        // chroma plane, so 4 bytes of 128 are written.
        WritePlane(uv, std::vector<std::uint8_t>(static_cast<std::size_t>(uv->GetWidth() * uv->GetHeight() * 2), 128));
        return OxaResult::Ok;
    };
    OxaFrameImpl small;
    InitSurfaceFrame(&small, width / 2, height / 2);
    const auto inputY = ReadPlane(input.GetPlane(OxaPlaneId::PlaneY));

    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(NewScripted(keep)), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(NewScripted(shrink)), OxaResult::Ok);
    ASSERT_EQ(processor->EndFrame(&small), OxaResult::Ok);

    const auto inverted = Inverted(inputY);
    const auto smallY = ReadPlane(small.GetPlane(OxaPlaneId::PlaneY));
    // The two buffers have different row lengths: width / 2 for the small one and width for the
    // source. For an 8x4 input, x = 1 and y = 1 compares index 5 with index 9. ASSERT_EQ ends the
    // test at the first mismatch instead of reporting each pixel.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            ASSERT_EQ(smallY[y * (width / 2) + x], inverted[y * width + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Nv12, ProcessorFrames, ::testing::Values(std::make_pair(8, 4), std::make_pair(64, 64)),
                         [](const auto& info) {
                             // The sizes become name suffixes such as 8x4. GoogleTest accepts only
                             // letters, digits and underscores there, so no other separator would
                             // do.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The frames are left unfilled because these tests look at result codes and call order, not at
// pixels.
class ProcessorStates : public ProcessorTest {
protected:
    void SetUp() override {
        ProcessorTest::SetUp();
        InitSurfaceFrame(&input, 8, 4);
        InitSurfaceFrame(&output, 8, 4);
    }
};

// The refused second BeginFrame must leave the open frame alone, which is why the EndFrame after
// it still returns Ok. That EndFrame goes back to idle, so the next one is refused again.
TEST_F(ProcessorStates, BeginTwiceAndEndWhileIdleAreWrongState) {
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::WrongState);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    EXPECT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::WrongState);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::WrongState);
}

TEST_F(ProcessorStates, TheThirtySecondAppendIsRefusedAndTheNextFrameRuns) {
    FilterScript script;
    OxaFeature* filter = NewScripted(script);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    // The counter starts at 1 so that i is the number of the append: 1 to 31 succeed. The same
    // feature object may appear in the sequence many times.
    for (int i = 1; i < 32; ++i) ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok) << i;
    {
        // The capture lives in its own block so that it covers just the refused append and not the
        // frames before and after it.
        TraceCapture traces;
        EXPECT_EQ(processor->EnqueueFeature(filter), OxaResult::OutOfMemory);
        ExpectOnlyFailedCondition(traces, L"impl/components/VideoProcessor/oxa/sources/src/oxaprocessorimpl",
                                  L"m_sequenceLength < MaxConnectors");
    }
    // No EndFrame comes first: the refused append has already ended the frame, otherwise this call
    // would return WrongState.
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(filter), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
}

// An empty sequence copies and does not scale, so a 16x8 output cannot take an 8x4 frame. The
// refusal comes from EndFrame and still returns the processor to idle, as the following BeginFrame
// shows.
TEST_F(ProcessorStates, AnOutputOfAnotherSizeIsRefused) {
    OxaFrameImpl larger;
    InitSurfaceFrame(&larger, 16, 8);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    EXPECT_EQ(processor->EndFrame(&larger), OxaResult::Fail);
    EXPECT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
}

// A feature that is neither a filter nor a pipeline.
class BareFeature : public OxaFeatureBase<BareFeature> {
public:
    // The function-local static is built once, so each call returns a reference to the same
    // object.
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x7E57, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
        return id;
    }
    BareFeature() : OxaFeatureBase(new OxaPropertyStorageExImpl) {}
    OxaResult Reset() override { return OxaResult::Ok; }
};

// No frame is open here, yet both enqueues report Fail and not WrongState. A failed CreateFeature
// must also leave the caller's pointer null.
TEST_F(ProcessorStates, FeaturesThatAreNeitherFilterNorPipelineOrUnknownNamesFail) {
    OxaInterfacePtr<OxaFeature> bare(new BareFeature);
    EXPECT_EQ(processor->EnqueueFeature(bare), OxaResult::Fail);
    EXPECT_EQ(processor->EnqueueFeature(nullptr), OxaResult::Fail);
    OxaInterfacePtr<OxaFeature> unknown;
    EXPECT_EQ(processor->CreateFeature("NoSuchFeature", &unknown), OxaResult::Fail);
    EXPECT_TRUE(unknown.IsNull());
}

// Enqueues its first sub-feature and an optional one (whose failure it
// ignores), flushes, records the produced meta, then enqueues its second.
class FlushingPipeline : public OxaPipelineImpl {
public:
    explicit FlushingPipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {}
    // Creation stops at the first failure and passes its code on; the slots after it then stay
    // null.
    OxaResult Init() override {
        for (OxaFeature** slot : {&m_first, &m_optional, &m_second}) {
            const OxaResult created = GetProcessor()->CreateFeature("TestScripted", slot);
            if (created != OxaResult::Ok) return created;
        }
        FilterScript reader;
        // The optional filter declares no output and no in-place planes, so its run shows in its
        // log and not in the frame.
        reader.outputPlanes = reader.inPlace = kNoPlanes;
        ScriptedOf(m_optional)->script = reader;
        return OxaResult::Ok;
    }
    OxaResult Reset() override { return OxaResult::Ok; }
    // Drops the three references taken in Init.
    OxaResult Terminate() override {
        m_first.Release();
        m_optional.Release();
        m_second.Release();
        return OxaResult::Ok;
    }
    // Runs while the test is still inside EnqueueFeature for the pipeline. The optional filter is
    // enqueued whatever the first one returned, and its result is kept apart so that it cannot
    // stop the flush.
    OxaResult Execute() override {
        OxaResult result = GetProcessor()->EnqueueFeature(m_first);
        optionalResult = GetProcessor()->EnqueueFeature(m_optional);
        if (result == OxaResult::Ok) result = GetProcessor()->FlushQueue(&flushedContext);
        const OxaFrameMeta* meta = nullptr;
        if (result == OxaResult::Ok) result = GetProcessor()->GetLastInputMeta(&meta);
        if (result != OxaResult::Ok) return result;
        // The meta is copied before the next enqueue, because the pointer refers to data held by
        // the processor that may change as the sequence grows.
        metaAfterFlush = *meta;
        return GetProcessor()->EnqueueFeature(m_second);
    }

    // These are public so that the tests can script the sub-features after creation and read their
    // logs.
    OxaInterfacePtr<OxaFeature> m_first, m_optional, m_second;
    OxaResult optionalResult = OxaResult::Ok;
    OxaFrameMeta metaAfterFlush = {};
    // A borrowed pointer, used only to compare addresses.
    OxaPropertyStorage* flushedContext = nullptr;
};

class FlushingPipelineTest : public ProcessorStates {
protected:
    void SetUp() override {
        ProcessorStates::SetUp();
        // The name has to be registered before CreateFeature can find it. The factory is a shared
        // instance, so the registration is repeated for each test of this fixture.
        OxaFeaturesFactory::Instance().RegisterPipeline("TestFlushing", &OxaPipelineFactoryOf<FlushingPipeline>);
        ASSERT_EQ(processor->CreateFeature("TestFlushing", &feature), OxaResult::Ok);
        pipeline = dynamic_cast<FlushingPipeline*>(QueryFeaturePipelineInterface(feature)->GetPipeline());
        ASSERT_NE(pipeline, nullptr);
    }
    void TearDown() override {
        // The feature is released before the base fixture is torn down, so that it does not
        // outlive what that fixture holds. The raw pipeline pointer must not be used after this.
        feature.Release();
        ProcessorStates::TearDown();
    }
    OxaInterfacePtr<OxaFeature> feature;
    FlushingPipeline* pipeline = nullptr;
};

// The first filter grows the frame from 8x4 to 16x8 and the flush runs it. The second filter must
// then be appended against 16x8 and not against the size given to BeginFrame; its in-place result
// fits the larger output only in that case.
TEST_F(FlushingPipelineTest, TheSequenceAfterAFlushStartsFromTheProducedMeta) {
    FilterScript grow;
    grow.outputWidth = 16;
    grow.outputHeight = 8;
    grow.inPlace = kNoPlanes;
    ScriptedOf(pipeline->m_first)->script = grow;
    ScriptedOf(pipeline->m_second)->script.process = InvertLumaOnHost;

    OxaFrameImpl larger;
    InitSurfaceFrame(&larger, 16, 8);
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(feature), OxaResult::Ok);
    // The recorded values are readable before EndFrame, because Execute and its flush have
    // finished by the time EnqueueFeature returns.
    EXPECT_EQ(pipeline->metaAfterFlush.format, OxaFrameFormat::NV12);
    EXPECT_EQ(pipeline->metaAfterFlush.width, 16);
    EXPECT_EQ(pipeline->metaAfterFlush.height, 8);
    EXPECT_EQ(pipeline->metaAfterFlush.planes, kNv12Planes);
    EXPECT_EQ(pipeline->flushedContext, &frameContext);
    EXPECT_EQ(processor->EndFrame(&larger), OxaResult::Ok);
    EXPECT_EQ(ScriptedOf(pipeline->m_second)->log.processed, 1);
    EXPECT_EQ(ScriptedOf(pipeline->m_optional)->log.processed, 1);
}

// The optional filter answers the 8-wide frame with a width of 6 and is refused. Unlike a refusal
// at the top level, which ends the frame, this one lets the pipeline flush, append its second
// filter and finish.
TEST_F(FlushingPipelineTest, ARefusedAppendInsideAPipelineLeavesTheSequenceIntact) {
    ScriptedOf(pipeline->m_first)->script.process = InvertLumaOnHost;
    ScriptedOf(pipeline->m_optional)->script.acceptedWidth = 6;
    ASSERT_EQ(processor->BeginFrame(&input, &frameContext), OxaResult::Ok);
    ASSERT_EQ(processor->EnqueueFeature(feature), OxaResult::Ok);
    EXPECT_EQ(pipeline->optionalResult, OxaResult::Fail);
    EXPECT_EQ(pipeline->metaAfterFlush.width, 8);
    EXPECT_EQ(processor->EndFrame(&output), OxaResult::Ok);
    // The refused filter must not be left in the sequence, so it has not run at all.
    EXPECT_EQ(ScriptedOf(pipeline->m_optional)->log.processed, 0);
}

}  // namespace
