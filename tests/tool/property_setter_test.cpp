// Setting properties from the command line's Name=Value texts.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <sstream>
#include <vector>

#include "property_listing.h"
#include "property_setter.h"
#include "text_case.h"
#include "tool_error.h"

using namespace pixmill_run;
using namespace qor;

namespace {

// Feeds Name=Value texts through the parser and the setter into an in-memory component, then looks
// at what was stored or at the message of the error thrown. The component describes its properties
// from the tables here, validates values against them and records what it is given; the listing
// test prints the same descriptions. A table ends at the entry whose name is null, so loops must
// test the name: 0 ends this table but is also Bilinear.
const QOREnumDescriptionEntry kScale[] = {{-1, L"Auto"}, {0, L"Bilinear"}, {2, L"Lanczos"}, {0, nullptr}};
// Directional is a whole name and also the first word of another entry, so it tests that whole
// names win. The values are out of order on purpose for no loop here: messages and the listing
// follow table order, with 5 before 3.
const QOREnumDescriptionEntry kDeinterlacing[] = {{0, L"Auto"},
                                                  {1, L"Weave"},
                                                  {2, L"BOB"},
                                                  {5, L"Directional"},
                                                  {3, L"Motion adaptive (CAF3, MA2)"},
                                                  {4, L"Directional motion adaptive (CAF7)"},
                                                  {-1, nullptr}};
// Two names begin with Auto, which makes that word ambiguous, while BT601 begins just one.
const QOREnumDescriptionEntry kRange[] = {{0, L"Auto Full range(0 - 255)"}, {1, L"Auto Studio range(16 - 235)"},
                                          {2, L"BT601 Full range(0 - 255)"}, {0, nullptr}};

QORVariant Int(qor_int64 v) {
    QORVariant r;
    QORVariantAssignInt64(&r, v);
    return r;
}
QORVariant Real(double v) {
    QORVariant r;
    QORVariantAssignDouble(&r, v);
    return r;
}
QORVariant Bool(bool v) {
    QORVariant r;
    QORVariantAssignBool(&r, v);
    return r;
}

// Descriptions and values of a component, validated as the component does:
// enumerations by value or name, other types converted, then range-checked.
class FakeProperties : public QORInterfaceImpl<QORPropertyStorage, QORPropertyStorageEx> {
public:
    FakeProperties() {
        // Enumerations carry empty bounds, because their table decides what is valid and the range
        // checks are never reached for them.
        const QORVariant none;
        // The listing test depends on the order of these entries and on the number before the
        // table: entries with 7 are printed with "(run time)", those with 3 are not.
        m_infos.emplace_back(L"OutputWidth", L"Output width", QOR_VARIANT_INT64, 0, Int(0), Int(0), Int(4096), 3,
                             nullptr);
        m_infos.emplace_back(L"DemoModeEnable", L"Demo Mode", QOR_VARIANT_BOOL, 0, Bool(false), Bool(false),
                             Bool(true), 7, nullptr);
        m_infos.emplace_back(L"Gamma", L"Gamma", QOR_VARIANT_DOUBLE, 0, Real(1), Real(0.5), Real(2.5), 7, nullptr);
        m_infos.emplace_back(L"ScaleType", L"Scale Type", QOR_VARIANT_INT64, 0, Int(-1), none, none, 7, kScale);
        m_infos.emplace_back(L"DeinterlacingMode", L"Deinterlacing Mode", QOR_VARIANT_INT64, 0, Int(2), none, none, 3,
                             kDeinterlacing);
        m_infos.emplace_back(L"DynamicRange", L"Dynamic range", QOR_VARIANT_INT64, 0, Int(0), none, none, 7, kRange);
    }

