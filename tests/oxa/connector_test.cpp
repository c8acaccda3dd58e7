// The connector kinds' slots on their own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "oxa/connector_filter.h"
#include "oxa/connector_gap.h"
#include "oxa/connector_input.h"
#include "oxa/connector_output.h"
#include "oxa/property_storage_ex_impl.h"
#include "oxa/property_storage_impl.h"
#include "support/counting_image.h"
#include "support/failed_condition.h"
#include "support/scripted_filter.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Source names that the trace records of a failed condition are expected to carry, one for each
// connector kind whose traces are checked here.
const std::wstring kGapFile = L"impl/components/VideoProcessor/oxa/sources/src/oxaconnectorgap";
const std::wstring kFilterFile = L"impl/components/VideoProcessor/oxa/sources/src/oxaconnectorfilter";

// Describes a progressive NV12 frame. Both planes are set unless the caller names fewer.
OxaFrameMeta Nv12(int width, int height, OxaPlanesSet planes = kNv12Planes) {
    return {OxaFrameFormat::NV12, OxaFrameType::Progressive, width, height, planes};
}

// Every slot of a connector that lacks its frame or filter.
TEST(Connectors, WithoutTheirFrameOrFilterEverySlotIsWrongState) {
    // The input is given no frame, and the output and filter connectors are built on null. The
    // arguments further down are all valid, so WrongState can stem only from what the connector
    // itself lacks.
    OxaConnectorInput input;
    OxaConnectorOutput output(nullptr);
    OxaConnectorFilter filter(nullptr, nullptr);
    OxaConnectorGap next;
    OxaConnector* following[] = {&next, nullptr};
    OxaPropertyStorageImpl context;
    OxaFrameImpl frame;
    OxaFrameOutputMeta outMeta = {};
    const OxaFrameMeta meta = Nv12(8, 4);
    OxaPlanesSet planes = kNv12Planes;
    for (OxaConnector* c : std::initializer_list<OxaConnector*>{&input, &output, &filter}) {
        EXPECT_EQ(c->Connect(&next), OxaResult::WrongState);
        EXPECT_EQ(c->Process(following, &context, &frame), OxaResult::WrongState);
        EXPECT_EQ(c->NegotiatePrecedingOutput(&outMeta), OxaResult::WrongState);
        EXPECT_EQ(c->SetSpecificInput(&meta), OxaResult::WrongState);
        EXPECT_EQ(c->ProvidePlanes(&frame, &planes), OxaResult::WrongState);
    }
}

