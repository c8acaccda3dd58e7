// A host's view of the component: the library loaded with dlopen, a
// component created over a stand-in context.
#include <gtest/gtest.h>

#include <ostream>

#include "qor/component.h"
#include "qor/standin.h"
#include "support/component_library.h"
#include "support/trace_capture.h"

namespace {

using namespace qor;

using testing_support::ComponentLibrary;
using testing_support::CountOf;

// Checks the reference counts around a single component. TearDown expects its own Release to be
// the last one, so a test must return each reference it takes, or release the component itself and
// set the pointer to null.
class ComponentEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(library.Create(), nullptr) << dlerror();
        ASSERT_EQ(QORCreateContext(QORContextConfig{}, &context), QOR_OK);
        // Read before creation, so the component's own reference shows up as exactly one more.
        contextCountBefore = CountOf(context.Get());
        ASSERT_EQ(library.Create()(context.Get(), nullptr, &component), QOR_OK);
        ASSERT_NE(component, nullptr);
    }
    void TearDown() override {
        if (component) {
            EXPECT_EQ(component->Release(), 0u);
        }
        // The component gave back its reference to the context.
        EXPECT_EQ(CountOf(context.Get()), contextCountBefore);
    }

    testing_support::TraceCapture traces;
    ComponentLibrary library;
    QORPtr<QORContext> context;
    qor_uint32 contextCountBefore = 0;
    // A raw pointer, because the tests check the count that Release returns.
    QORComponent* component = nullptr;
};

TEST_F(ComponentEntry, FreshComponentHasOneReferenceAndItsContext) {
    EXPECT_EQ(component->RefCount(), 1u);
    EXPECT_EQ(component->GetContext(), context.Get());
    EXPECT_EQ(CountOf(context.Get()), contextCountBefore + 1);
}

TEST_F(ComponentEntry, NullOutIsRefused) {
    EXPECT_EQ(library.Create()(context.Get(), nullptr, nullptr), QOR_INVALID_POINTER);
    // Still only the fixture component's reference: the refused call leaves none behind on the
    // context.
    EXPECT_EQ(CountOf(context.Get()), contextCountBefore + 1);
}

struct InterfaceCase {
    const char* name;
    // Kept as a function so the id is fetched when the test runs, not while the table is being
    // built.
    const QORGuid& (*id)();
    // The interface's QORInterface part, or null when it has none.
    QORInterface* (*asInterface)(void*);
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.name; }

// A void pointer carries no type, so it must first be cast back to the exact interface that was
// asked for. Only then can the compiler adjust the address to the QORInterface base.
template <class T>
QORInterface* AsInterface(void* p) {
    return static_cast<T*>(p);
}

