// The frame-rate-conversion pipeline's per-output decisions, read back from
// the sub-features it enqueues (the motion estimators are stand-ins).
#include "features/framerateconversion/frc_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "oxa/features_factory.h"
#include "oxa/host_buffer.h"
#include "oxa/processor_impl.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/fake_device_fixture.h"
#include "support/scripted_filter.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Declares what the pipeline sets on a motion estimator.
class MotionEstimationStandIn : public ScriptedFilter {
public:
    using ScriptedFilter::ScriptedFilter;
    OxaResult DeclareProperties() override {
        for (const wchar_t* name : {L"MotionEstimationDirection", L"PyramidScaleLevels", L"FilterExecutionFlag"}) {
            const OxaPropertyInfo info{name,
                                       name,
                                       OxaVariantType::Int32,
                                       OxaVariant(oxa_int32{-1}),
                                       OxaVariant(oxa_int32{-1}),
                                       OxaVariant(oxa_int32{5}),
                                       1,
                                       nullptr};
            AddPropertyInfo(&info);
        }
        return OxaResult::Ok;
    }
};

// Records what is enqueued instead of running it; flushing yields the test's context.
class RecordingProcessor : public OxaProcessorImpl {
public:
    using OxaProcessorImpl::OxaProcessorImpl;
    // Keeps the plain pointer, in the order of enqueuing. SetUp tells the sub-features apart by
    // that order, and the pointers are good only while the pipeline lives.
    OxaResult EnqueueFeature(OxaFeature* feature) override {
        enqueued.push_back(feature);
        return OxaResult::Ok;
    }
    // Hands out whatever storage was set last. That storage is a local of the caller, so it must
    // be set again before each Execute.
    OxaResult FlushQueue(OxaPropertyStorage** out) override {
        *out = context;
        return OxaResult::Ok;
    }
    std::vector<OxaFeature*> enqueued;
    OxaPropertyStorage* context = nullptr;
};

// What one output set on the sub-features.
struct Decision {
    // Starts zeroed in Run. The coefficient and the first flags come from the compensator,
    // queueReference from the queue, and the four execution flags from the detectors.
    std::size_t enqueued;
    bool interpolate, reference, fallback, preReference, queueReference;
    float coefficient;
    oxa_int32 sceneFlag, pyramidFlag, forwardFlag, backwardFlag;
};

class FrcPipelineTest : public FakeDeviceTest {
protected:
    void SetUp() override {
        FakeDeviceTest::SetUp();
        OxaFeaturesFactory::Instance().RegisterFilter("MotionEstimationVI",
                                                      &OxaFilterFactoryOf<MotionEstimationStandIn>);
        processor = std::make_unique<RecordingProcessor>(device.get());
        // The parameters hold plain pointers to the processor and the storage, so both must
        // outlive the pipeline.
        params = {processor.get(), &storage, "FrcPipeline"};
        pipeline = std::make_unique<FrcViPipeline>(&params);
        ASSERT_EQ(pipeline->Init(), OxaResult::Ok);
        // A first run without conversion names the queue and the compensator,
        // a run with it the other four.
        Run({2, 1}, 1);
        // In a run without conversion the queue is enqueued first and the compensator second.
        queue = processor->enqueued.at(0);
        compensator = processor->enqueued.at(1);
        Run({2}, 1);
        // A converted run enqueues six features, and the first four are the detectors in the order
        // that Run's flag table expects.
        detectors.assign(processor->enqueued.begin(), processor->enqueued.begin() + 4);
        // The two runs above moved the pipeline's state on; the tests must start from none.
        pipeline->Reset();
    }
    // The pipeline goes first because it refers to the processor, and the processor goes before
    // the base class takes the device down.
    void TearDown() override {
        pipeline->Terminate();
        pipeline.reset();
        processor.reset();
        FakeDeviceTest::TearDown();
    }
    // Plays one output: packs the groups and the position, counted from 1, into a pattern record,
    // executes the pipeline on it and reads back what was set on the sub-features.
    Decision Run(const std::vector<oxa_uint32>& groups, oxa_uint32 position) {
        frcFramePatternInfo info{};
        // The record was zeroed, so the entries after the last group stay 0.
        std::copy(groups.begin(), groups.end(), info.entries);
        info.entries[kFrcPositionEntry] = position;
        OxaPropertyStorageImpl context;
        OxaInterfacePtr<OxaHostBuffer> buffer;
        EXPECT_EQ(OxaHostBuffer::Create(sizeof(info), &buffer), OxaResult::Ok);
        std::memcpy(buffer->GetData(), &info, sizeof(info));
        context.SetProperty(kFrcFramePatternInfoKey, static_cast<OxaInterface*>(buffer.Get()));
        processor->context = &context;
        processor->enqueued.clear();
        EXPECT_EQ(pipeline->Execute(), OxaResult::Ok);
        Decision d{};
        d.enqueued = processor->enqueued.size();
        // During the first run of SetUp the sub-features are not known yet, so only the recording
        // matters.
        if (!compensator) return d;
        compensator->GetProperty(L"MakeInterpolation", &d.interpolate);
        compensator->GetProperty(L"MakeReferenceProc", &d.reference);
        compensator->GetProperty(L"MakeFallbackProcessing", &d.fallback);
        compensator->GetProperty(L"PreReferenceCompensation", &d.preReference);
        compensator->GetProperty(L"InterpolationCoeficient", &d.coefficient);
        queue->GetProperty(L"ReferenceFrame", &d.queueReference);
        oxa_int32* flags[] = {&d.sceneFlag, &d.pyramidFlag, &d.forwardFlag, &d.backwardFlag};
        // The table runs parallel to the detectors. While that list is still empty the loop does
        // nothing and the flags stay 0.
        for (std::size_t i = 0; i < detectors.size(); ++i) detectors[i]->GetProperty(L"FilterExecutionFlag", flags[i]);
        return d;
    }