// With a frame set, Connect passes the frame's meta to the next connector. SetSpecificInput still
// gives WrongState, because nothing may come before an input, and Process refuses a working frame
// that already has a plane.
TEST(Connectors, TheInputIsNeverPrecededAndNeedsAnEmptyWorkingFrame) {
    OxaFrameImpl inputFrame(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    OxaConnectorInput input;
    input.SetFrame(&inputFrame);
    OxaConnectorGap gap;
    ASSERT_EQ(input.Connect(&gap), OxaResult::Ok);
    EXPECT_EQ(gap.GetMeta().width, 8);
    // The meta lists the planes attached to the frame, not those that its format could have.
    // Nothing is attached here, so the set is empty.
    EXPECT_EQ(gap.GetMeta().planes, kNoPlanes);
    EXPECT_EQ(input.Connect(nullptr), OxaResult::InvalidPointer);
    const OxaFrameMeta meta = Nv12(8, 4);
    EXPECT_EQ(input.SetSpecificInput(&meta), OxaResult::WrongState);

    // The log stands before the working frame so that it is destroyed after it. The image still
    // writes to the log when the frame lets go of it.
    RefLog log;
    CountingImage* y = CountingImage::Create(&log, OxaChannelOrder::R, 8, 4);
    OxaFrameImpl working(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    working.AttachPlaneInternal(OxaPlaneId::PlaneY, y);
    // The frame took its own reference when the plane was attached, so the image lives on after
    // this release.
    y->Release();
    OxaConnector* following[] = {nullptr};
    OxaPropertyStorageImpl context;
    EXPECT_EQ(input.Process(following, &context, &working), OxaResult::MetaMismatch);
    EXPECT_EQ(input.Process(following, nullptr, &working), OxaResult::InvalidPointer);
}

// An output connector over an NV12 frame that holds only its Y plane. The members are destroyed in
// reverse order, so the connector goes before the frame it points to, and the log outlives the
// image.
class OutputConnector : public ::testing::Test {
protected:
    void SetUp() override {
        y = CountingImage::Create(&log, OxaChannelOrder::R, 8, 4);
        frame.AttachPlaneInternal(OxaPlaneId::PlaneY, y);
        // From here the frame alone keeps the image alive, and y stays usable as a plain pointer
        // while the frame exists.
        y->Release();
    }
    RefLog log;
    CountingImage* y = nullptr;
    OxaFrameImpl frame{OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4};
    OxaConnectorOutput output{&frame};
};

// Negotiation overwrites the size, format and planes with those of the output frame and clears
// inPlace, but leaves attachable as the caller set it.
TEST_F(OutputConnector, ImposesTheOutputFramesMetaWithNothingInPlace) {
    OxaFrameOutputMeta meta = {};
    meta.inPlace = kNv12Planes;
    meta.attachable = kPlaneUV;
    ASSERT_EQ(output.NegotiatePrecedingOutput(&meta), OxaResult::Ok);
    // The same-meta check does not look at planes: it holds here although one side has Y only and
    // the other both Y and UV.
    EXPECT_TRUE(OxaSameFrameMeta(meta, Nv12(8, 4)));
    EXPECT_EQ(meta.planes, kPlaneY);
    EXPECT_EQ(meta.inPlace, kNoPlanes);
    EXPECT_EQ(meta.attachable, kPlaneUV);
    EXPECT_EQ(output.NegotiatePrecedingOutput(nullptr), OxaResult::InvalidPointer);
}

// The offered planes may exceed those of the frame but must include them. Y with UV covers the Y
// held here, and UV alone does not. A width of 16 against 8 fails even though the planes would do.
TEST_F(OutputConnector, AcceptsOnlyItsMetaCoveringItsPlanes) {
    const OxaFrameMeta covering = Nv12(8, 4), narrow = Nv12(8, 4, kPlaneUV), wider = Nv12(16, 4);
    EXPECT_EQ(output.SetSpecificInput(&covering), OxaResult::Ok);
    EXPECT_EQ(output.SetSpecificInput(&narrow), OxaResult::Fail);
    EXPECT_EQ(output.SetSpecificInput(&wider), OxaResult::Fail);
    EXPECT_EQ(output.SetSpecificInput(nullptr), OxaResult::InvalidPointer);
}

// Asking for both planes fails, since UV is not held. A plane that is handed over is removed from
// the wanted set, so an empty set means that nothing is left to find.
TEST_F(OutputConnector, ProvidesOnlyPlanesItHolds) {
    OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    OxaPlanesSet wanted = kNv12Planes;
    EXPECT_EQ(output.ProvidePlanes(&out, &wanted), OxaResult::MetaMismatch);
    wanted = kPlaneY;
    ASSERT_EQ(output.ProvidePlanes(&out, &wanted), OxaResult::Ok);
    EXPECT_EQ(wanted, kNoPlanes);
    EXPECT_EQ(out.GetPlane(OxaPlaneId::PlaneY), y);
}

// A gap stores the meta it is given and passes it on in Connect. Both null arguments are traced,
// but they end differently: SetSpecificInput fails, while NegotiatePrecedingOutput still returns
// Ok.
TEST(GapConnector, KeepsTheMetaAndTracesNullArguments) {
    OxaConnectorGap gap;
    {
        // Each capture has its own scope, because the check after it allows just one failed
        // condition.
        TraceCapture traces;
        EXPECT_EQ(gap.SetSpecificInput(nullptr), OxaResult::InvalidPointer);
        ExpectOnlyFailedCondition(traces, kGapFile, L"pSpecificInput != NULL");
    }
    {
        TraceCapture traces;
        EXPECT_EQ(gap.NegotiatePrecedingOutput(nullptr), OxaResult::Ok);
        ExpectOnlyFailedCondition(traces, kGapFile, L"pPrecedingOutput != NULL");
    }
    const OxaFrameMeta meta = Nv12(8, 4);
    ASSERT_EQ(gap.SetSpecificInput(&meta), OxaResult::Ok);
    OxaConnectorGap next;
    ASSERT_EQ(gap.Connect(&next), OxaResult::Ok);
    EXPECT_EQ(next.GetMeta().width, 8);
    EXPECT_EQ(gap.Connect(nullptr), OxaResult::InvalidPointer);

    OxaConnector* following[] = {nullptr};
    OxaPropertyStorageImpl context;
    OxaFrameImpl same(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    // Differs from the accepted meta in the frame type alone, which is enough for a mismatch.
    OxaFrameImpl other(OxaFrameFormat::NV12, OxaFrameType::Field, 8, 4);
    EXPECT_EQ(gap.Process(following, &context, &same), OxaResult::Ok);
    EXPECT_EQ(gap.Process(following, &context, &other), OxaResult::MetaMismatch);
    OxaPlanesSet planes = kNv12Planes;
    EXPECT_EQ(gap.ProvidePlanes(&same, &planes), OxaResult::Ok);
    // The gap has no planes to give, so it returns Ok and leaves the wanted set whole for whoever
    // is asked next.
    EXPECT_EQ(planes, kNv12Planes);
    EXPECT_EQ(gap.ProvidePlanes(&other, &planes), OxaResult::MetaMismatch);
}

class FilterConnector : public ::testing::Test {
protected:
    // Negotiates the filter between an 8x4 NV12 input and a gap.
    OxaResult Negotiate() {
        const OxaFrameMeta input = Nv12(8, 4);
        const OxaResult accepted = connector.SetSpecificInput(&input);
        // The filter must accept its input before it is connected, as Connect passes on the output
        // meta that follows from that input. A refusal is returned as it is, and gap stays
        // untouched.
        return accepted != OxaResult::Ok ? accepted : connector.Connect(&gap);
    }
    OxaPropertyStorageExImpl storage;
    const OxaFilterParams params{nullptr, &storage, "TestScripted"};
    // The plain pointer lets a test change the script before negotiating. owned deletes the
    // filter, and the connector, declared later, is destroyed before it.
    ScriptedFilter* filter = new ScriptedFilter(&params);
    std::unique_ptr<OxaFilter> owned{filter};
    OxaConnectorFilter connector{nullptr, filter};
    OxaConnectorGap gap;
};

TEST_F(FilterConnector, TracesNullArguments) {
    struct Case {
        std::function<OxaResult(OxaConnectorFilter&)> call;
        const wchar_t* condition;
    };
    OxaFrameImpl frame;
    OxaPlanesSet planes = kNoPlanes;
    const Case cases[] = {
        {[](OxaConnectorFilter& c) { return c.SetSpecificInput(nullptr); }, L"pSpecificInput != NULL"},
        {[](OxaConnectorFilter& c) { return c.NegotiatePrecedingOutput(nullptr); }, L"pPrecedingOutput != NULL"},
        {[&](OxaConnectorFilter& c) { return c.ProvidePlanes(nullptr, &planes); }, L"pFrame != NULL"},
        {[&](OxaConnectorFilter& c) { return c.ProvidePlanes(&frame, nullptr); }, L"pPlanesSet != NULL"},
    };
    // A fresh capture for each call keeps the record of one case out of the check of the next.
    for (const Case& c : cases) {
        TraceCapture traces;
        EXPECT_EQ(c.call(connector), OxaResult::InvalidPointer);
        ExpectOnlyFailedCondition(traces, kFilterFile, c.condition);
    }
}

// The preceding side offers a width of 8 with Y only. The filter's answer replaces that with 16
// and both planes, and also fills inPlace and clears attachable.
TEST_F(FilterConnector, TellsThePrecedingFilterWhatItAccepts) {
    filter->script.acceptedWidth = 16;
    OxaFrameOutputMeta preceding = {};
    // Assigning through the base part sets only the frame meta, so inPlace and attachable keep
    // their own values.
    static_cast<OxaFrameMeta&>(preceding) = Nv12(8, 4, kPlaneY);
    preceding.attachable = kPlaneUV;
    ASSERT_EQ(connector.NegotiatePrecedingOutput(&preceding), OxaResult::Ok);
    EXPECT_EQ(preceding.width, 16);
    EXPECT_EQ(preceding.planes, kNv12Planes);
    EXPECT_EQ(preceding.inPlace, kNv12Planes);
    EXPECT_EQ(preceding.attachable, kNoPlanes);
}

// A plane should be either written in place or attachable, not both. With UV in both sets the
// condition is traced, but negotiation still succeeds.
TEST_F(FilterConnector, OverlappingInPlaceAndAttachablePlanesAreTraced) {
    filter->script.attachable = kPlaneUV;
    TraceCapture traces;
    EXPECT_EQ(Negotiate(), OxaResult::Ok);
    ExpectOnlyFailedCondition(traces, kFilterFile,
                              L"(m_outputMeta.inPlace & m_outputMeta.attachable) == OxaPlanesSet::None");
}

// When input and output meta agree, a frame from further down can serve as the filter's input for
// planes written in place. Of the wanted Y and UV only Y remains in the set. A frame 16 wide does
// not match the negotiated 8 and is refused.
TEST_F(FilterConnector, AFilterThatKeepsTheMetaPassesOnThePlanesItWritesInPlace) {
    filter->script.inPlace = kPlaneY;
    ASSERT_EQ(Negotiate(), OxaResult::Ok);
    OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    OxaPlanesSet planes = kNv12Planes;
    ASSERT_EQ(connector.ProvidePlanes(&out, &planes), OxaResult::Ok);
    EXPECT_EQ(planes, kPlaneY);
    OxaFrameImpl other(OxaFrameFormat::NV12, OxaFrameType::Progressive, 16, 4);
    EXPECT_EQ(connector.ProvidePlanes(&other, &planes), OxaResult::MetaMismatch);
}

// The filter turns 8 x 4 into 4 x 2, so an output plane cannot double as its input. The call
// returns Ok with an empty set, which tells the caller that no plane can be had this way. The gap
// receives the changed size.
TEST_F(FilterConnector, AFilterThatChangesTheMetaEndsTheSearch) {
    filter->script.inputPlanes = kPlaneY;
    filter->script.outputWidth = 4;
    filter->script.outputHeight = 2;
    ASSERT_EQ(Negotiate(), OxaResult::Ok);
    EXPECT_EQ(gap.GetMeta().width, 4);
    OxaFrameImpl out(OxaFrameFormat::NV12, OxaFrameType::Progressive, 8, 4);
    OxaPlanesSet planes = kNv12Planes;
    ASSERT_EQ(connector.ProvidePlanes(&out, &planes), OxaResult::Ok);
    EXPECT_EQ(planes, kNoPlanes);
}

}  // namespace
