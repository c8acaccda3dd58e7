/*
 * Checks the fixed table of named variant values on which property lookups rest. A name is looked
 * up across the whole table; a new one goes into the slot at the insert position, which then moves
 * on to the next free slot. Setting a known name replaces its value in place. Removing frees the
 * slot, except for a declared item, which stays and reads its default again. Stored interfaces are
 * followed by counting references, and trace captures show which refusals report a failed
 * condition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "oxa/property_storage_impl.h"
#include "support/counting_image.h"
#include "support/failed_condition.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::CountingImage;
using testing_support::RefLog;

namespace {

// The capacity serves as a slot number that cannot exist: Find returns it for an unknown name, and
// the insert position takes this value when the table is full.
constexpr oxa_uint32 kAbsent = OxaPropertyStorageImpl::MaximumCapacity;

// Insertions take the insert position, which moves down to a freed slot and
// forward past taken ones; every item stays findable across the gaps.
TEST(OxaPropertyStorageImpl, SlotsAndInsertPosition) {
    testing_support::TraceCapture traces;
    OxaPropertyStorageImpl storage;
    enum Op { Insert, Remove };
    // Removing B moves the insert position from 4 down to 1; removing D at slot 3 leaves it at 1,
    // since 3 is higher. E then takes slot 1, and the position passes C in slot 2 and stops at 3.
    // F takes 3 and the position moves to 4. The last step sets A again, so nothing moves.
    const struct Step {
        Op op;
        const wchar_t* name;
        oxa_uint32 slot;  // of the inserted or removed item
        oxa_uint32 insertPosition;
        oxa_uint32 itemsCount;
    } steps[] = {
        {Insert, L"A", 0, 1, 1}, {Insert, L"B", 1, 2, 2}, {Insert, L"C", 2, 3, 3}, {Insert, L"D", 3, 4, 4},
        {Remove, L"B", 1, 1, 3}, {Remove, L"D", 3, 1, 2}, {Insert, L"E", 1, 3, 3}, {Insert, L"F", 3, 4, 4},
        {Insert, L"A", 0, 4, 4},
    };
    std::vector<std::wstring> live;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.op == Insert ? "insert " : "remove ") << static_cast<char>(*s.name));
        if (s.op == Insert) {
            ASSERT_EQ(storage.SetProperty(s.name, oxa_int32{1}), OxaResult::Ok);
            // Setting a known name does not raise the count, so A is not listed a second time in
            // the last step.
            if (storage.GetItemsCount() > live.size()) live.push_back(s.name);
        } else {
            // The slot is checked before the removal, because the name cannot be found afterwards.
            ASSERT_EQ(storage.Find(s.name), s.slot);
            ASSERT_EQ(storage.RemoveProperty(s.name), OxaResult::Ok);
            live.erase(std::find(live.begin(), live.end(), s.name));
        }
        EXPECT_EQ(storage.GetInsertPosition(), s.insertPosition);
        EXPECT_EQ(storage.GetItemsCount(), s.itemsCount);
        if (s.op == Insert) {
            EXPECT_EQ(storage.Find(s.name), s.slot);
        }
        // With B removed, C and D lie behind an empty slot, so a search that ended at the first
        // gap would miss them.
        for (const std::wstring& name : live) EXPECT_TRUE(storage.HasProperty(name.c_str())) << "lost an item";
    }
    OxaVariant v;
    EXPECT_EQ(storage.GetPropertyVariant(L"B", &v), OxaResult::NoProperty);
    EXPECT_EQ(storage.RemoveProperty(L"D"), OxaResult::NoProperty);
    EXPECT_EQ(storage.Find(nullptr), kAbsent);
    EXPECT_TRUE(traces.Records().empty());
}

TEST(OxaPropertyStorageImpl, TableHoldsAtMost128Names) {
    testing_support::TraceCapture traces;
    OxaPropertyStorageImpl storage;
    // Any tag is accepted for a new name.
    for (int i = 0; i < 128; ++i) {
        const std::wstring name = L"key" + std::to_wstring(i);
        // Alternates Float and Bool values, so the table fills with mixed tags.
        const OxaResult r = i % 2 ? storage.SetProperty(name.c_str(), 1.5f) : storage.SetProperty(name.c_str(), true);
        ASSERT_EQ(r, OxaResult::Ok) << i;
    }
    EXPECT_EQ(storage.GetInsertPosition(), kAbsent);
    EXPECT_EQ(storage.SetProperty(L"one too many", oxa_int32{0}), OxaResult::OutOfMemory);
    // Known names can still be set.
    EXPECT_EQ(storage.SetProperty(L"key127", oxa_int32{0}), OxaResult::Ok);
    EXPECT_EQ(storage.Find(L"key127"), 127u);

    // The one freed slot, 57, is reused by the next new name, after which the table is full again.
    ASSERT_EQ(storage.RemoveProperty(L"key57"), OxaResult::Ok);
    EXPECT_EQ(storage.GetInsertPosition(), 57u);
    ASSERT_EQ(storage.SetProperty(L"new", oxa_int32{0}), OxaResult::Ok);
    EXPECT_EQ(storage.Find(L"new"), 57u);
    EXPECT_EQ(storage.SetProperty(L"again too many", oxa_int32{0}), OxaResult::OutOfMemory);
    EXPECT_EQ(storage.GetItemsCount(), 128u);
    // Running out of slots is reported by the result code alone and leaves no trace record.
    EXPECT_TRUE(traces.Records().empty());
}

// A declared item reads its default until set, and again after removal.
TEST(OxaPropertyStorageImpl, DeclaredItemReadsDefault) {
    const OxaPropertyInfo info{L"Level", L"", OxaVariantType::Int32, OxaVariant(5), OxaVariant(0), OxaVariant(9),
                               0, nullptr};
    OxaPropertyStorageImpl storage;
    // Works on the item directly, since this class takes a declaration through the item and not by
    // a call of its own. The record is created before the storage and so outlives it.
    const oxa_uint32 slot = storage.FindOrInsert(L"Level");
    ASSERT_EQ(slot, 0u);
    storage.GetItem(slot)->SetInfo(&info);

    oxa_int32 level = 0;
    EXPECT_EQ(storage.GetProperty(L"Level", &level), OxaResult::Ok);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(storage.SetProperty(L"Level", oxa_int32{7}), OxaResult::Ok);
    EXPECT_EQ(storage.GetProperty(L"Level", &level), OxaResult::Ok);
    EXPECT_EQ(level, 7);
    // The declared type is enforced.
    EXPECT_EQ(storage.SetProperty(L"Level", 7.5f), OxaResult::InvalidType);
    EXPECT_EQ(storage.GetProperty(L"Level", &level), OxaResult::Ok);
    EXPECT_EQ(level, 7);

    // The removal clears the value but keeps the item and its slot, because it is declared. The
    // read then falls back from 7 to 5.
    EXPECT_EQ(storage.RemoveProperty(L"Level"), OxaResult::Ok);
    EXPECT_EQ(storage.Find(L"Level"), slot);
    EXPECT_EQ(storage.GetProperty(L"Level", &level), OxaResult::Ok);
    EXPECT_EQ(level, 5);
}

// One reference per stored interface: acquired when stored, released when
// replaced (by any tag), removed or destroyed.
TEST(OxaPropertyStorageImpl, InterfaceValuesHoldOneReference) {
    // The logs count from the start of the test, so each row gives running totals and not the
    // change made by its step.
    RefLog logA, logB;
    CountingImage* a = CountingImage::Create(&logA);
    CountingImage* b = CountingImage::Create(&logB);
    // Held by a pointer so that destroying the storage can be one of the steps.
    auto storage = std::make_unique<OxaPropertyStorageImpl>();
    enum Action { SetA, SetB, SetInt, Remove, Destroy };
    const struct Step {
        const char* what;
        Action action;
        const wchar_t* name;
        int acquiresA, releasesA, acquiresB, releasesB;
    } steps[] = {
        {"store A", SetA, L"X", 1, 0, 0, 0},
        {"store A again", SetA, L"X", 1, 0, 0, 0},
        {"replace by B", SetB, L"X", 1, 1, 1, 0},
        {"replace by an Int32", SetInt, L"X", 1, 1, 1, 1},
        {"store A again", SetA, L"X", 2, 1, 1, 1},
        {"remove", Remove, L"X", 2, 2, 1, 1},
        {"store B elsewhere", SetB, L"Y", 2, 2, 2, 1},
        {"destroy", Destroy, nullptr, 2, 2, 2, 2},
    };
    for (const Step& s : steps) {
        switch (s.action) {
            case SetA: ASSERT_EQ(storage->SetProperty(s.name, a), OxaResult::Ok); break;
            case SetB: ASSERT_EQ(storage->SetProperty(s.name, b), OxaResult::Ok); break;
            case SetInt: ASSERT_EQ(storage->SetProperty(s.name, oxa_int32{3}), OxaResult::Ok); break;
            case Remove: ASSERT_EQ(storage->RemoveProperty(s.name), OxaResult::Ok); break;
            case Destroy: storage.reset(); break;
        }
        EXPECT_EQ(logA.acquires, s.acquiresA) << s.what;
        EXPECT_EQ(logA.releases, s.releasesA) << s.what;
        EXPECT_EQ(logB.acquires, s.acquiresB) << s.what;
        EXPECT_EQ(logB.releases, s.releasesB) << s.what;
    }
    // The remaining reference is the one each image was created with. It is given up below, and
    // only then are both images destroyed.
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();
    b->Release();
    EXPECT_EQ(logA.destroyed + logB.destroyed, 2);
}

TEST(OxaPropertyStorageImpl, StoredInterfaceOutlivesItsCreator) {
    RefLog log;
    OxaPropertyStorageImpl storage;
    {
        // The assignment through *& hands the creation reference to the smart pointer, which drops
        // it at the end of this block. From then on the storage's reference is the one that keeps
        // the image alive, until the removal.
        OxaInterfacePtr<OxaImage> image;
        *&image = CountingImage::Create(&log);
        ASSERT_EQ(storage.SetProperty(L"StoredImageY", image.Get()), OxaResult::Ok);
    }
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_EQ(storage.RemoveProperty(L"StoredImageY"), OxaResult::Ok);
    EXPECT_EQ(log.destroyed, 1);
}

// A null name gives the same code as a full table and creates no item. A null output pointer is
// the one case of the two that reports a failed condition.
TEST(OxaPropertyStorageImpl, NullArgumentsAreRefused) {
    testing_support::TraceCapture traces;
    OxaPropertyStorageImpl storage;
    EXPECT_EQ(storage.SetProperty(nullptr, true), OxaResult::OutOfMemory);
    EXPECT_EQ(storage.GetItemsCount(), 0u);
    EXPECT_EQ(storage.GetPropertyVariant(L"x", nullptr), OxaResult::InvalidPointer);
    testing_support::ExpectOnlyFailedCondition(
        traces, L"impl/components/VideoProcessor/oxa/sources/src/oxapropertystorageimpl", L"out != NULL");
}

}  // namespace