    std::unique_ptr<RecordingProcessor> processor;
    OxaPropertyStorageExImpl storage;
    OxaPipelineParams params{};
    std::unique_ptr<FrcViPipeline> pipeline;
    OxaFeature* queue = nullptr;
    OxaFeature* compensator = nullptr;
    std::vector<OxaFeature*> detectors;  // scene change, pyramid, forward and backward estimation
};

TEST_F(FrcPipelineTest, TheThreeTwoCycleDelaysItsCoefficientsFromTheSecondReference) {
    const struct {
        oxa_uint32 position;
        bool reference;
        float coefficient;
        bool preReference, fallback;
    } rows[] = {{1, true, 0.0f, false, false}, {2, false, 0.4f, false, true}, {3, false, 0.8f, false, false},
                {4, true, 0.8f, true, false},  {5, false, 0.2f, false, true}, {1, true, 0.6f, true, false},
                {2, false, 0.0f, false, true}};
    // Five outputs cover two inputs, a step of 0.4, so the positions' own coefficients are 0, 0.4,
    // 0.8, 0.2 and 0.6. From position 4 on, each output gets the one before it: 0.8, 0.2, then 0.6
    // and 0 in the next cycle. A reference output with such a carried coefficient still belongs to
    // the earlier pair, hence preReference.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.position);
        const Decision d = Run({3, 2}, r.position);
        EXPECT_EQ(d.enqueued, 6u);
        EXPECT_TRUE(d.interpolate);
        EXPECT_EQ(d.reference, r.reference);
        EXPECT_EQ(d.queueReference, r.reference);
        EXPECT_NEAR(d.coefficient, r.coefficient, 1e-6);
        EXPECT_EQ(d.preReference, r.preReference);
        EXPECT_EQ(d.fallback, r.fallback);
        // A flag is 0 on the outputs where its detector is due and 1 elsewhere. Backward
        // estimation is due one output after the others, together with the fallback step.
        const oxa_int32 onReference = r.reference ? 0 : 1, afterReference = r.fallback ? 0 : 1;
        EXPECT_EQ(d.sceneFlag, onReference);
        EXPECT_EQ(d.pyramidFlag, onReference);
        EXPECT_EQ(d.forwardFlag, onReference);
        EXPECT_EQ(d.backwardFlag, afterReference);
    }
}

