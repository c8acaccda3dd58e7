/*
 * Checks how a variant's tag governs comparison and typed access. The first test compares pairs
 * from a table, some of them built with hand-set tags that the constructors used here do not give.
 * The second stores one value of each of five types through the typed setters, reads the tags back
 * as raw variants, then reads the values through the typed getters, including reads that must be
 * refused. Both use counted images as interface values and release their own reference at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "oxa/property_storage_impl.h"
#include "support/counting_image.h"

using namespace oxa;

namespace {

// Sets the tag directly and writes only the 32-bit member, so a case can pair any tag number with
// chosen bits.
OxaVariant Tagged(oxa_uint32 tag, oxa_uint32 low) {
    OxaVariant v;
    v.type = OxaVariantType{tag};
    v.value.uint32Value = low;
    return v;
}

TEST(OxaVariant, EqualityByTag) {
    testing_support::RefLog log;
    auto* a = testing_support::CountingImage::Create(&log);
    auto* b = testing_support::CountingImage::Create(&log);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        OxaVariant x, y;
        bool equal;
    };
    // The tags must match before values count: 5 and 5u differ although their bits agree. Floats
    // compare as numbers, so NaN differs from itself while 0.0 equals -0.0 despite different bits.
    // Interfaces compare by pointer, and a tag above 8 is unequal even to an identical copy.
    const Case cases[] = {
        {"empty", OxaVariant(), OxaVariant(), true},
        {"bool same", OxaVariant(true), OxaVariant(true), true},
        {"bool differs", OxaVariant(true), OxaVariant(false), false},
        {"int32 same", OxaVariant(-7), OxaVariant(-7), true},
        {"int32 against uint32", OxaVariant(5), OxaVariant(5u), false},
        {"int32 against empty", OxaVariant(0), OxaVariant(), false},
        {"tag 4 same bits", Tagged(4, 9), Tagged(4, 9), true},
        {"tag 5 other bits", Tagged(5, 9), Tagged(5, 8), false},
        {"float NaN", OxaVariant(nan), OxaVariant(nan), false},
        {"float signed zeros", OxaVariant(0.0f), OxaVariant(-0.0f), true},
        {"double same", OxaVariant(1.5), OxaVariant(1.5), true},
        {"double against float", OxaVariant(1.5), OxaVariant(1.5f), false},
        {"interface same", OxaVariant(static_cast<OxaInterface*>(a)), OxaVariant(static_cast<OxaInterface*>(a)),
         true},
        {"interface differs", OxaVariant(static_cast<OxaInterface*>(a)), OxaVariant(static_cast<OxaInterface*>(b)),
         false},
        {"tag above 8", Tagged(9, 1), Tagged(9, 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.x == c.y, c.equal) << c.what;
    a->Release();
    b->Release();
}

// The typed wrappers build the value's tag and read only that tag back.
TEST(OxaVariant, TypedWrappersKeepTags) {
    testing_support::RefLog log;
    auto* image = testing_support::CountingImage::Create(&log);
    OxaPropertyStorageImpl storage;
    ASSERT_EQ(storage.SetProperty(L"b", true), OxaResult::Ok);
    // The braced types choose the tag: a signed -3 is stored as Int32, and the unsigned 3 on the
    // next line as UInt32.
    ASSERT_EQ(storage.SetProperty(L"i", oxa_int32{-3}), OxaResult::Ok);
    ASSERT_EQ(storage.SetProperty(L"u", oxa_uint32{3}), OxaResult::Ok);
    ASSERT_EQ(storage.SetProperty(L"f", 0.25f), OxaResult::Ok);
    ASSERT_EQ(storage.SetProperty(L"p", image), OxaResult::Ok);

    const struct {
        const wchar_t* name;
        OxaVariantType tag;
    } stored[] = {{L"b", OxaVariantType::Bool},
                  {L"i", OxaVariantType::Int32},
                  {L"u", OxaVariantType::UInt32},
                  {L"f", OxaVariantType::Float},
                  {L"p", OxaVariantType::Interface}};
    // Reading through the untyped call shows the stored tag itself, before any typed getter can
    // check it.
    for (const auto& s : stored) {
        OxaVariant v;
        ASSERT_EQ(storage.GetPropertyVariant(s.name, &v), OxaResult::Ok);
        EXPECT_EQ(v.type, s.tag);
    }

    bool b = false;
    oxa_int32 i = 0;
    oxa_uint32 u = 0;
    oxa_float f = 0;
    OxaInterface* p = nullptr;
    EXPECT_EQ(storage.GetProperty(L"b", &b), OxaResult::Ok);
    EXPECT_EQ(storage.GetProperty(L"i", &i), OxaResult::Ok);
    EXPECT_EQ(storage.GetProperty(L"u", &u), OxaResult::Ok);
    EXPECT_EQ(storage.GetProperty(L"f", &f), OxaResult::Ok);
    EXPECT_EQ(storage.GetProperty(L"p", &p), OxaResult::Ok);
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(p, static_cast<OxaInterface*>(image));

    // Another tag gives 10, an absent name 7; the output stays as it was.
    oxa_int32 untouched = 42;
    // The stored 3 would fit a signed integer, yet the read is refused: getters match tags and do
    // not convert. Starting at 42 makes any write to the output visible.
    EXPECT_EQ(storage.GetProperty(L"u", &untouched), OxaResult::InvalidType);
    EXPECT_EQ(storage.GetProperty(L"b", &untouched), OxaResult::InvalidType);
    EXPECT_EQ(storage.GetProperty(L"absent", &untouched), OxaResult::NoProperty);
    EXPECT_EQ(untouched, 42);
    image->Release();
}

}  // namespace
