// Filters and their execution units, created through the features factory.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "oxa/execution_unit.h"
#include "oxa/feature_filter.h"
#include "oxa/feature_pipeline.h"
#include "oxa/features_factory.h"
#include "oxa/pipeline_impl.h"
#include "oxa/processor_impl.h"
#include "oxa/trace.h"
#include "support/scripted_filter.h"
#include "support/trace_capture.h"

using namespace oxa;
using namespace testing_support;

namespace {

// Follows a filter from its registration in the features factory, through a feature created by the
// processor, to the execution unit that does its work. The filter registers several
// implementations under one unit name; the feature offers that name as an integer property, and
// its value picks the implementation at the time of use. This counter goes up and down in the
// constructor and destructor of the units, which makes their lifetime visible. It is global and is
// compared with absolute numbers, so each test must let go of its features.
int g_liveUnits = 0;

class TestUnit : public OxaExecutionUnit {
public:
    // The name has two uses: implementations are registered under it, and the selection property
    // carries it.
    static const wchar_t* UnitName() { return L"TestUnit"; }
    virtual const char* Run() = 0;
};

// The name is a template argument, so each instantiation is a type of its own that the creation
// function can build without further data.
template <const char* Name>
class TestUnitImpl : public OxaExecutionUnitImpl_T<TestUnit> {
public:
    TestUnitImpl(OxaDevice* device, OxaExecutionUnitContext context) : OxaExecutionUnitImpl_T(device, context) {
        ++g_liveUnits;
    }
    ~TestUnitImpl() override { --g_liveUnits; }
    const char* Run() override { return Name; }
};

// A string literal cannot be a template argument, but an array with static storage can. It also
// keeps lastRun valid after a unit is deleted.
constexpr char kCL[] = "CL";
constexpr char kCPU[] = "CPU";

// A small filter whose Process ignores its storage and frames, so tests may pass null for all
// three. It notes which unit ran and how often it was reset.
class UnitFilter : public OxaFilterImpl {
public:
    explicit UnitFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}

    OxaResult DeclareProperties() override {
        const OxaPropertyInfo strength{L"Strength", L"Strength", OxaVariantType::Int32, OxaVariant(oxa_int32{3}),
                                       OxaVariant(oxa_int32{0}),  OxaVariant(oxa_int32{10}), 1, nullptr};
        AddPropertyInfo(&strength);
        // The order of registration gives the values of the selection property: CL becomes 0 and,
        // as the default, the unit in use; CPU becomes 1.
        RegisterExecutionUnit(TestUnit::UnitName(), L"CL", &OxaCreateExecutionUnit<TestUnitImpl<kCL>>);
        RegisterExecutionUnit(TestUnit::UnitName(), L"CPU", &OxaCreateExecutionUnit<TestUnitImpl<kCPU>>);
        return OxaResult::Ok;
    }
    OxaResult NegotiateInput(OxaFrameMeta*) override { return OxaResult::Ok; }
    OxaResult NegotiateOutput(const OxaFrameMeta*, OxaFrameOutputMeta*) override { return OxaResult::Ok; }
    OxaResult Process(OxaPropertyStorage*, OxaFrame*, OxaFrame*) override {
        // The unit is fetched anew on every call, so a changed property takes effect on the next
        // Process.
        TestUnit* unit = ExecutionUnit<TestUnit>();
        if (!unit) {
            // The expression passed here comes back inside the trace text that a test below
            // compares, so the two must change together.
            OxaTraceNull(L"test", __LINE__, L"UnitFilter", L"unit = ExecutionUnit<TestUnit>()");
            return OxaResult::Fail;
        }
        lastRun = unit->Run();
        return OxaResult::Ok;
    }
    OxaResult Reset() override {
        ++resets;
        return OxaResult::Ok;
    }

    const char* lastRun = nullptr;
    int resets = 0;
};

// Fails its Init.
class RefusingPipeline : public OxaPipelineImpl {
public:
    explicit RefusingPipeline(const OxaPipelineParams* params) : OxaPipelineImpl(params) {}
    OxaResult Init() override { return OxaResult::InvalidValue; }
    OxaResult Reset() override { return OxaResult::Ok; }
    OxaResult Terminate() override { return OxaResult::Ok; }
    OxaResult Execute() override { return OxaResult::Ok; }
};

// Differs from its base just in an Init that succeeds, which is what lets the factory return it.
class IdlePipeline : public RefusingPipeline {
public:
    using RefusingPipeline::RefusingPipeline;
    OxaResult Init() override { return OxaResult::Ok; }
};

