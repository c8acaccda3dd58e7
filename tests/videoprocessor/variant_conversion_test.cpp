// Conversions between the host's variants and the framework's.
#include <gtest/gtest.h>

#include "videoprocessor/variant_conversion.h"

namespace {

using namespace qor;
using oxa::OxaVariant;
using oxa::OxaVariantType;

// One output variant is reused throughout, so each type check also shows that the previous result
// was replaced. Both 32-bit integer types widen to INT64 but keep their value: -5 stays -5 and
// 0xFFFFFFFF becomes 4294967295.
TEST(VariantConversion, OxaToHost) {
    QORVariant out;
    ASSERT_EQ(FromOxaVariantToQORVariant(OxaVariant(oxa::oxa_int32{-5}), out), QOR_OK);
    EXPECT_EQ(out.type, QOR_VARIANT_INT64);
    EXPECT_EQ(out.int64Val, -5);  // sign-extended
    ASSERT_EQ(FromOxaVariantToQORVariant(OxaVariant(oxa::oxa_uint32{0xFFFFFFFFu}), out), QOR_OK);
    EXPECT_EQ(out.int64Val, 0xFFFFFFFFll);  // zero-extended
    // 0.25 is exact in binary, so the widened value can be compared for equality.
    ASSERT_EQ(FromOxaVariantToQORVariant(OxaVariant(0.25f), out), QOR_OK);
    EXPECT_EQ(out.type, QOR_VARIANT_DOUBLE);
    EXPECT_EQ(out.doubleVal, 0.25);
    ASSERT_EQ(FromOxaVariantToQORVariant(OxaVariant(true), out), QOR_OK);
    EXPECT_EQ(out.type, QOR_VARIANT_BOOL);
    ASSERT_EQ(FromOxaVariantToQORVariant(OxaVariant(), out), QOR_OK);
    EXPECT_EQ(out.type, QOR_VARIANT_EMPTY);

    // A type value the conversion does not accept is an invalid argument, whereas an interface
    // gets a different error, QOR_INVALID_TYPE.
    oxa::OxaVariant kind4;
    kind4.type = static_cast<OxaVariantType>(4);
    EXPECT_EQ(FromOxaVariantToQORVariant(kind4, out), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(FromOxaVariantToQORVariant(OxaVariant(static_cast<oxa::OxaInterface*>(nullptr)), out),
              QOR_INVALID_TYPE);
}

// The declared type decides the result's type, whatever the host variant holds: the same string
// "7" becomes an integer, a float or a double.
TEST(VariantConversion, HostToOxaByDeclaredType) {
    QORVariant text;
    QORVariantAssignString(&text, L"7");
    QORVariant empty;
    QORVariant big;
    QORVariantAssignInt64(&big, 0x100000002ll);
    OxaVariant out;

    ASSERT_EQ(FromQORVariantToOxaVariant(text, OxaVariantType::Int32, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(oxa::oxa_int32{7}));
    ASSERT_EQ(FromQORVariantToOxaVariant(big, OxaVariantType::UInt32, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(oxa::oxa_uint32{2}));  // low 32 bits
    ASSERT_EQ(FromQORVariantToOxaVariant(empty, OxaVariantType::Bool, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(false));
    ASSERT_EQ(FromQORVariantToOxaVariant(text, OxaVariantType::Float, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(7.0f));
    ASSERT_EQ(FromQORVariantToOxaVariant(text, OxaVariantType::Double, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(7.0));
    // Text that is not a number converts to 0 with QOR_OK, so a caller cannot tell it from a real
    // "0".
    QORVariant bad;
    QORVariantAssignString(&bad, L"seven");
    ASSERT_EQ(FromQORVariantToOxaVariant(bad, OxaVariantType::Int32, out), QOR_OK);
    EXPECT_EQ(out, OxaVariant(oxa::oxa_int32{0}));

    // Empty and Interface are no targets for a conversion, even from a valid source.
    EXPECT_EQ(FromQORVariantToOxaVariant(text, OxaVariantType::Empty, out), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(FromQORVariantToOxaVariant(text, OxaVariantType::Interface, out), QOR_INVALID_ARGUMENT);
}

}  // namespace