TEST_F(FrcPipelineTest, DoublingNeverDelays) {
    // Both groups start at coefficient 0, so nothing is carried over; the second cycle shows that
    // the first left no delay behind.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(Run({2}, 1).coefficient, 0.0f);
        const Decision second = Run({2}, 2);
        EXPECT_EQ(second.coefficient, 0.5f);
        EXPECT_FALSE(second.preReference);
    }
}

TEST_F(FrcPipelineTest, TwelveOverFiveStartsItsGroupsAtTheirPositions) {
    std::vector<oxa_uint32> starts;
    // The groups add up to 12 outputs for 5 inputs. Each start is the previous one plus its
    // group's size: 1, 1 + 3 = 4, 4 + 2 = 6, 6 + 3 = 9 and 9 + 2 = 11.
    for (oxa_uint32 position = 1; position <= 12; ++position) {
        const Decision d = Run({3, 2, 3, 2, 2}, position);
        if (d.reference) starts.push_back(position);
        if (position == 4) {
            // Its own coefficient (0.25) starts the delay: position 3's is passed on.
            EXPECT_NEAR(d.coefficient, 10.0f / 12.0f, 1e-6);
            EXPECT_TRUE(d.preReference);
        }
        if (position == 5) {
            // Position 4's own value, 3 * 5 / 12 = 1.25 less the whole input, arrives one output
            // late.
            EXPECT_NEAR(d.coefficient, 0.25f, 1e-6);
        }
    }
    EXPECT_EQ(starts, (std::vector<oxa_uint32>{1, 4, 6, 9, 11}));
}

// No conversion: only the queue and the compensator run, and the state is
// left as the last converted output left it.
TEST_F(FrcPipelineTest, WithoutConversionOnlyQueueAndCompensatorRun) {
    Run({3, 2}, 1);
    const struct {
        std::vector<oxa_uint32> groups;
        oxa_uint32 position;
    } none[] = {{{}, 1}, {{2, 1}, 1}, {{3, 2}, 6}, {{4, 3, 1}, 2}};
    // The cases are an empty list, two lists with a group of 1 in them, and position 6 of a
    // pattern that has only 3 + 2 = 5 outputs.
    for (const auto& c : none) {
        const Decision d = Run(c.groups, c.position);
        EXPECT_EQ(d.enqueued, 2u);
        EXPECT_FALSE(d.interpolate);
        EXPECT_TRUE(d.queueReference);
    }
    // Position 2 is still taken as the output after the reference at position 1, so the four runs
    // between did not disturb the state.
    EXPECT_TRUE(Run({3, 2}, 2).fallback);
}

TEST_F(FrcPipelineTest, UnevenGroupsUseThePlaceWithinTheGroup) {
    // The second of four outputs gives 1 / 4; counted over the whole cycle of six it would be 2 /
    // 6.
    EXPECT_NEAR(Run({4, 2}, 2).coefficient, 0.25f, 1e-6);
    // Position 5 opens the group of 2, so its place is 0 and no delay begins.
    const Decision fifth = Run({4, 2}, 5);
    EXPECT_TRUE(fifth.reference);
    EXPECT_EQ(fifth.coefficient, 0.0f);
    EXPECT_FALSE(fifth.preReference);
}

// A missing record, one of another kind or one too short to hold the pattern.
TEST_F(FrcPipelineTest, ABadRecordFailsBeforeAnythingIsEnqueued) {
    OxaInterfacePtr<OxaHostBuffer> shortRecord;
    ASSERT_EQ(OxaHostBuffer::Create(16, &shortRecord), OxaResult::Ok);
    // The first storage stays empty, the second holds a number in place of a buffer, and the third
    // a buffer of 16 bytes.
    OxaPropertyStorageImpl contexts[3];
    contexts[1].SetProperty(kFrcFramePatternInfoKey, oxa_int32{3});
    contexts[2].SetProperty(kFrcFramePatternInfoKey, static_cast<OxaInterface*>(shortRecord.Get()));
    for (OxaPropertyStorageImpl& context : contexts) {
        processor->context = &context;
        processor->enqueued.clear();
        EXPECT_EQ(pipeline->Execute(), OxaResult::Fail);
        // The record is checked before the first sub-feature is queued, so a failed output leaves
        // no half-filled queue.
        EXPECT_TRUE(processor->enqueued.empty());
    }
}

}  // namespace