class FeatureTest : public ::testing::Test {
protected:
    // The factory is a process-wide instance, so these registrations repeat for each test; a
    // repeated name leaves the first registration in place.
    void SetUp() override {
        OxaFeaturesFactory& factory = OxaFeaturesFactory::Instance();
        factory.RegisterFilter("TestUnits", &OxaFilterFactoryOf<UnitFilter>);
        factory.RegisterPipeline("TestRefusing", &OxaPipelineFactoryOf<RefusingPipeline>);
        factory.RegisterPipeline("TestIdle", &OxaPipelineFactoryOf<IdlePipeline>);
        ASSERT_EQ(processor.CreateFeature("TestUnits", &feature), OxaResult::Ok);
        // The feature owns the filter. This plain pointer must not be used once the feature has
        // been released.
        filter = dynamic_cast<UnitFilter*>(QueryFeatureFilterInterface(feature)->GetFilter());
        ASSERT_NE(filter, nullptr);
    }
    OxaResult Select(oxa_int32 index) { return feature->SetProperty(L"TestUnit", index); }

    // Declared before feature, so it is destroyed after it. The null device is enough because
    // nothing here touches device memory.
    OxaProcessorImpl processor{nullptr};
    OxaInterfacePtr<OxaFeature> feature;
    UnitFilter* filter = nullptr;
};

// The property for the unit is added after those the filter declares itself, so Strength keeps
// index 0.
TEST_F(FeatureTest, EachUnitGetsASelectionPropertyDeclaredLast) {
    ASSERT_EQ(feature->GetPropertyInfoCount(), 2u);
    EXPECT_STREQ(feature->GetPropertyInfoAt(0)->name, L"Strength");
    const OxaPropertyInfo* selection = feature->GetPropertyInfoAt(1);
    EXPECT_STREQ(selection->name, L"TestUnit");
    EXPECT_STREQ(selection->description, L"TestUnit");
    EXPECT_EQ(selection->type, OxaVariantType::Int32);
    EXPECT_EQ(selection->defaultValue, OxaVariant(oxa_int32{0}));
    // An empty minimum means that the property states no lower bound; the valid values are given
    // by the list instead.
    EXPECT_EQ(selection->minValue.type, OxaVariantType::Empty);
    EXPECT_EQ(selection->runtime, 1u);
    ASSERT_NE(selection->enumList, nullptr);
    EXPECT_EQ(selection->enumList[0].value, 0);
    EXPECT_STREQ(selection->enumList[0].name, L"CL");
    EXPECT_EQ(selection->enumList[1].value, 1);
    EXPECT_STREQ(selection->enumList[1].name, L"CPU");
    // The list has no count; an entry with a null name ends it.
    EXPECT_EQ(selection->enumList[2].name, nullptr);
}

TEST_F(FeatureTest, TheSelectionPropertyPicksTheImplementation) {
    EXPECT_EQ(filter->Process(nullptr, nullptr, nullptr), OxaResult::Ok);
    EXPECT_STREQ(filter->lastRun, "CL");
    ASSERT_EQ(Select(1), OxaResult::Ok);
    EXPECT_EQ(filter->Process(nullptr, nullptr, nullptr), OxaResult::Ok);
    EXPECT_STREQ(filter->lastRun, "CPU");
}

TEST_F(FeatureTest, ASelectionWithoutImplementationMakesTheFilterFail) {
    // Both values are accepted by SetProperty, so a wrong index shows up when the unit is fetched
    // and comes back null, not when it is set.
    for (oxa_int32 index : {2, -1}) {
        ASSERT_EQ(Select(index), OxaResult::Ok);
        EXPECT_EQ(filter->ExecutionUnit<TestUnit>(), nullptr);
        TraceCapture traces;
        EXPECT_EQ(filter->Process(nullptr, nullptr, nullptr), OxaResult::Fail);
        EXPECT_TRUE(traces.Has(L"(unit = ExecutionUnit<TestUnit>() != NULL) failed\n"));
    }
    // The type must match exactly: an unsigned 0 is refused even though the value itself would be
    // valid.
    EXPECT_EQ(feature->SetProperty(L"TestUnit", oxa_uint32{0}), OxaResult::InvalidType);
}

TEST_F(FeatureTest, AFeatureAndItsFilterShareOneStorage) {
    ASSERT_EQ(feature->SetProperty(L"Strength", oxa_int32{7}), OxaResult::Ok);
    oxa_int32 strength = 0;
    // The value was set through the feature and is read through the filter, without any copying
    // step between the two.
    EXPECT_EQ(filter->GetProperty(L"Strength", &strength), OxaResult::Ok);
    EXPECT_EQ(strength, 7);
    // A declared property cannot be removed, since the filter counts on finding it.
    EXPECT_EQ(feature->RemoveProperty(L"Strength"), OxaResult::WrongState);

    OxaInterfacePtr<OxaFeature> second;
    ASSERT_EQ(processor.CreateFeature("TestUnits", &second), OxaResult::Ok);
    EXPECT_NE(second.Get(), feature.Get());
    EXPECT_EQ(second->GetProperty(L"Strength", &strength), OxaResult::Ok);
    // The second feature starts from the default of 3, so storage is shared between a feature and
    // its own filter, not between features.
    EXPECT_EQ(strength, 3);
}

