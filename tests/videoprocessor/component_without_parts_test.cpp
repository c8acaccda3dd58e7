// A component without context (its device, processor and root feature exist)
// answers every call with a code and is shut down and destroyed cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "qor/standin.h"
#include "support/trace_capture.h"
#include "videoprocessor/video_processor.h"

// Declared by hand with C linkage, so the linker matches it by its bare name. Parameter types are
// not part of that name: a changed signature in the library would still link here, so keep this
// line in step with the definition.
extern "C" qor::QOR_RESULT QORCreateComponentInt(qor::QORContext*, void*, qor::QORComponent**);

namespace {

using namespace qor;

class ComponentWithoutParts : public ::testing::Test {
protected:
    // Declared before the component, so capturing starts before the constructor runs and ends
    // after the destructor. Swapping the two members would lose the construction traces that the
    // first test looks at.
    testing_support::TraceCapture traces;
    // The pointer takes over the reference that the new object starts with and adds none, which is
    // why a fresh component counts 1.
    QORPtr<QORVideoProcessorImpl> component{new QORVideoProcessorImpl(nullptr)};
};

TEST_F(ComponentWithoutParts, ConstructionTracesWhatIsMissing) {
    // A null context on its own must not set off any of these three assertions while the component
    // is being built.
    EXPECT_FALSE(traces.Has(L"Assertion failed:pOxaDevice != NULL"));
    EXPECT_FALSE(traces.Has(L"Assertion failed:pOxaProcessor != NULL"));
    EXPECT_FALSE(traces.Has(L"Assertion failed:m_pFeature!= NULL"));
    EXPECT_EQ(component->GetContext(), nullptr);
    EXPECT_EQ(component->RefCount(), 1u);
}

// One row of the call table: a call on a component without context, the code it must return and
// the trace it must leave. A null trace is strict, because then the call may write no record at
// all.
struct CallCase {
    const char* name;
    std::function<QOR_RESULT(QORVideoProcessorImpl&)> call;
    QOR_RESULT expected;
    const wchar_t* trace;  // null: none expected
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CallCase. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class ComponentWithoutPartsCalls : public ComponentWithoutParts, public ::testing::WithParamInterface<CallCase> {};

TEST_P(ComponentWithoutPartsCalls, AnswersWithoutTouchingMissingParts) {
    // Drops what construction may have traced, so that the check for an empty record list below
    // speaks about the call alone.
    traces.Clear();
    const CallCase& c = GetParam();
    EXPECT_EQ(c.call(*component.Get()), c.expected);
    if (c.trace) EXPECT_TRUE(traces.Has(c.trace));
    else EXPECT_TRUE(traces.Records().empty());
}

// Has static storage so that the QueryOutput lambda can take its address without a capture. The
// table is built long before its tests run, and a local variable would be gone by then.
QORData* g_unusedOut = nullptr;

// The two Init rows fix the order of the checks: BGRA is refused for its format although the
// context is missing too, and NV12 gets past that check and fails on the context. Restart before
// any Init has no accepted format to reuse, so it ends at the format check as well. The last
// lambda turns the row names into test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, ComponentWithoutPartsCalls,
    ::testing::Values(
        CallCase{"InitNV12", [](QORVideoProcessorImpl& c) { return c.Init(QOR_SURFACE_NV12, 720, 480); },
                 QOR_NO_DEVICE, L"Assertion failed:m_pContext != NULL"},
        CallCase{"InitBGRA", [](QORVideoProcessorImpl& c) { return c.Init(QOR_SURFACE_BGRA, 720, 480); },
                 QOR_INVALID_FORMAT, L"Assertion failed:Invalid input format. Expected QOR_SURFACE_NV12"},
        CallCase{"RestartBeforeInit", [](QORVideoProcessorImpl& c) { return c.Restart(720, 480); },
                 QOR_INVALID_FORMAT, L"Assertion failed:Invalid input format. Expected QOR_SURFACE_NV12"},
        CallCase{"SubmitInput", [](QORVideoProcessorImpl& c) { return c.SubmitInput(nullptr); },
                 QOR_INVALID_POINTER, L"Assertion failed:pSurfaceIn != NULL"},
        CallCase{"QueryOutput", [](QORVideoProcessorImpl& c) { return c.QueryOutput(&g_unusedOut); },
                 QOR_NEED_MORE_INPUT, nullptr},
        CallCase{"DiscardQueued", [](QORVideoProcessorImpl& c) { return c.DiscardQueued(); }, QOR_OK, nullptr},
        CallCase{"Shutdown", [](QORVideoProcessorImpl& c) { return c.Shutdown(); }, QOR_OK, nullptr},
        CallCase{"OptimizeComponent", [](QORVideoProcessorImpl& c) { return c.OptimizeComponent(nullptr); },
                 QOR_OK, nullptr}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST_F(ComponentWithoutParts, RestartAfterInitKeepsTheInputFormat) {
    // This Init fails for want of a context, yet it keeps NV12 as the input format. Restart
    // therefore passes the format check and returns QOR_NO_DEVICE, where a component never
    // initialized returns QOR_INVALID_FORMAT.
    component->Init(QOR_SURFACE_NV12, 720, 480);
    traces.Clear();
    EXPECT_EQ(component->Restart(1280, 720), QOR_NO_DEVICE);
    EXPECT_TRUE(traces.Has(L"Assertion failed:m_pContext != NULL"));
}

TEST_F(ComponentWithoutParts, InitClearsEndOfInput) {
    component->SignalEndOfInput();
    // Init resets the end-of-input mark even when it fails. Had the mark survived, the empty queue
    // would answer QOR_END_OF_STREAM below.
    component->Init(QOR_SURFACE_NV12, 720, 480);
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_NEED_MORE_INPUT);
}

TEST_F(ComponentWithoutParts, ShutdownDropsThePerformanceMonitor) {
    QORPtr<QORPerformanceCounterGroup> group;
    ASSERT_EQ(QORPerformanceMonitor::CreateCounterGroup("Probe.QORVideoProcessorComponent", &group), QOR_OK);
    component->SetPerformanceMonitor(group.Get());
    EXPECT_EQ(component->GetPerformanceMonitor(), group.Get());
    EXPECT_EQ(component->Shutdown(), QOR_OK);
    EXPECT_EQ(component->GetPerformanceMonitor(), nullptr);
    // A count of 0 proves that the component gave up its reference in Shutdown and that this was
    // the last one.
    EXPECT_EQ(group->Release(), 0u);
    // The reference was already released by hand above. Without Detach the smart pointer would
    // release the destroyed group a second time.
    group.Detach();
}

TEST_F(ComponentWithoutParts, APaddedInputNeedingACopyIsRefusedWithoutAContext) {
    // The component has no context of its own to allocate from, so the input is made by a separate
    // one.
    QORPtr<QORContext> other;
    ASSERT_EQ(QORCreateContext(QORContextConfig{}, &other), QOR_OK);
    QORStandinSurfaceOptions padded;
    // An origin other than zero keeps the input from being used in place, which forces the path
    // that copies it.
    padded.originX = 8;
    QORPtr<QORSurface> input;
    ASSERT_EQ(QORStandinAllocSurface(other.Get(), QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, 64, 32, padded, &input),
              QOR_OK);
    // Submitting merely queues the surface, so it succeeds. The missing context is noticed later,
    // when QueryOutput has to allocate the copy.
    ASSERT_EQ(component->SubmitInput(input.Get()), QOR_OK);
    traces.Clear();
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_NO_DEVICE);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(traces.Contains(L"m_pContext->AllocSurface(m_deviceMemoryType, m_formatIn, m_widthIn, m_heightIn, "
                                L"&m_tmpInputSurface)"));
}

TEST_F(ComponentWithoutParts, SetInstanceNameRefusesNull) {
    component->SetInstanceName(nullptr);
    EXPECT_TRUE(traces.Has(L"Assertion failed:name != NULL"));
}

TEST_F(ComponentWithoutParts, PrivateInterfaceIsTheFirstBase) {
    void* out = nullptr;
    ASSERT_EQ(component->QueryInterface(QORComponentPrivate::IID(), &out), QOR_OK);
    // Compares raw addresses, which agree only while the private interface lies at offset zero of
    // the object. Reordering the base classes would break this.
    EXPECT_EQ(out, static_cast<void*>(component.Get()));
    EXPECT_EQ(component->RefCount(), 2u);
    // QueryInterface added a reference, counted as 2 above, and the raw pointer will not give it
    // back by itself.
    component->Release();
}

TEST_F(ComponentWithoutParts, PropertyDescriptionLookups) {
    const QORPropertyInfo* info = nullptr;
    // Valid indices run from 0 to count - 1, so count itself is the smallest index that must be
    // refused.
    const qor_size count = component->GetPropertiesInfoCount();
    EXPECT_EQ(component->GetPropertyInfo(nullptr, &info), QOR_INVALID_POINTER);
    EXPECT_TRUE(traces.Has(L"Assertion failed:invalid pointer : name"));
    EXPECT_EQ(component->GetPropertyInfo(L"Brightness", nullptr), QOR_INVALID_POINTER);
    EXPECT_TRUE(traces.Has(L"Assertion failed:invalid pointer : ppInfo"));
    EXPECT_EQ(component->GetPropertyInfo(L"NoSuchProperty", &info), QOR_NOT_FOUND);
    EXPECT_EQ(component->GetPropertyInfo(count, &info), QOR_OUT_OF_RANGE);
    EXPECT_TRUE(traces.Has(L"Assertion failed:ind < m_qorPropertyInfo.size()"));
    // None of the four failed lookups may write to the out parameter.
    EXPECT_EQ(info, nullptr);

    traces.Clear();
    wchar_t name[32] = L"untouched";
    QORVariant value;
    // GetPropertyAt passes on the code of its inner GetPropertyInfo call and traces that call. The
    // name buffer must keep its old text on failure.
    EXPECT_EQ(component->GetPropertyAt(count, name, 32, &value), QOR_OUT_OF_RANGE);
    EXPECT_TRUE(traces.Has(L"QOR_ERROR 5 : QOR_OUT_OF_RANGE: GetPropertyInfo(index, &info)"));
    EXPECT_EQ(std::wstring(name), L"untouched");
}

TEST_F(ComponentWithoutParts, StorageCopyOperationsAreNotImplemented) {
    EXPECT_EQ(component->Clear(), QOR_NOT_IMPLEMENTED);
    EXPECT_EQ(component->AddTo(component.Get(), true), QOR_NOT_IMPLEMENTED);
    EXPECT_EQ(component->CopyTo(component.Get(), false), QOR_NOT_IMPLEMENTED);
}

TEST(ComponentFactory, NullOutIsRefused) {
    testing_support::TraceCapture traces;
    EXPECT_EQ(QORCreateComponentInt(nullptr, nullptr, nullptr), QOR_INVALID_POINTER);
    EXPECT_TRUE(traces.Has(L"Assertion failed:ppComponent != NULL"));
}

TEST(ComponentFactory, ComponentWithoutContextIsDestroyedCleanly) {
    testing_support::TraceCapture traces;
    QORComponent* component = nullptr;
    ASSERT_EQ(QORCreateComponentInt(nullptr, nullptr, &component), QOR_OK);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->RefCount(), 1u);
    EXPECT_EQ(component->GetContext(), nullptr);
    // The factory hands out a raw pointer with one reference, so the test must release it, and the
    // 0 shows that nothing else still holds the component.
    EXPECT_EQ(component->Release(), 0u);
}

}  // namespace
