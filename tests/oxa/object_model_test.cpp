// The object model: counts, the two release shapes, QueryInterface and OxaInterfacePtr.
#include <gtest/gtest.h>

#include <type_traits>

#include "oxa/object.h"

using namespace oxa;

namespace {

// An interface on a plain base (hooked shape) and one on a virtual base.
class PooledThing : public OxaInterface {
public:
    // A static inside the function is built on first use, so the id does not depend on
    // initialisation order between source files.
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x7E570001, 0x1111, 0x4111, {0x81, 1, 2, 3, 4, 5, 6, 7}};
        return id;
    }
};
// The virtual base selects the shape without a hook. It also rules out a static_cast from
// OxaInterface down to this type.
class SharedThing : public virtual OxaInterface {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x7E570002, 0x2222, 0x4222, {0x82, 1, 2, 3, 4, 5, 6, 7}};
        return id;
    }
};
// An id neither implements; it differs from PooledThing's only in the second half.
const OxaInterfaceId kOtherId{0x7E570001, 0x1111, 0x4111, {0x81, 1, 2, 3, 4, 5, 6, 8}};

// Users name one template argument, and the kind of inheritance fills in the second. Checked at
// compile time, because the wrong shape would change what the last Release does.
static_assert(std::is_same_v<OxaInterfaceImpl<PooledThing>, OxaInterfaceImpl<PooledThing, true>>,
              "a plain OxaInterface base gets the hook");
static_assert(std::is_same_v<OxaInterfaceImpl<SharedThing>, OxaInterfaceImpl<SharedThing, false>>,
              "a virtual OxaInterface base is deleted at 0");

// Tracks whether it still exists.
struct Lifetime {
    bool destroyed = false;
};

class Pooled : public OxaInterfaceImpl<PooledThing> {
public:
    Pooled(Lifetime& life, bool deleteAtZero) : m_life(life), m_deleteAtZero(deleteAtZero) {}
    // The flag lives outside the object, so tests can read it after deletion. The Lifetime must
    // therefore outlive the object.
    ~Pooled() override { m_life.destroyed = true; }
    // The answer decides who owns the object at count zero: true lets Release delete it, false
    // leaves it alive for its owner to reuse or delete.
    bool OnLastRelease() override {
        ++lastReleases;
        countInHook = GetRefCount();
        return m_deleteAtZero;
    }
    int lastReleases = 0;
    // Starts at a value that no count here reaches, so a hook that did not run cannot pass for one
    // that saw 0.
    oxa_uint32 countInHook = 99;

private:
    Lifetime& m_life;
    bool m_deleteAtZero;
};

class Shared : public OxaInterfaceImpl<SharedThing> {
public:
    explicit Shared(Lifetime& life) : m_life(life) {}
    ~Shared() override { m_life.destroyed = true; }
    // A reference this object holds to another one.
    OxaInterfacePtr<SharedThing> child;

private:
    Lifetime& m_life;
};