TEST_F(FeatureTest, ReleasingTheLastReferenceTerminatesTheFilterFirst) {
    // Both implementations exist from the start, although one is selected; changing the property
    // creates nothing.
    EXPECT_EQ(g_liveUnits, 2);
    feature.Release();
    EXPECT_EQ(g_liveUnits, 0);
}

TEST_F(FeatureTest, TerminateDeletesTheUnitsAndResetsEveryTime) {
    EXPECT_EQ(filter->Terminate(), OxaResult::Ok);
    EXPECT_EQ(g_liveUnits, 0);
    EXPECT_EQ(filter->resets, 1);
    // With the units gone, a valid selection also gives null, so Process would fail from here on.
    EXPECT_EQ(filter->ExecutionUnit<TestUnit>(), nullptr);
    // A second Terminate succeeds with no units left to delete, and it still calls Reset.
    EXPECT_EQ(filter->Terminate(), OxaResult::Ok);
    EXPECT_EQ(filter->resets, 2);
    EXPECT_EQ(feature->Reset(), OxaResult::Ok);
    EXPECT_EQ(filter->resets, 3);
}

TEST_F(FeatureTest, QueryInterfaceAnswersTheFeatureKindsWithoutAReference) {
    void* out = nullptr;
    EXPECT_EQ(feature->QueryInterface(OxaInterface::IID(), &out), OxaResult::Ok);
    EXPECT_EQ(feature->QueryInterface(OxaFeature::IID(), &out), OxaResult::Ok);
    EXPECT_EQ(out, static_cast<void*>(feature.Get()));
    EXPECT_EQ(feature->QueryInterface(OxaFeatureFilter::IID(), &out), OxaResult::Ok);
    // Cleared because it still holds the previous answer, which would hide what the refused query
    // leaves behind.
    out = nullptr;
    EXPECT_EQ(feature->QueryInterface(OxaFeaturePipeline::IID(), &out), OxaResult::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(QueryFeaturePipelineInterface(feature), nullptr);
    feature->Acquire();
    // Acquire makes the count 2 and Release returns 1. Had a successful query above added a
    // reference, the number would be higher.
    EXPECT_EQ(feature->Release(), 1u);
}

TEST_F(FeatureTest, NamesAreLookedUpExactlyAndRegisteredOnce) {
    OxaFeaturesFactory& factory = OxaFeaturesFactory::Instance();
    // Lookup is case sensitive, an unknown name gives null, and so does a pipeline whose Init
    // fails.
    EXPECT_EQ(factory.CreateFeature(&processor, "testunits"), nullptr);
    EXPECT_EQ(factory.CreateFeature(&processor, "NoSuchFeature"), nullptr);
    EXPECT_EQ(factory.CreateFeature(&processor, "TestRefusing"), nullptr);

    // The name is already taken, so this call has no effect: the feature made below still holds a
    // UnitFilter.
    factory.RegisterFilter("TestUnits", &OxaFilterFactoryOf<ScriptedFilter>);
    OxaInterfacePtr<OxaFeature> again;
    *&again = factory.CreateFeature(&processor, "TestUnits");
    // CreateFeature returns a pointer with its reference, which the statement above stores without
    // adding another.
    ASSERT_FALSE(again.IsNull());
    EXPECT_NE(dynamic_cast<UnitFilter*>(QueryFeatureFilterInterface(again)->GetFilter()), nullptr);

    OxaInterfacePtr<OxaFeature> pipeline;
    ASSERT_EQ(processor.CreateFeature("TestIdle", &pipeline), OxaResult::Ok);
    EXPECT_NE(QueryFeaturePipelineInterface(pipeline), nullptr);
    EXPECT_EQ(QueryFeatureFilterInterface(pipeline), nullptr);
}

// Each thread writes its own array element, and both are read after the joins, so the test itself
// has no race.
TEST(FeaturesFactory, TwoThreadsReachingItAtOnceGetTheOneInstance) {
    OxaFeaturesFactory* seen[2] = {};
    std::thread a([&] { seen[0] = &OxaFeaturesFactory::Instance(); });
    std::thread b([&] { seen[1] = &OxaFeaturesFactory::Instance(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &OxaFeaturesFactory::Instance());
}

}  // namespace
