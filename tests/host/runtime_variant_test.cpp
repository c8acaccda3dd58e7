// Variants: conversions between every type, failures that leave dst alone, owned strings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qor/property.h"
#include "qor/variant.h"

using namespace qor;

namespace {

// This and the next three helpers build a variant of one type and return it by value, so the
// tables below can be written as plain expressions.
QORVariant Bool(bool b) {
    QORVariant v;
    QORVariantAssignBool(&v, b);
    return v;
}
QORVariant Int(qor_int64 i) {
    QORVariant v;
    QORVariantAssignInt64(&v, i);
    return v;
}
QORVariant Dbl(double d) {
    QORVariant v;
    QORVariantAssignDouble(&v, d);
    return v;
}
QORVariant Str(const wchar_t* s) {
    QORVariant v;
    // Unlike the other assignments this one reports a result, so a failure shows up here and not
    // as a puzzling mismatch later.
    EXPECT_EQ(QORVariantAssignString(&v, s), QOR_OK);
    return v;
}

// Equal type and value; doubles compare bit for bit through ==, NaN equal to NaN.
::testing::AssertionResult Same(const QORVariantStruct& a, const QORVariantStruct& b) {
    // The type is compared first because it decides which value member may be read. With different
    // types the members below would not be comparable.
    if (a.type != b.type) return ::testing::AssertionFailure() << "type " << a.type << " != " << b.type;
    bool equal = true;
    switch (a.type) {
    case QOR_VARIANT_BOOL: equal = a.boolVal == b.boolVal; break;
    case QOR_VARIANT_INT64: equal = a.int64Val == b.int64Val; break;
    case QOR_VARIANT_DOUBLE:
        // NaN is unequal to itself under ==, so the second half is needed for two NaN values to
        // match.
        equal = a.doubleVal == b.doubleVal || (std::isnan(a.doubleVal) && std::isnan(b.doubleVal));
        break;
    // Wrapping one side makes this compare characters. Two plain pointers would differ even for
    // equal texts, since each variant has its own buffer.
    case QOR_VARIANT_STRING: equal = std::wstring(a.stringVal) == b.stringVal; break;
    // Empty variants have no value, so equal types are enough.
    default: break;
    }
    if (!equal) return ::testing::AssertionFailure() << "values differ";
    return ::testing::AssertionSuccess();
}

// One row of the conversion table, used both for converting into another variant and for
// converting in place. The name is printed on failure to tell the rows apart.
struct Conversion {
    const char* name;
    QORVariant src;
    QOR_VARIANT_TYPE type;
    QOR_RESULT result;
    QORVariant expected;  // ignored on failure
};

// The int64 range is half open when seen from a double: -2^63 is exact and converts, while 2^63 is
// one past the maximum and fails. Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
// The minimum is written as -9223372036854775807ll - 1 because the literal 9223372036854775808
// does not fit a long long before the minus is applied.
std::vector<Conversion> Conversions() {
    // NaN is neither zero nor non-zero and has no integer value, so converting it to bool or int64
    // fails instead of giving an arbitrary result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Strings may have blanks around them and a sign, but the rest must be used up: "  +77\t"
    // gives 77, "0x1F" gives 31 and "12abc" fails. "0x10000000000000000" is 2^64 and overflows.
    // Doubles become the short text that reads back as the same value, so 0.1 stays "0.1" and 1/3
    // takes 16 digits. 1e16 is written out in full, while 1.5e300 uses an exponent.
    return {
        {"empty to empty", QORVariant(), QOR_VARIANT_EMPTY, QOR_OK, QORVariant()},
        {"empty to bool", QORVariant(), QOR_VARIANT_BOOL, QOR_INVALID_TYPE, {}},
        {"empty to int64", QORVariant(), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"empty to double", QORVariant(), QOR_VARIANT_DOUBLE, QOR_INVALID_TYPE, {}},
        {"empty to string", QORVariant(), QOR_VARIANT_STRING, QOR_INVALID_TYPE, {}},
        {"string to empty", Str(L"x"), QOR_VARIANT_EMPTY, QOR_OK, QORVariant()},
        {"bool to int64", Bool(true), QOR_VARIANT_INT64, QOR_OK, Int(1)},
        {"bool to double", Bool(false), QOR_VARIANT_DOUBLE, QOR_OK, Dbl(0.0)},
        {"bool to string", Bool(true), QOR_VARIANT_STRING, QOR_OK, Str(L"true")},
        {"bool to string false", Bool(false), QOR_VARIANT_STRING, QOR_OK, Str(L"false")},
        {"int64 to bool", Int(-3), QOR_VARIANT_BOOL, QOR_OK, Bool(true)},
        {"int64 0 to bool", Int(0), QOR_VARIANT_BOOL, QOR_OK, Bool(false)},
        {"int64 to double", Int(-42), QOR_VARIANT_DOUBLE, QOR_OK, Dbl(-42.0)},
        {"int64 to string", Int(-9223372036854775807ll - 1), QOR_VARIANT_STRING, QOR_OK,
         Str(L"-9223372036854775808")},
        {"double to bool", Dbl(0.25), QOR_VARIANT_BOOL, QOR_OK, Bool(true)},
        {"double 0 to bool", Dbl(-0.0), QOR_VARIANT_BOOL, QOR_OK, Bool(false)},
        {"NaN to bool", Dbl(nan), QOR_VARIANT_BOOL, QOR_INVALID_TYPE, {}},
        {"double truncates", Dbl(2.9), QOR_VARIANT_INT64, QOR_OK, Int(2)},
        {"negative double truncates", Dbl(-2.9), QOR_VARIANT_INT64, QOR_OK, Int(-2)},
        {"double at int64 minimum", Dbl(-9223372036854775808.0), QOR_VARIANT_INT64, QOR_OK,
         Int(-9223372036854775807ll - 1)},
        {"double at 2^63", Dbl(9223372036854775808.0), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"double below int64", Dbl(-1e19), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"infinity to int64", Dbl(inf), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"NaN to int64", Dbl(nan), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"double to string", Dbl(0.1), QOR_VARIANT_STRING, QOR_OK, Str(L"0.1")},
        {"double to string exact", Dbl(1.0 / 3.0), QOR_VARIANT_STRING, QOR_OK, Str(L"0.3333333333333333")},
        {"whole double to string", Dbl(1500.0), QOR_VARIANT_STRING, QOR_OK, Str(L"1500")},
        {"large whole double", Dbl(1e16), QOR_VARIANT_STRING, QOR_OK, Str(L"10000000000000000")},
        {"huge double", Dbl(1.5e300), QOR_VARIANT_STRING, QOR_OK, Str(L"1.5e+300")},
        {"tiny double", Dbl(-2.5e-7), QOR_VARIANT_STRING, QOR_OK, Str(L"-2.5e-07")},
        {"largest double reads back", Dbl(1.7976931348623157e308), QOR_VARIANT_STRING, QOR_OK,
         Str(L"1.7976931348623157e+308")},
        {"string true", Str(L"true"), QOR_VARIANT_BOOL, QOR_OK, Bool(true)},
        {"string FALSE", Str(L" FALSE "), QOR_VARIANT_BOOL, QOR_OK, Bool(false)},
        {"string 1 to bool", Str(L"1"), QOR_VARIANT_BOOL, QOR_OK, Bool(true)},
        {"string 0 to bool", Str(L"0"), QOR_VARIANT_BOOL, QOR_OK, Bool(false)},
        {"string yes to bool", Str(L"yes"), QOR_VARIANT_BOOL, QOR_INVALID_TYPE, {}},
        {"empty string to bool", Str(L""), QOR_VARIANT_BOOL, QOR_INVALID_TYPE, {}},
        {"decimal string", Str(L"-1234"), QOR_VARIANT_INT64, QOR_OK, Int(-1234)},
        {"plus sign and blanks", Str(L"  +77\t"), QOR_VARIANT_INT64, QOR_OK, Int(77)},
        {"hex string", Str(L"0x1F"), QOR_VARIANT_INT64, QOR_OK, Int(31)},
        {"negative hex", Str(L"-0Xff"), QOR_VARIANT_INT64, QOR_OK, Int(-255)},
        {"int64 maximum", Str(L"9223372036854775807"), QOR_VARIANT_INT64, QOR_OK, Int(9223372036854775807ll)},
        {"int64 minimum", Str(L"-9223372036854775808"), QOR_VARIANT_INT64, QOR_OK, Int(-9223372036854775807ll - 1)},
        {"int64 overflow", Str(L"9223372036854775808"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"hex overflow", Str(L"0x10000000000000000"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"trailing text", Str(L"12abc"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"decimal point", Str(L"1.5"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"bare prefix", Str(L"0x"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"bare sign", Str(L"-"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"name to int64", Str(L"Bob"), QOR_VARIANT_INT64, QOR_INVALID_TYPE, {}},
        {"string to double", Str(L"-2.5e3"), QOR_VARIANT_DOUBLE, QOR_OK, Dbl(-2500.0)},
        {"integer string to double", Str(L"7"), QOR_VARIANT_DOUBLE, QOR_OK, Dbl(7.0)},
        {"double overflow", Str(L"1e999"), QOR_VARIANT_DOUBLE, QOR_INVALID_TYPE, {}},
        {"double trailing text", Str(L"2.5x"), QOR_VARIANT_DOUBLE, QOR_INVALID_TYPE, {}},
        {"empty string to double", Str(L""), QOR_VARIANT_DOUBLE, QOR_INVALID_TYPE, {}},
        {"string to string", Str(L"caf\u00e9"), QOR_VARIANT_STRING, QOR_OK, Str(L"caf\u00e9")},
        {"unknown target", Int(1), 7, QOR_INVALID_TYPE, {}},
    };
}

TEST(VariantChangeType, ConvertsIntoAnotherVariant) {
    for (const Conversion& c : Conversions()) {
        // The target starts with an owned string, so a success has to replace and free it, and a
        // failure can be seen to have left it alone.
        QORVariant dst = Str(L"previous");
        EXPECT_EQ(QORVariantChangeType(&dst, &c.src, c.type), c.result) << c.name;
        if (c.result == QOR_OK)
            EXPECT_TRUE(Same(dst, c.expected)) << c.name;
        else
            EXPECT_TRUE(Same(dst, Str(L"previous"))) << c.name << ": a failure changed dst";
    }
}

TEST(VariantChangeType, ConvertsInPlace) {
    for (const Conversion& c : Conversions()) {
        // Source and target are the same object here, so the result must be worked out before the
        // old value is released. Converting the text "0x1F" to 31 would otherwise read freed
        // memory.
        QORVariant v = c.src;
        EXPECT_EQ(QORVariantChangeType(&v, &v, c.type), c.result) << c.name;
        // On failure the variant must still have its source value, just as a separate target keeps
        // its own.
        EXPECT_TRUE(Same(v, c.result == QOR_OK ? c.expected : c.src)) << c.name;
    }
}

TEST(VariantChangeType, RejectsUnknownSourcesAndNullPointers) {
    // The plain struct is used so that a type number outside the known ones can be set by hand.
    // Its value of 5 would show up in dst if it were copied by mistake.
    QORVariantStruct odd;
    odd.type = 42;
    odd.int64Val = 5;
    QORVariant dst = Int(9);
    // The requested type is a known one, so the refusal is due to the source alone. A plain copy
    // refuses it as well.
    EXPECT_EQ(QORVariantChangeType(&dst, &odd, QOR_VARIANT_INT64), QOR_INVALID_TYPE);
    EXPECT_EQ(QORVariantCopy(&dst, &odd), QOR_INVALID_TYPE);
    EXPECT_TRUE(Same(dst, Int(9)));
    EXPECT_EQ(QORVariantChangeType(nullptr, &dst, QOR_VARIANT_INT64), QOR_INVALID_POINTER);
    EXPECT_EQ(QORVariantChangeType(&dst, nullptr, QOR_VARIANT_INT64), QOR_INVALID_POINTER);
}

TEST(VariantStrings, CopiesOwnTheirText) {
    QORVariant a = Str(L"first");
    QORVariant b;
    ASSERT_EQ(QORVariantCopy(&b, &a), QOR_OK);
    // Separate buffers are what lets each variant free its own text. The write through a below
    // then cannot reach b.
    ASSERT_NE(b.stringVal, a.stringVal);
    a.stringVal[0] = L'F';
    EXPECT_STREQ(b.stringVal, L"first");
    // Replacing and assigning over strings frees the old ones (the leak checker watches).
    ASSERT_EQ(QORVariantCopy(&b, &b), QOR_OK);
    // Going from a string to a number has to free the string, since nothing points to it
    // afterwards.
    QORVariantAssignInt64(&b, 3);
    ASSERT_EQ(QORVariantAssignString(&b, L"again"), QOR_OK);
    // The source points into the buffer that is about to be replaced, so the new copy must be made
    // before the old buffer is freed. Skipping one character of "again" gives "gain".
    ASSERT_EQ(QORVariantAssignString(&b, b.stringVal + 1), QOR_OK);  // its own text
    EXPECT_STREQ(b.stringVal, L"gain");
    // Null is refused and the old text stays, so a failed assignment does not empty the variant.
    EXPECT_EQ(QORVariantAssignString(&b, nullptr), QOR_INVALID_POINTER);
    EXPECT_STREQ(b.stringVal, L"gain");
    QORVariant c = b;
    // Assigns over a string that c already owns. The text is "First" because a was changed through
    // its buffer above.
    c = a;
    EXPECT_STREQ(c.stringVal, L"First");
    QORVariantClear(&c);
    EXPECT_EQ(c.type, QOR_VARIANT_EMPTY);
}

TEST(PropertyInfo, KeepsCopiesOfTextsAndValues) {
    // The row with the null text ends the table. The info hands back this same pointer and does
    // not copy the rows, so a table has to outlive each info made from it, hence static.
    static const QOREnumDescriptionEntry table[] = {{0, L"Off"}, {1, L"On"}, {0, nullptr}};
    std::wstring name = L"Mode";
    // The default is a string although the property is declared as int64. It is kept as given and
    // not converted to the declared type.
    QORVariant def = Str(L"Off");
    const QORPropertyInfoImpl info(name.c_str(), L"The mode", QOR_VARIANT_INT64, 0, def, Int(0), Int(1),
                                   QOR_PROPERTY_ACCESS_READ | QOR_PROPERTY_ACCESS_WRITE, table);
    // The sources are changed after construction. An info that had kept pointers or references to
    // them would now show the new values.
    name[0] = L'X';
    QORVariantAssignInt64(&def, 5);
    EXPECT_STREQ(info.GetName(), L"Mode");
    EXPECT_STREQ(info.GetDescription(), L"The mode");
    EXPECT_EQ(info.GetType(), QOR_VARIANT_INT64);
    EXPECT_TRUE(Same(info.GetDefault(), Str(L"Off")));
    EXPECT_TRUE(Same(info.GetMinimum(), Int(0)));
    EXPECT_TRUE(Same(info.GetMaximum(), Int(1)));
    // Read and write are separate bits that combine to 3.
    EXPECT_EQ(info.GetAccess(), 3u);
    EXPECT_EQ(info.GetEnumTable(), table);

    // The list makes copies of info. The string default must be a deep copy, or two destructors
    // would free one buffer.
    std::vector<QORPropertyInfoImpl> list{info, QORPropertyInfoImpl()};
    EXPECT_STREQ(list[0].GetDefault().stringVal, L"Off");
    EXPECT_NE(list[0].GetDefault().stringVal, info.GetDefault().stringVal);
    // An info built without arguments has a name that can be read, not a null pointer, and its
    // default is an empty variant.
    EXPECT_STREQ(list[1].GetName(), L"");
    EXPECT_EQ(list[1].GetDefault().type, QOR_VARIANT_EMPTY);
    EXPECT_EQ(list[1].GetEnumTable(), nullptr);

    // Null texts are accepted, and the getters still return readable strings, so callers need no
    // null check.
    const QORPropertyInfoImpl unnamed(nullptr, nullptr, QOR_VARIANT_BOOL, 0, Bool(true), QORVariant(),
                                      QORVariant(), 7, nullptr);
    EXPECT_STREQ(unnamed.GetName(), L"");
    EXPECT_STREQ(unnamed.GetDescription(), L"");
}

}  // namespace