TEST(ObjectModel, CountsStartAtZeroAndAcquireReleaseReturnTheNewCount) {
    Lifetime life;
    auto* s = new Shared(life);
    // A new object has no reference yet, not even for its creator. Someone must acquire it or hand
    // it to an OxaInterfacePtr before a Release makes sense.
    EXPECT_EQ(s->GetRefCount(), 0u);
    EXPECT_EQ(s->Acquire(), 1u);
    EXPECT_EQ(s->Acquire(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_FALSE(life.destroyed);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_TRUE(life.destroyed);
}

TEST(ObjectModel, HookThatKeepsTheObjectLeavesItAtCountZero) {
    Lifetime life;
    auto* p = new Pooled(life, false);
    p->Acquire();
    p->Acquire();
    EXPECT_EQ(p->Release(), 1u);
    EXPECT_EQ(p->lastReleases, 0);
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_FALSE(life.destroyed);
    EXPECT_EQ(p->lastReleases, 1);
    EXPECT_EQ(p->countInHook, 0u);  // decremented before the hook ran
    EXPECT_EQ(p->GetRefCount(), 0u);
    // Handed out again from the pool, then destroyed by its owner.
    EXPECT_EQ(p->Acquire(), 1u);
    // The hook runs at each drop to zero, not just the first, so lastReleases reaches 2.
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(p->lastReleases, 2);
    // The hook declined both times, so nothing else frees the object.
    delete p;
    EXPECT_TRUE(life.destroyed);
}

TEST(ObjectModel, HookThatAgreesDeletesTheObject) {
    Lifetime life;
    auto* p = new Pooled(life, true);
    p->Acquire();
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_TRUE(life.destroyed);
}

TEST(ObjectModel, QueryInterfaceAddsNoReference) {
    Lifetime life;
    auto* p = new Pooled(life, true);
    p->Acquire();
    void* out = nullptr;
    ASSERT_EQ(p->QueryInterface(OxaInterface::IID(), &out), OxaResult::Ok);
    // Compares the exact base address, because a caller will cast the void pointer straight back
    // to the interface it asked for.
    EXPECT_EQ(out, static_cast<OxaInterface*>(p));
    ASSERT_EQ(p->QueryInterface(PooledThing::IID(), &out), OxaResult::Ok);
    EXPECT_EQ(out, static_cast<PooledThing*>(p));
    // Two successful queries leave the count at 1, so a caller must not release what it got from
    // QueryInterface unless it acquired it first.
    EXPECT_EQ(p->GetRefCount(), 1u);

    // Starts as a recognisable non-null address, to show that a failed query does not write to the
    // output, not even a null.
    void* untouched = &life;
    EXPECT_EQ(p->QueryInterface(kOtherId, &untouched), OxaResult::NoInterface);
    EXPECT_EQ(p->QueryInterface(SharedThing::IID(), &untouched), OxaResult::NoInterface);
    EXPECT_EQ(untouched, &life);
    EXPECT_EQ(p->QueryInterface(PooledThing::IID(), nullptr), OxaResult::InvalidPointer);
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();
}

TEST(ObjectModel, QueryInterfaceThroughAVirtualBase) {
    Lifetime life;
    OxaInterfacePtr<SharedThing> s = new Shared(life);
    void* out = nullptr;
    ASSERT_EQ(s->QueryInterface(OxaInterface::IID(), &out), OxaResult::Ok);
    // With a virtual base the OxaInterface part can sit at another address than the object itself,
    // so the query has to return the converted pointer.
    EXPECT_EQ(out, static_cast<OxaInterface*>(s.Get()));
    ASSERT_EQ(s->QueryInterface(SharedThing::IID(), &out), OxaResult::Ok);
    EXPECT_EQ(out, s.Get());
    EXPECT_EQ(static_cast<Shared*>(s.Get())->GetRefCount(), 1u);
}

TEST(InterfaceIds, CompareAllSixteenBytes) {
    OxaInterfaceId a = PooledThing::IID();
    EXPECT_TRUE(a == PooledThing::IID());
    EXPECT_TRUE(a != kOtherId);
    // Flips one bit, 0x1111 to 0x1110, in the first half of the id. kOtherId covers the second
    // half, where the last byte is 8 and not 7.
    a.data2 ^= 1;
    EXPECT_TRUE(a != PooledThing::IID());
    EXPECT_TRUE(OxaInterface::IID() != PooledThing::IID());
}

class InterfacePtr : public ::testing::Test {
protected:
    Shared* Make(Lifetime& life) { return new Shared(life); }
    // The downcast is valid because the objects passed in come from Make, which creates Shared.
    static oxa_uint32 Count(SharedThing* p) { return static_cast<Shared*>(p)->GetRefCount(); }
};

TEST_F(InterfacePtr, HoldsOneReferenceWhileNotNull) {
    Lifetime life;
    OxaInterfacePtr<SharedThing> p;
    EXPECT_TRUE(p.IsNull());
    Shared* s = Make(life);
    p = s;
    EXPECT_FALSE(p.IsNull());
    EXPECT_EQ(p.Get(), s);
    EXPECT_EQ(s->GetRefCount(), 1u);
    {
        OxaInterfacePtr<SharedThing> copy = p;
        EXPECT_EQ(s->GetRefCount(), 2u);
    }
    EXPECT_EQ(s->GetRefCount(), 1u);
    // Drops the reference and clears the pointer, so the later destructor has nothing left to
    // release.
    p.Release();
    EXPECT_TRUE(p.IsNull());
    EXPECT_TRUE(life.destroyed);
}

TEST_F(InterfacePtr, AssigningTheHeldPointerChangesNothing) {
    Lifetime life;
    Shared* s = Make(life);
    OxaInterfacePtr<SharedThing> p = s;
    // The count is 1 here, so releasing before acquiring would delete the object and leave p
    // dangling.
    p = s;
    EXPECT_EQ(s->GetRefCount(), 1u);
    p = p;
    EXPECT_EQ(s->GetRefCount(), 1u);
    EXPECT_EQ(p.Get(), s);
}

TEST_F(InterfacePtr, AssigningAnotherReleasesTheOldOnceAndAcquiresTheNewOnce) {
    Lifetime oldLife, newLife;
    Shared* oldObj = Make(oldLife);
    Shared* newObj = Make(newLife);
    // These two hold an extra reference each, so both counts can still be read after p has let go.
    OxaInterfacePtr<SharedThing> keepOld = oldObj;
    OxaInterfacePtr<SharedThing> keepNew = newObj;
    OxaInterfacePtr<SharedThing> p = oldObj;
    ASSERT_EQ(oldObj->GetRefCount(), 2u);
    p = newObj;
    EXPECT_EQ(oldObj->GetRefCount(), 1u);
    EXPECT_EQ(newObj->GetRefCount(), 2u);
    p = nullptr;
    EXPECT_EQ(newObj->GetRefCount(), 1u);
    EXPECT_TRUE(p.IsNull());
}

TEST_F(InterfacePtr, NewObjectOwnedOnlyThroughTheOldOneSurvives) {
    Lifetime parentLife, childLife;
    Shared* parent = Make(parentLife);
    Shared* child = Make(childLife);
    parent->child = child;  // the only reference to child
    OxaInterfacePtr<SharedThing> p = parent;  // the only reference to parent
    // Releasing the parent destroys it, and with it the child's one reference. The assignment must
    // acquire the child before it releases the parent: the child's count goes 1, 2, 1.
    p = parent->child.Get();
    EXPECT_TRUE(parentLife.destroyed);
    ASSERT_FALSE(childLife.destroyed);
    EXPECT_EQ(p.Get(), child);
    EXPECT_EQ(child->GetRefCount(), 1u);
    p.Release();
    EXPECT_TRUE(childLife.destroyed);
}

TEST_F(InterfacePtr, AddressOfReleasesBeforeTheCalleeWrites) {
    Lifetime oldLife, newLife;
    OxaInterfacePtr<SharedThing> p = Make(oldLife);
    Shared* made = nullptr;
    auto create = [&](SharedThing** out) {
        EXPECT_TRUE(oldLife.destroyed);  // released before the callee runs
        EXPECT_EQ(*out, nullptr);
        made = Make(newLife);
        // The callee hands over a reference that it has already taken. The pointer adopts it
        // without acquiring again, hence the count of 1 below.
        made->Acquire();
        *out = made;
    };
    // Taking the address releases the held object and clears the pointer first. Otherwise the
    // callee would overwrite it and the old reference would be lost.
    create(&p);
    EXPECT_EQ(p.Get(), made);
    EXPECT_EQ(Count(p.Get()), 1u);
    p.Release();
    EXPECT_TRUE(newLife.destroyed);
}

TEST_F(InterfacePtr, DestructorReleases) {
    Lifetime life;
    Shared* s = Make(life);
    // A reference held by hand, so the object outlives p and its count can be read after the scope
    // ends.
    s->Acquire();
    {
        OxaInterfacePtr<SharedThing> p = s;
        EXPECT_EQ(s->GetRefCount(), 2u);
    }
    EXPECT_EQ(s->GetRefCount(), 1u);
    s->Release();
    EXPECT_TRUE(life.destroyed);
}

}  // namespace