    // Records the value under the exact spelling received, and does so before returning refuseSet,
    // so a refused set still leaves its value in the map.
    QOR_RESULT SetProperty(const wchar_t* name, QORVariantStruct value) override {
        QORVariantCopy(&m_values[name], &value);
        return refuseSet;
    }
    // The tests need no answer from this group, so the calls report failure or, for HasProperty,
    // false, whatever has been set.
    QOR_RESULT GetProperty(const wchar_t*, QORVariantStruct*) override { return QOR_NOT_IMPLEMENTED; }
    bool HasProperty(const wchar_t*) override { return false; }
    // Counts the described properties, not the ones that have been set.
    qor_size GetPropertyCount() override { return m_infos.size(); }
    QOR_RESULT GetPropertyAt(qor_size, wchar_t*, qor_size, QORVariantStruct*) override { return QOR_NOT_IMPLEMENTED; }
    QOR_RESULT Clear() override { return QOR_NOT_IMPLEMENTED; }
    QOR_RESULT AddTo(QORPropertyStorage*, bool) override { return QOR_NOT_IMPLEMENTED; }
    QOR_RESULT CopyTo(QORPropertyStorage*, bool) override { return QOR_NOT_IMPLEMENTED; }
    QOR_RESULT AddObserver(QORPropertyStorageObserver*) override { return QOR_NOT_IMPLEMENTED; }
    QOR_RESULT RemoveObserver(QORPropertyStorageObserver*) override { return QOR_NOT_IMPLEMENTED; }

    qor_size GetPropertiesInfoCount() override { return m_infos.size(); }
    // The match is case-sensitive, so a text such as "scaletype=bilinear" works only if the setter
    // finds the declared spelling itself. On a miss, out is left as it was.
    QOR_RESULT GetPropertyInfo(const wchar_t* name, const QORPropertyInfo** out) override {
        for (const QORPropertyInfoImpl& info : m_infos)
            if (std::wcscmp(info.GetName(), name) == 0) {
                *out = &info;
                return QOR_OK;
            }
        return QOR_NOT_FOUND;
    }
    // The pointer handed out points into m_infos, which must not grow after the constructor, or
    // earlier pointers would dangle.
    QOR_RESULT GetPropertyInfo(qor_size index, const QORPropertyInfo** out) override {
        if (index >= m_infos.size()) return QOR_OUT_OF_RANGE;
        *out = &m_infos[index];
        return QOR_OK;
    }
    QOR_RESULT ValidateProperty(const wchar_t* name, QORVariantStruct value, QORVariantStruct* validated) override {
        const QORPropertyInfo* info = nullptr;
        if (GetPropertyInfo(name, &info) != QOR_OK) return QOR_NOT_FOUND;
        if (info->GetEnumTable()) {
            // Turning the value into text lets one comparison serve both forms: the integer 2 and
            // the string "2" both match Lanczos, as does its exact name. What comes back is the
            // entry's integer in each case.
            QORVariant text;
            QORVariantChangeType(&text, &value, QOR_VARIANT_STRING);
            for (const QOREnumDescriptionEntry* e = info->GetEnumTable(); e->name; ++e)
                if (std::wcscmp(e->name, text.stringVal) == 0 || std::to_wstring(e->value) == text.stringVal) {
                    QORVariantAssignInt64(validated, e->value);
                    return QOR_OK;
                }
            return QOR_INVALID_ARGUMENT;
        }
        // Conversion comes before the range checks because they read the member that belongs to
        // the declared type. A value out of range has already been written to validated by then,
        // so callers must go by the result.
        const QOR_RESULT converted = QORVariantChangeType(validated, &value, info->GetType());
        if (converted != QOR_OK) return converted;
        // Both bounds are allowed: 4096 passes for OutputWidth, 4097 and -1 do not. Booleans match
        // neither check and need only convert.
        if (info->GetType() == QOR_VARIANT_INT64 &&
            (validated->int64Val < info->GetMinimum().int64Val || validated->int64Val > info->GetMaximum().int64Val))
            return QOR_OUT_OF_RANGE;
        if (info->GetType() == QOR_VARIANT_DOUBLE && (validated->doubleVal < info->GetMinimum().doubleVal ||
                                                      validated->doubleVal > info->GetMaximum().doubleVal))
            return QOR_OUT_OF_RANGE;
        return QOR_OK;
    }

