/*
 * Checks a property storage that adds declarations, bindings and defaults to named variant values.
 * A declaration adds a record and gives the item its type and default. A binding adds a record
 * too, but sends reads and writes on to a property of another storage, so the value lives in the
 * target alone. Both kinds of record share one table of 128. The last test repeats the main calls
 * through a class that forwards to a storage it owns.
 */
#include <gtest/gtest.h>

#include <string>

#include "oxa/property_storage_ex_agregated.h"
#include "oxa/property_storage_ex_impl.h"
#include "support/failed_condition.h"
#include "support/trace_capture.h"

using namespace oxa;

namespace {

// The values have gaps, so a list position cannot pass for a value: 3 lies inside the range but is
// not listed. The last entry, with a null name, ends the list.
const OxaEnumEntry kModes[] = {{0, L"Off"}, {2, L"Fast"}, {5, L"Best"}, {-1, nullptr}};
const OxaEnumEntry kNoModes[] = {{-1, nullptr}};

// The limits are 0 to 100, and limits and default are all Int32, so the declaration is valid for
// any default of that type.
OxaPropertyInfo IntInfo(const wchar_t* name, oxa_int32 def, const wchar_t* description = L"int") {
    return {name, description, OxaVariantType::Int32, OxaVariant(def), OxaVariant(0), OxaVariant(100), 1, nullptr};
}

// The limits are Empty, which is accepted when the default is in the list. The default is passed
// as a variant so that a test can give it a tag other than Int32.
OxaPropertyInfo EnumInfo(const wchar_t* name, OxaVariant def, const OxaEnumEntry* list) {
    return {name, L"enum", OxaVariantType::Int32, def, OxaVariant(), OxaVariant(), 0, list};
}

// Tags are compared with the default's tag and not with the type field: a UInt32 declaration whose
// three values are all Bool is accepted, while an Int32 default with a UInt32 minimum is refused.
// With a list, the default must be Int32 and equal to a listed value, so 5 passes, 3 fails, and
// 2.0f fails by its tag.
TEST(OxaPropertyStorageExImpl, DeclarationValidation) {
    const struct Case {
        const char* what;
        OxaPropertyInfo info;
        OxaResult result;
    } cases[] = {
        {"int range", IntInfo(L"P", 5), OxaResult::Ok},
        {"empty default",
         {L"P", L"", OxaVariantType::Empty, OxaVariant(), OxaVariant(), OxaVariant(), 0, nullptr},
         OxaResult::InvalidType},
        {"minimum of another tag",
         {L"P", L"", OxaVariantType::Int32, OxaVariant(5), OxaVariant(0u), OxaVariant(9), 0, nullptr},
         OxaResult::InvalidType},
        {"maximum of another tag",
         {L"P", L"", OxaVariantType::Float, OxaVariant(0.5f), OxaVariant(0.0f), OxaVariant(1.0), 0, nullptr},
         OxaResult::InvalidType},
        {"type field is not checked",
         {L"P", L"", OxaVariantType::UInt32, OxaVariant(true), OxaVariant(false), OxaVariant(true), 0, nullptr},
         OxaResult::Ok},
        {"listed default", EnumInfo(L"P", OxaVariant(5), kModes), OxaResult::Ok},
        {"unlisted default", EnumInfo(L"P", OxaVariant(3), kModes), OxaResult::InvalidValue},
        {"terminator value is not listed", EnumInfo(L"P", OxaVariant(-1), kModes), OxaResult::InvalidValue},
        {"empty list", EnumInfo(L"P", OxaVariant(0), kNoModes), OxaResult::InvalidValue},
        {"float default with a list", EnumInfo(L"P", OxaVariant(2.0f), kModes), OxaResult::InvalidType},
        {"uint32 default with a list", EnumInfo(L"P", OxaVariant(2u), kModes), OxaResult::InvalidType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new storage, because the name P would otherwise remain from the case
        // before.
        OxaPropertyStorageExImpl storage;
        ASSERT_EQ(storage.AddPropertyInfo(&c.info), c.result);
        // The item exists either way; only a valid declaration is kept.
        EXPECT_TRUE(storage.HasProperty(L"P"));
        const bool declared = c.result == OxaResult::Ok;
        EXPECT_EQ(storage.GetPropertyInfoCount(), declared ? 1u : 0u);
        EXPECT_EQ(storage.GetPropertyInfo(L"P") != nullptr, declared);
        // The variant starts as 7, so reading back Empty proves that the call wrote to it. A
        // refused declaration still leaves an item that can be read, with an Empty value.
        OxaVariant v(7);
        ASSERT_EQ(storage.GetPropertyVariant(L"P", &v), OxaResult::Ok);
        EXPECT_EQ(v, declared ? c.info.defaultValue : OxaVariant());
        if (!declared) {
            EXPECT_EQ(storage.SetProperty(L"P", 0.5f), OxaResult::Ok) << "undeclared takes any tag";
        }
    }
    OxaPropertyStorageExImpl storage;
    EXPECT_EQ(storage.AddPropertyInfo(nullptr), OxaResult::InvalidPointer);
}

// A declared property accepts new values of its own tag and refuses others, and a refused write
// leaves the value at 6. Reading before any write gives the default of 4.
TEST(OxaPropertyStorageExImpl, DeclaredPropertiesKeepTheirType) {
    OxaPropertyStorageExImpl storage;
    const OxaPropertyInfo info{L"Count", L"", OxaVariantType::UInt32, OxaVariant(4u), OxaVariant(0u),
                               OxaVariant(8u), 0, nullptr};
    ASSERT_EQ(storage.AddPropertyInfo(&info), OxaResult::Ok);
    oxa_uint32 count = 0;
    EXPECT_EQ(storage.GetProperty(L"Count", &count), OxaResult::Ok);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(storage.SetProperty(L"Count", oxa_uint32{6}), OxaResult::Ok);
    EXPECT_EQ(storage.SetProperty(L"Count", 1.0f), OxaResult::InvalidType);
    EXPECT_EQ(storage.GetProperty(L"Count", &count), OxaResult::Ok);
    EXPECT_EQ(count, 6u);
    // Undeclared names are stored too, but nothing is ever removed.
    EXPECT_EQ(storage.SetProperty(L"Scratch", true), OxaResult::Ok);
    EXPECT_TRUE(storage.HasProperty(L"Scratch"));
    // The result is the same for declared, undeclared and absent names, so it says nothing about
    // whether the name exists.
    EXPECT_EQ(storage.RemoveProperty(L"Count"), OxaResult::WrongState);
    EXPECT_EQ(storage.RemoveProperty(L"Scratch"), OxaResult::WrongState);
    EXPECT_EQ(storage.RemoveProperty(L"absent"), OxaResult::WrongState);
    EXPECT_TRUE(storage.HasProperty(L"Scratch"));
    OxaVariant v;
    EXPECT_EQ(storage.GetPropertyVariant(L"absent", &v), OxaResult::NoProperty);
}

// Declaring a name twice keeps both records. The item follows the second, so its value reads 2,
// while a lookup of the record by name finds the first, with default 1. The second record is
// reached by its index.
TEST(OxaPropertyStorageExImpl, RedeclarationTakesTheNewerRecord) {
    OxaPropertyStorageExImpl storage;
    const OxaPropertyInfo first = IntInfo(L"P", 1), second = IntInfo(L"P", 2);
    ASSERT_EQ(storage.AddPropertyInfo(&first), OxaResult::Ok);
    ASSERT_EQ(storage.AddPropertyInfo(&second), OxaResult::Ok);
    EXPECT_EQ(storage.GetPropertyInfoCount(), 2u);
    oxa_int32 value = 0;
    EXPECT_EQ(storage.GetProperty(L"P", &value), OxaResult::Ok);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(storage.GetPropertyInfo(L"P")->defaultValue, OxaVariant(1));
    EXPECT_EQ(storage.GetPropertyInfoAt(1)->defaultValue, OxaVariant(2));
    EXPECT_EQ(storage.GetPropertyInfoAt(2), nullptr);
}

// All 128 declarations use one name, so a single item exists and the limit reached is that of the
// records, not of the names.
TEST(OxaPropertyStorageExImpl, DeclarationTableHolds128) {
    testing_support::TraceCapture traces;
    OxaPropertyStorageExImpl storage;
    const OxaPropertyInfo info = IntInfo(L"P", 1);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(storage.AddPropertyInfo(&info), OxaResult::Ok);
    EXPECT_TRUE(traces.Records().empty());
    EXPECT_EQ(storage.AddPropertyInfo(&info), OxaResult::OutOfMemory);
    OxaPropertyStorageExImpl other;
    ASSERT_EQ(other.AddPropertyInfo(&info), OxaResult::Ok);
    // A binding needs a record as well and is refused for the same reason. The check comes before
    // the item is made, so Q does not exist afterwards.
    EXPECT_EQ(storage.BindProperty(&other, L"P", L"Q"), OxaResult::OutOfMemory);
    EXPECT_EQ(storage.GetPropertyInfoCount(), 128u);
    EXPECT_FALSE(storage.HasProperty(L"Q"));

    // Each of the two refusals leaves one trace record, and both name the same condition.
    EXPECT_EQ(traces.Records().size(), 2u);
    testing_support::ExpectOnlyFailedCondition(
        traces, L"impl/components/VideoProcessor/oxa/sources/src/oxapropertystorageeximpl",
        L"m_infoCount < MaximumCapacity");
}

class BindingTest : public testing::Test {
protected:
    void SetUp() override {
        const OxaPropertyInfo strength = IntInfo(L"Strength", 50, L"target's strength");
        const OxaPropertyInfo mode = EnumInfo(L"Mode", OxaVariant(2), kModes);
        m_strength = strength;
        m_mode = mode;
        ASSERT_EQ(m_target.AddPropertyInfo(&m_strength), OxaResult::Ok);
        ASSERT_EQ(m_target.AddPropertyInfo(&m_mode), OxaResult::Ok);
    }
    // The records are declared before the storages and so are destroyed after them; the storages
    // were given their addresses.
    OxaPropertyInfo m_strength{}, m_mode{};
    OxaPropertyStorageExImpl m_target;
    OxaPropertyStorageExImpl m_pipeline;
};

// The order matters: Strength is bound once with success, and the later calls then collide with
// it. A local name is refused whether it is taken by a binding or by a declaration.
TEST_F(BindingTest, BindingFailures) {
    EXPECT_EQ(m_pipeline.BindProperty(&m_target, L"Missing"), OxaResult::NoProperty);
    EXPECT_EQ(m_pipeline.BindProperty(&m_target, OXA_PROPERTY_ID("Strength")), OxaResult::Ok);
    EXPECT_EQ(m_pipeline.BindProperty(&m_target, L"Strength"), OxaResult::InvalidArgument);
    EXPECT_EQ(m_pipeline.BindProperty(&m_target, L"Mode", L"Strength"), OxaResult::InvalidArgument);
    const OxaPropertyInfo own = IntInfo(L"Own", 1);
    ASSERT_EQ(m_pipeline.AddPropertyInfo(&own), OxaResult::Ok);
    EXPECT_EQ(m_pipeline.BindProperty(&m_target, L"Mode", L"Own"), OxaResult::InvalidArgument);
    EXPECT_EQ(m_pipeline.BindProperty(nullptr, L"Mode"), OxaResult::InvalidPointer);
    // One binding and one declaration are counted; the refused calls added no record.
    EXPECT_EQ(m_pipeline.GetPropertyInfoCount(), 2u);
}

// One property is bound under its own name and the other under a local name with its own
// description. The test then follows values in both directions.
TEST_F(BindingTest, BoundPropertiesReachTheTarget) {
    ASSERT_EQ(m_pipeline.BindProperty(&m_target, OXA_PROPERTY_ID("Strength")), OxaResult::Ok);
    ASSERT_EQ(m_pipeline.BindProperty(&m_target, L"Mode", L"DeintMode", L"local description"), OxaResult::Ok);
    EXPECT_EQ(m_pipeline.GetPropertyInfoCount(), 2u);
    EXPECT_TRUE(m_pipeline.HasProperty(L"Strength"));
    EXPECT_TRUE(m_pipeline.HasProperty(L"DeintMode"));
    // The target's name is not visible here once a local name has been given.
    EXPECT_FALSE(m_pipeline.HasProperty(L"Mode"));

    const OxaPropertyInfo* strength = m_pipeline.GetPropertyInfo(L"Strength");
    ASSERT_NE(strength, nullptr);
    // Without a local description the target's text is used.
    EXPECT_STREQ(strength->description, L"target's strength");
    const OxaPropertyInfo* mode = m_pipeline.GetPropertyInfoAt(1);
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->name, L"DeintMode");
    EXPECT_STREQ(mode->description, L"local description");
    // This compares addresses: the bound record refers to the same list as the target and not to a
    // copy.
    EXPECT_EQ(mode->enumList, kModes);

    oxa_int32 value = 0;
    // Nothing has been written yet, so the 2 is the target's default, read through the binding.
    EXPECT_EQ(m_pipeline.GetProperty(L"DeintMode", &value), OxaResult::Ok);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(m_pipeline.SetProperty(L"DeintMode", oxa_int32{5}), OxaResult::Ok);
    EXPECT_EQ(m_target.GetProperty(L"Mode", &value), OxaResult::Ok);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(m_pipeline.SetProperty(L"Strength", oxa_int32{80}), OxaResult::Ok);
    EXPECT_EQ(m_target.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 80);
    // The target's declared type applies; no value lives in the binding storage.
    EXPECT_EQ(m_pipeline.SetProperty(L"Strength", true), OxaResult::InvalidType);
    // A write made directly on the target shows through the binding, which would fail if the
    // binding kept a value of its own.
    EXPECT_EQ(m_target.SetProperty(L"Strength", oxa_int32{81}), OxaResult::Ok);
    EXPECT_EQ(m_pipeline.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 81);
}

// Defaults are written in declaration order; the result is that of setting
// the first binding's target property once more.
TEST(OxaPropertyStorageExImpl, ResetToDefaults) {
    // Declared UInt32 with an Int32 default: a valid declaration whose default cannot be set.
    const OxaPropertyInfo broken{L"Broken", L"", OxaVariantType::UInt32, OxaVariant(1), OxaVariant(0), OxaVariant(2),
                                 0, nullptr};
    const OxaPropertyInfo fine = IntInfo(L"Fine", 10);
    OxaPropertyStorageExImpl targetFine, targetBroken;
    ASSERT_EQ(targetFine.AddPropertyInfo(&fine), OxaResult::Ok);
    // This is accepted because all three values are Int32 and the type field is not compared with
    // them. Writing the default back is refused, since the item is declared UInt32.
    ASSERT_EQ(targetBroken.AddPropertyInfo(&broken), OxaResult::Ok);

    // The rows tell the two parts of the rule apart. An own default that is refused does not
    // change the result. With Broken bound first the result is InvalidType, yet Fine is still
    // reset. With Fine bound first the result is Ok, although Broken is refused after it.
    const struct Case {
        const char* what;
        bool ownBroken;
        OxaPropertyStorageEx* firstTarget;
        const wchar_t* firstName;
        OxaPropertyStorageEx* secondTarget;
        const wchar_t* secondName;
        OxaResult result;
    } cases[] = {
        {"no bindings, own default refused", true, nullptr, nullptr, nullptr, nullptr, OxaResult::Ok},
        {"first binding refused", false, &targetBroken, L"Broken", &targetFine, L"Fine", OxaResult::InvalidType},
        {"second binding refused", false, &targetFine, L"Fine", &targetBroken, L"Broken", OxaResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The targets are shared by all cases, so Fine is set to 99 each time; otherwise a 10 left
        // by an earlier case would hide a missing reset.
        ASSERT_EQ(targetFine.SetProperty(L"Fine", oxa_int32{99}), OxaResult::Ok);
        OxaPropertyStorageExImpl storage;
        const OxaPropertyInfo own = IntInfo(L"Own", 3);
        ASSERT_EQ(storage.AddPropertyInfo(&own), OxaResult::Ok);
        if (c.ownBroken) {
            ASSERT_EQ(storage.AddPropertyInfo(&broken), OxaResult::Ok);
        }
        if (c.firstTarget) {
            ASSERT_EQ(storage.BindProperty(c.firstTarget, c.firstName), OxaResult::Ok);
        }
        if (c.secondTarget) {
            ASSERT_EQ(storage.BindProperty(c.secondTarget, c.secondName), OxaResult::Ok);
        }
        // Moves Own away from its default of 3, so that the later check shows a real reset.
        ASSERT_EQ(storage.SetProperty(L"Own", oxa_int32{7}), OxaResult::Ok);

        EXPECT_EQ(storage.ResetToDefaults(), c.result);
        oxa_int32 value = 0;
        EXPECT_EQ(storage.GetProperty(L"Own", &value), OxaResult::Ok);
        EXPECT_EQ(value, 3);
        const bool boundFine = c.firstTarget == &targetFine || c.secondTarget == &targetFine;
        EXPECT_EQ(targetFine.GetProperty(L"Fine", &value), OxaResult::Ok);
        // A bound Fine goes back to its default of 10. In the case without bindings it must keep
        // 99, because a storage resets only what it declares or binds.
        EXPECT_EQ(value, boundFine ? 10 : 99);
    }
}

// A filter exposes its feature's storage through the forwarding template.
class ForwardingFilter : public OxaPropertyStorageExAgregated<OxaPropertyStorageEx> {
protected:
    // Both overloads return the same member, so a value written through the mutable interface is
    // seen through the const one.
    OxaPropertyStorageEx* GetStorage() override { return &m_storage; }
    const OxaPropertyStorageEx* GetStorage() const override { return &m_storage; }

private:
    OxaPropertyStorageExImpl m_storage;
};

TEST(OxaPropertyStorageExAgregated, ForwardsEverySlot) {
    ForwardingFilter filter, sub;
    // The calls go through a reference to the interface, so they use its virtual methods as a
    // caller without knowledge of the concrete class would.
    OxaPropertyStorageEx& s = filter;
    const OxaPropertyInfo info = IntInfo(L"Strength", 50);
    EXPECT_EQ(s.AddPropertyInfo(nullptr), OxaResult::InvalidPointer);
    ASSERT_EQ(s.AddPropertyInfo(&info), OxaResult::Ok);
    ASSERT_EQ(sub.AddPropertyInfo(&info), OxaResult::Ok);
    // Source and target are both forwarding objects. A write to SubStrength passes through the
    // first filter's storage and then through the forwarding methods of sub before it reaches the
    // value.
    ASSERT_EQ(s.BindProperty(&sub, L"Strength", L"SubStrength"), OxaResult::Ok);
    EXPECT_EQ(s.GetPropertyInfoCount(), 2u);
    EXPECT_STREQ(s.GetPropertyInfoAt(1)->name, L"SubStrength");
    EXPECT_EQ(s.GetPropertyInfo(L"Strength")->defaultValue, OxaVariant(50));
    EXPECT_TRUE(s.HasProperty(L"SubStrength"));
    EXPECT_EQ(s.SetProperty(L"Strength", oxa_int32{1}), OxaResult::Ok);
    EXPECT_EQ(s.SetProperty(L"SubStrength", oxa_int32{2}), OxaResult::Ok);
    // The const reference makes the read go through the const side of the forwarding.
    const OxaPropertyStorage& readOnly = filter;
    oxa_int32 value = 0;
    EXPECT_EQ(readOnly.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(sub.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(s.RemoveProperty(L"Strength"), OxaResult::WrongState);
    // One call restores both values to 50: Strength from 1 in the filter's own storage, and the
    // bound property from 2 in sub.
    EXPECT_EQ(s.ResetToDefaults(), OxaResult::Ok);
    EXPECT_EQ(readOnly.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 50);
    EXPECT_EQ(sub.GetProperty(L"Strength", &value), OxaResult::Ok);
    EXPECT_EQ(value, 50);
}

}  // namespace