class ComponentInterfaces : public ComponentEntry, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(ComponentInterfaces, QueryGivesAPointerIntoTheOneObjectAndAReference) {
    const InterfaceCase& c = GetParam();
    void* out = nullptr;
    ASSERT_EQ(component->QueryInterface(c.id(), &out), QOR_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(component->RefCount(), 2u);
    if (c.asInterface) {
        QORInterface* base = c.asInterface(out);
        // Whichever interface was queried, its base must be the same address as the component's,
        // so the count is shared: 2 after the query, 1 after Release.
        EXPECT_EQ(base, static_cast<QORInterface*>(component));
        EXPECT_EQ(base->Release(), 1u);
    } else {
        // The private interface has no count of its own; it is still usable.
        static_cast<QORComponentPrivate*>(out)->SetInstanceName(L"Probe");
        // The query still added a reference, and it has to be returned through the component.
        EXPECT_EQ(component->Release(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComponentInterfaces,
    ::testing::Values(InterfaceCase{"Interface", &QORInterface::IID, &AsInterface<QORInterface>},
                      InterfaceCase{"Component", &QORComponent::IID, &AsInterface<QORComponent>},
                      InterfaceCase{"Caps", &QORVideoProcessorCaps::IID, &AsInterface<QORVideoProcessorCaps>},
                      InterfaceCase{"CapsPrivate", &QORVideoProcessorCapsPrivate::IID,
                                    &AsInterface<QORVideoProcessorCapsPrivate>},
                      InterfaceCase{"PropertyStorageEx", &QORPropertyStorageEx::IID,
                                    &AsInterface<QORPropertyStorageEx>},
                      InterfaceCase{"PropertyStorage", &QORPropertyStorage::IID, &AsInterface<QORPropertyStorage>},
                      InterfaceCase{"ComponentPrivate", &QORComponentPrivate::IID, nullptr}),
    [](const ::testing::TestParamInfo<InterfaceCase>& info) { return std::string(info.param.name); });

TEST_F(ComponentEntry, UnknownIdGivesNoInterfaceAndKeepsTheCount) {
    const QORGuid unknown[] = {
        {0x9D872F34, 0x90DC, 0x4B93, {0xB6, 0xB2, 0x6C, 0xA3, 0x7C, 0x85, 0x25, 0xDC}},  // last byte differs
        {0x8B51E5E4, 0x455D, 0x4035, {0xA7, 0x46, 0xDE, 0x1B, 0xED, 0xC3, 0xC4, 0x06}},  // third field differs
        QORContextEx::IID(),
        QORSurface::IID(),
    };
    for (const QORGuid& id : unknown) {
        // Starts as a known non-null address, so the check below can tell an untouched output from
        // one set to null.
        void* out = &traces;
        EXPECT_EQ(component->QueryInterface(id, &out), QOR_NO_INTERFACE);
        EXPECT_EQ(out, static_cast<void*>(&traces));
        EXPECT_EQ(component->RefCount(), 1u);
    }
}

TEST_F(ComponentEntry, CapsPrivateReleasesWhatItIsGiven) {
    void* out = nullptr;
    ASSERT_EQ(component->QueryInterface(QORVideoProcessorCapsPrivate::IID(), &out), QOR_OK);
    auto* caps = static_cast<QORVideoProcessorCapsPrivate*>(out);
    QORPtr<QORStandinAllocator> object(new QORStandinAllocator(context.Get()));
    // The object starts with the one reference held by the smart pointer. Acquire makes it 2 and
    // ReleaseObject brings it back to 1, so the pointer can still release it normally.
    object->Acquire();
    EXPECT_EQ(caps->ReleaseObject(object.Get()), QOR_OK);
    EXPECT_EQ(object->RefCount(), 1u);
    // Null is accepted and reported as success.
    EXPECT_EQ(caps->ReleaseObject(nullptr), QOR_OK);
    // Returns the query's reference; without this the Release in TearDown would not reach 0.
    caps->Release();
}

TEST_F(ComponentEntry, SetOutputAllocatorHoldsOneReferenceToTheCurrentOne) {
    QORPtr<QORStandinAllocator> first(new QORStandinAllocator(context.Get()));
    QORPtr<QORStandinAllocator> second(new QORStandinAllocator(context.Get()));
    EXPECT_EQ(component->SetOutputAllocator(first.Get()), QOR_OK);
    EXPECT_EQ(first->RefCount(), 2u);
    // Setting the same allocator again must leave the count at 2, not raise it to 3 or drop the
    // reference.
    EXPECT_EQ(component->SetOutputAllocator(first.Get()), QOR_OK);
    EXPECT_EQ(first->RefCount(), 2u);
    EXPECT_EQ(component->SetOutputAllocator(second.Get()), QOR_OK);
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(second->RefCount(), 2u);
    EXPECT_EQ(component->SetOutputAllocator(nullptr), QOR_OK);
    EXPECT_EQ(second->RefCount(), 1u);
    // Set once more so that destroying the component, not a replacement, is what gives the
    // reference back.
    EXPECT_EQ(component->SetOutputAllocator(second.Get()), QOR_OK);
    EXPECT_EQ(component->Release(), 0u);
    // Stops TearDown from releasing the destroyed component a second time.
    component = nullptr;
    EXPECT_EQ(second->RefCount(), 1u);
}

TEST_F(ComponentEntry, EndOfInputOutlivesDiscardQueued) {
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_NEED_MORE_INPUT);
    EXPECT_EQ(component->SignalEndOfInput(), QOR_OK);
    EXPECT_EQ(component->QueryOutput(&out), QOR_END_OF_STREAM);
    // Discarding does not undo the end of input: the next query still reports end of stream, not a
    // need for more input.
    EXPECT_EQ(component->DiscardQueued(), QOR_OK);
    EXPECT_EQ(component->QueryOutput(&out), QOR_END_OF_STREAM);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ComponentEntry, NeverInitialisedComponentShutsDownAndIsDestroyed) {
    EXPECT_EQ(component->Shutdown(), QOR_OK);
    // Shutdown may be repeated, and neither call takes away the caller's reference, so the Release
    // below is still the last.
    EXPECT_EQ(component->Shutdown(), QOR_OK);
    EXPECT_EQ(component->Release(), 0u);
    component = nullptr;
}

}  // namespace