    // Looking up a name that was never set adds an empty variant, which is how a test can tell
    // that nothing was stored.
    const QORVariant& Value(const wchar_t* name) { return m_values[name]; }
    // What SetProperty returns. ValidateProperty ignores it, so a test can have a valid value
    // refused at the last step.
    QOR_RESULT refuseSet = QOR_OK;

private:
    std::vector<QORPropertyInfoImpl> m_infos;
    std::map<std::wstring, QORVariant> m_values;
};

// GoogleTest builds a new fixture for each test, so stored values and refuseSet do not carry over
// from one test to the next.
class PropertySetter : public testing::Test {
protected:
    // One object serves as both component arguments, since it implements both interfaces. The text
    // is parsed before the setter is entered, so a malformed one throws without touching the
    // component.
    void Set(const std::string& text) { SetPropertyFromText(fake.Get(), fake.Get(), ParsePropertyAssignment(text)); }
    // The message of the ToolError that setting text throws.
    std::string Refusal(const std::string& text) {
        try {
            Set(text);
        } catch (const ToolError& e) {
            return e.what();
        }
        // Stands in for a message, so a text that was accepted by mistake shows up as a plain
        // mismatch. Exceptions other than ToolError pass through and fail the test.
        return "(accepted)";
    }

    QORPtr<FakeProperties> fake{new FakeProperties};
};

TEST_F(PropertySetter, ValuesAreStoredAsTheirDeclaredType) {
    Set("OutputWidth=1280");
    EXPECT_EQ(fake->Value(L"OutputWidth").type, QOR_VARIANT_INT64);
    EXPECT_EQ(fake->Value(L"OutputWidth").int64Val, 1280);
    Set("Gamma=2.2");
    EXPECT_EQ(fake->Value(L"Gamma").doubleVal, 2.2);
    Set("ScaleType=Lanczos");
    EXPECT_EQ(fake->Value(L"ScaleType").int64Val, 2);
    // The earlier 2 has to be replaced, so this 0 cannot be mistaken for a value that was never
    // set.
    Set("ScaleType=0");
    EXPECT_EQ(fake->Value(L"ScaleType").int64Val, 0);
    // The expected values alternate, so each pass must overwrite the one before it to succeed.
    for (const auto& [text, value] : {std::pair<const char*, bool>{"true", true}, {"FALSE", false}, {"1", true},
                                      {"0", false}}) {
        Set(std::string("DemoModeEnable=") + text);
        EXPECT_EQ(fake->Value(L"DemoModeEnable").type, QOR_VARIANT_BOOL);
        EXPECT_EQ(fake->Value(L"DemoModeEnable").boolVal, value) << text;
    }
}

// Names in any case; a whole name first, else a first word that only one name has.
TEST_F(PropertySetter, EnumerationEntriesAreNamedInAnyCaseOrByTheirFirstWord) {
    const std::pair<const char*, qor_int64> cases[] = {
        {"ScaleType=LANCZOS", 2},
        {"scaletype=bilinear", 0},
        {"DeinterlacingMode=directional", 5},
        {"DeinterlacingMode=motion", 3},
        {"DeinterlacingMode=Motion adaptive (CAF3, MA2)", 3},
        {"DEINTERLACINGMODE=directional MOTION adaptive (caf7)", 4},
        {"DeinterlacingMode=bob", 2},
        {"DeinterlacingMode=4", 4},
        {"DynamicRange=bt601", 2},
        {"DynamicRange=auto studio range(16 - 235)", 1},
    };
    for (const auto& [text, value] : cases) {
        Set(text);
        const std::string name = ParsePropertyAssignment(text).name;
        // Values are stored under the declared spelling, so the name as typed has to be mapped
        // back to it. Names not listed fall through to DeinterlacingMode; a case for another
        // property needs its own branch here.
        const std::wstring key = Lower(name) == "scaletype"       ? L"ScaleType"
                                 : Lower(name) == "dynamicrange" ? L"DynamicRange"
                                                                 : L"DeinterlacingMode";
        EXPECT_EQ(fake->Value(key.c_str()).int64Val, value) << text;
    }
    // A word counts only when it is the whole first word: "adaptive" comes later in its names and
    // "Direct" is a fragment, so both are unknown, while "AUTO" fits two entries and is ambiguous.
    const std::pair<const char*, const char*> refusals[] = {
        {"DynamicRange=AUTO", "DynamicRange=AUTO: ambiguous, one of 0 Auto Full range(0 - 255), "
                              "1 Auto Studio range(16 - 235), 2 BT601 Full range(0 - 255)"},
        {"DeinterlacingMode=adaptive", "DeinterlacingMode=adaptive: not one of 0 Auto, 1 Weave, 2 BOB, 5 Directional, "
                                       "3 Motion adaptive (CAF3, MA2), 4 Directional motion adaptive (CAF7)"},
        {"DeinterlacingMode=Direct", "DeinterlacingMode=Direct: not one of"},
        {"ScaleType=", "ScaleType=: not one of -1 Auto, 0 Bilinear, 2 Lanczos"},
    };
    // rfind from position 0 can match only at the start, so this is a prefix test, and a row may
    // leave out the end of a long message.
    for (const auto& [text, message] : refusals) EXPECT_EQ(Refusal(text).rfind(message, 0), 0u) << Refusal(text);
}

TEST_F(PropertySetter, RefusalsAreOneClearLineAndStoreNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"Sharpness=3", "unknown property 'Sharpness' (--list-properties shows them all)"},
        {"OutputWidth=4097", "OutputWidth=4097: out of range 0 to 4096"},
        {"OutputWidth=-1", "OutputWidth=-1: out of range 0 to 4096"},
        {"OutputWidth=wide", "OutputWidth=wide: not a valid integer"},
        {"Gamma=3", "Gamma=3: out of range 0.5 to 2.5"},
        {"ScaleType=Nearest", "ScaleType=Nearest: not one of -1 Auto, 0 Bilinear, 2 Lanczos"},
        {"DemoModeEnable=2", "DemoModeEnable=2: a boolean is true, false, 1 or 0"},
        {"DemoModeEnable=yes", "DemoModeEnable=yes: a boolean is true, false, 1 or 0"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(Refusal(text), message);
    // This has to run before refuseSet is changed, because the refused set below does store its 8.
    for (const wchar_t* name : {L"OutputWidth", L"Gamma", L"ScaleType", L"DemoModeEnable"})
        EXPECT_EQ(fake->Value(name).type, QOR_VARIANT_EMPTY);
    // 8 is within 0 to 4096, so it passes validation and the refusal can come only from
    // SetProperty.
    fake->refuseSet = QOR_INVALID_ARGUMENT;
    EXPECT_EQ(Refusal("OutputWidth=8"), "the component refused OutputWidth=8 (QOR_INVALID_ARGUMENT)");
}

TEST(PropertyAssignment, SplitsAtTheFirstEqualsSign) {
    const PropertyAssignment a = ParsePropertyAssignment("DynamicRange=BT709 Studio range(16 - 235)");
    EXPECT_EQ(a.name, "DynamicRange");
    EXPECT_EQ(a.value, "BT709 Studio range(16 - 235)");
    EXPECT_EQ(ParsePropertyAssignment("X=a=b").value, "a=b");
    // An empty value is fine for the parser; it is the setter that turns down "ScaleType=". An
    // empty name, as in "=3", is refused here already.
    EXPECT_EQ(ParsePropertyAssignment("X=").value, "");
    EXPECT_THROW(ParsePropertyAssignment("OutputWidth"), ToolError);
    EXPECT_THROW(ParsePropertyAssignment("=3"), ToolError);
}

TEST(PropertyListing, EveryPropertyWithTypeDefaultRangeAndValues) {
    QORPtr<FakeProperties> fake(new FakeProperties);
    std::ostringstream out;
    PrintProperties(fake.Get(), out);
    // The whole text is compared, so a change to an entry, its order or the spacing shows up here.
    // Enumerations list their values where numbers have a range, and their default is given with
    // its name, as in -1 (Auto); booleans show neither.
    EXPECT_EQ(out.str(),
              "OutputWidth  integer  default 0  range 0 to 4096\n    Output width\n"
              "DemoModeEnable  boolean  default false  (run time)\n    Demo Mode\n"
              "Gamma  number  default 1  range 0.5 to 2.5  (run time)\n    Gamma\n"
              "ScaleType  integer  default -1 (Auto)  values: -1 Auto, 0 Bilinear, 2 Lanczos  (run time)\n"
              "    Scale Type\n"
              "DeinterlacingMode  integer  default 2 (BOB)  values: 0 Auto, 1 Weave, 2 BOB, 5 Directional, "
              "3 Motion adaptive (CAF3, MA2), 4 Directional motion adaptive (CAF7)\n"
              "    Deinterlacing Mode\n"
              "DynamicRange  integer  default 0 (Auto Full range(0 - 255))  values: 0 Auto Full range(0 - 255), "
              "1 Auto Studio range(16 - 235), 2 BT601 Full range(0 - 255)  (run time)\n"
              "    Dynamic range\n");
}

}  // namespace
