// The component's property storage as a host uses it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "oxa/property_storage_ex_impl.h"
#include "videoprocessor/component_property_table.h"

namespace {

using namespace qor;
using testing_support::ComponentTest;

// Checks the component's properties from both sides: what the listing declares, and what setting
// and reading do with values. The listing runs in three stretches, the root pipeline's properties,
// then these ten in this order, then the output stage's seven, and FirstOwn finds where the second
// begins. A value that is set passes validation against the declared type, range or enumeration
// before it is stored and observers are told. The last tests call the describing and validating
// functions directly, over two storages filled by hand. A property added to the component's own
// needs its place here and in the counts of ten.
const wchar_t* const kOwnNames[] = {L"OutputFormat",  L"OutputWidth",   L"OutputHeight",     L"DemoModeEnable",
                                    L"FrameRateConversion", L"ComputeDevice", L"MemoryType", L"ProfileDevice",
                                    L"ProfileProcessor", L"DumpKernels"};

// Walks the descriptions by index and copies each name, so the result does not depend on the
// component staying alive.
std::vector<std::wstring> Names(QORVideoProcessorImpl& c) {
    std::vector<std::wstring> names;
    for (qor_size i = 0; i < c.GetPropertiesInfoCount(); ++i) {
        const QORPropertyInfo* info = nullptr;
        EXPECT_EQ(c.GetPropertyInfo(i, &info), QOR_OK);
        names.push_back(info->GetName());
    }
    return names;
}

using ComponentProperties = ComponentTest;

// Index of the component's first own property: the root pipeline's come first.
qor_size FirstOwn(QORVideoProcessorImpl& c) {
    const std::vector<std::wstring> names = Names(c);
    // If the name is missing, this gives the length of the list, which the bound check in the
    // order test then refuses.
    return static_cast<qor_size>(std::find(names.begin(), names.end(), L"OutputFormat") - names.begin());
}

TEST_F(ComponentProperties, RootPipelineSwitchesThenTheComponentsOwnInOrder) {
    // One index has to serve both GetPropertyAt and GetPropertyInfo, so the two counts must agree.
    EXPECT_EQ(component->GetPropertyCount(), component->GetPropertiesInfoCount());
    const std::vector<std::wstring> names = Names(*component.Get());
    const qor_size own = FirstOwn(*component.Get());
    // Guards the indexing below and the iterator at own + 10, both of which would run past the end
    // of a shorter list.
    ASSERT_LE(own + 10, names.size());
    for (qor_size i = 0; i < 10; ++i) EXPECT_EQ(names[own + i], kOwnNames[i]);
    // The seven switches, in order, among the root pipeline's declarations.
    const std::vector<std::wstring> switches = {L"VelmoVideoEnable",          L"TemporalDenoiseEnable",
                                                L"DeblockingEnable",          L"MosquitoNoiseReductionEnable",
                                                L"FalseContoursRemovalEnable", L"EdgeEnhancementEnable",
                                                L"DynamicContrastEnable"};
    // Filtering in listing order checks presence and order in one comparison, while other root
    // properties may stand between the switches.
    std::vector<std::wstring> found;
    for (qor_size i = 0; i < own; ++i)
        if (std::find(switches.begin(), switches.end(), names[i]) != switches.end()) found.push_back(names[i]);
    EXPECT_EQ(found, switches);
    // Blt's seven close the list.
    const std::vector<std::wstring> outputStage(names.begin() + static_cast<std::ptrdiff_t>(own + 10), names.end());
    EXPECT_EQ(outputStage, (std::vector<std::wstring>{L"Brightness", L"Contrast", L"Hue", L"Saturation", L"Gamma",
                                                      L"DynamicRange", L"ScaleType"}));
}

TEST_F(ComponentProperties, OwnPropertiesAsDeclared) {
    // No default or bound in the table has this value, so an Empty bound cannot pass for a real
    // one.
    const qor_int64 none = -999;  // an Empty bound
    // Enumerated rows have Empty bounds, since their allowed values are in the enumeration table.
    // Bool rows are bounded by 0 and 1.
    const struct {
        const wchar_t* name;
        const wchar_t* description;
        QOR_VARIANT_TYPE type;
        qor_int64 defaultValue;
        qor_int64 minimum;
        qor_int64 maximum;
        qor_uint32 access;
        bool enumerated;
    } cases[] = {
        {L"OutputFormat", L"Output frame format", QOR_VARIANT_INT64, 1, none, none, 3, true},
        {L"OutputWidth", L"Output width", QOR_VARIANT_INT64, 0, 0, 4096, 3, false},
        {L"OutputHeight", L"Output height", QOR_VARIANT_INT64, 0, 0, 3112, 3, false},
        {L"DemoModeEnable", L"Demo Mode", QOR_VARIANT_BOOL, 0, 0, 1, 7, false},
        {L"FrameRateConversion", L"Enable Frame Rate Conversion", QOR_VARIANT_BOOL, 0, 0, 1, 7, false},
        {L"ComputeDevice", L"Compute Device", QOR_VARIANT_INT64, 0, none, none, 3, true},
        {L"MemoryType", L"Memory Type", QOR_VARIANT_INT64, 0, none, none, 3, true},
        {L"ProfileDevice", L"Enable OxaDevice Profiling", QOR_VARIANT_BOOL, 0, 0, 1, 3, false},
        {L"ProfileProcessor", L"Enable Component Profiling", QOR_VARIANT_BOOL, 0, 0, 1, 3, false},
        {L"DumpKernels", L"Dump Kernels", QOR_VARIANT_BOOL, 0, 0, 1, 3, false},
    };
    // Folds Empty, bool and int64 into one number so that one column can hold them all. A double
    // would be read from the wrong field, so no row here has that type.
    const auto value = [](const QORVariantStruct& v) {
        return v.type == QOR_VARIANT_EMPTY ? none : v.type == QOR_VARIANT_BOOL ? v.boolVal : v.int64Val;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qor_from_unicode_to_utf8(c.name));
        const QORPropertyInfo* info = nullptr;
        ASSERT_EQ(component->GetPropertyInfo(c.name, &info), QOR_OK);
        EXPECT_EQ(std::wstring(info->GetDescription()), c.description);
        EXPECT_EQ(info->GetType(), c.type);
        EXPECT_EQ(info->GetContentType(), 0u);
        EXPECT_EQ(info->GetAccess(), c.access);
        // Compared separately because the folding hides it: a false bool and an int64 0 both come
        // out as 0.
        EXPECT_EQ(info->GetDefault().type, c.type);
        EXPECT_EQ(value(info->GetDefault()), c.defaultValue);
        EXPECT_EQ(value(info->GetMinimum()), c.minimum);
        EXPECT_EQ(value(info->GetMaximum()), c.maximum);
        EXPECT_EQ(info->GetEnumTable() != nullptr, c.enumerated);
    }
}

TEST_F(ComponentProperties, OutputStagePropertiesAsTheHostSeesThem) {
    // The doubles are compared with ==. That holds because each number here, such as 0.5 or 2.5,
    // is exact in binary floating point, even after passing through a float.
    const struct {
        const wchar_t* name;
        QOR_VARIANT_TYPE type;
        double defaultValue;
        double minimum;  // the first enumeration value when enumerated
        double maximum;  // the last enumeration value when enumerated
        bool enumerated;
    } cases[] = {
        {L"Brightness", QOR_VARIANT_DOUBLE, 0, -100, 100, false},
        {L"Contrast", QOR_VARIANT_DOUBLE, 1, 0, 2, false},
        {L"Hue", QOR_VARIANT_DOUBLE, 0, -30, 30, false},
        {L"Saturation", QOR_VARIANT_DOUBLE, 1, 0, 2, false},
        {L"Gamma", QOR_VARIANT_DOUBLE, 1, 0.5, 2.5, false},
        {L"DynamicRange", QOR_VARIANT_INT64, 0, 0, 5, true},
        {L"ScaleType", QOR_VARIANT_INT64, -1, -1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qor_from_unicode_to_utf8(c.name));
        const QORPropertyInfo* info = nullptr;
        ASSERT_EQ(component->GetPropertyInfo(c.name, &info), QOR_OK);
        EXPECT_EQ(info->GetType(), c.type);
        EXPECT_EQ(info->GetAccess(), 7u);
        const QORVariantStruct& d = info->GetDefault();
        EXPECT_EQ(d.type, c.type);
        // Integer defaults are widened, so one double column serves both types.
        EXPECT_EQ(c.type == QOR_VARIANT_DOUBLE ? d.doubleVal : static_cast<double>(d.int64Val), c.defaultValue);
        // Reads through the storage as well, so the value handed out must have the type that the
        // description promises.
        const QORVariant read = Get(c.name);
        EXPECT_EQ(read.type, c.type);
        if (c.enumerated) {
            // The table ends at an entry without a name. The first entry is compared with the
            // minimum, then the loop stops on the last named one, which is compared with the
            // maximum.
            const QOREnumDescriptionEntry* e = info->GetEnumTable();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->value, c.minimum);
            while (e[1].name) ++e;
            EXPECT_EQ(e->value, c.maximum);
        } else {
            EXPECT_EQ(info->GetEnumTable(), nullptr);
            EXPECT_EQ(info->GetMinimum().doubleVal, c.minimum);
            EXPECT_EQ(info->GetMaximum().doubleVal, c.maximum);
            // Half a unit past the top, such as 100.5 for Brightness or 3.0 for Gamma, must be
            // refused and not clamped.
            EXPECT_EQ(SetDouble(c.name, c.maximum + 0.5), QOR_OUT_OF_RANGE);
        }
    }
}

// A failed creation would leave its call's text in the trace. The capture is a fixture member and
// so exists before SetUp makes the component, which lets it hear the construction.
TEST_F(ComponentProperties, EverySubFeatureIsCreatedAndItsSettingsBound) {
    EXPECT_FALSE(traces.Has(L"1 : GetProcessor()->CreateFeature( OXA_FEATURE_ID( DeinterlaceDirectional ), "
                            L"&m_pDeinterlaceFilters[DeinterlaceMethodDirectional] )\n"));
    EXPECT_FALSE(traces.Has(L"1 : GetProcessor()->CreateFeature( OXA_FEATURE_ID( DeinterlaceMA2 ), "
                            L"&m_pDeinterlaceFilters[DeinterlaceMethodMA2] )\n"));
    EXPECT_FALSE(traces.Has(L"1 : GetProcessor()->CreateFeature( OXA_FEATURE_ID( FrcPipeline ), &m_pFrcPipeline )\n"));
    // Every sub-feature has its setting bound.
    EXPECT_TRUE(component->HasProperty(L"DeblockingStrength"));
    EXPECT_TRUE(component->HasProperty(L"MosquitoNoiseReductionStrength"));
}

TEST_F(ComponentProperties, DescriptionsCarryTypeAccessAndEnumeration) {
    const QORPropertyInfo* info = nullptr;
    ASSERT_EQ(component->GetPropertyInfo(L"MemoryType", &info), QOR_OK);
    EXPECT_EQ(info->GetType(), QOR_VARIANT_INT64);
    EXPECT_EQ(info->GetAccess(), 3u);
    EXPECT_EQ(std::wstring(info->GetDescription()), L"Memory Type");
    const QOREnumDescriptionEntry* e = info->GetEnumTable();
    ASSERT_NE(e, nullptr);
    // The order is part of the check and is not numeric: DX11 with 3 comes before DX9 with 2, and
    // OpenGL with 5 before OpenCL with 4.
    const std::vector<std::pair<qor_int32, std::wstring>> expected = {
        {0, L"Default"}, {3, L"DX11"}, {2, L"DX9"}, {5, L"OpenGL"}, {4, L"OpenCL"}};
    for (const auto& [value, name] : expected) {
        EXPECT_EQ(e->value, value);
        EXPECT_EQ(std::wstring(e->name), name);
        ++e;
    }
    // After five steps the pointer stands on the entry that ends the table, so nothing more is
    // listed.
    EXPECT_EQ(e->name, nullptr);

    ASSERT_EQ(component->GetPropertyInfo(L"DemoModeEnable", &info), QOR_OK);
    EXPECT_EQ(info->GetType(), QOR_VARIANT_BOOL);
    EXPECT_EQ(info->GetAccess(), 7u);
    ASSERT_EQ(component->GetPropertyInfo(L"OutputHeight", &info), QOR_OK);
    EXPECT_EQ(info->GetMaximum().type, QOR_VARIANT_INT64);
    EXPECT_EQ(info->GetMaximum().int64Val, 3112);
    EXPECT_EQ(info->GetEnumTable(), nullptr);
}

// One call of SetProperty. In refused rows the stored value is a filler that is not looked at.
struct SetCase {
    const char* label;
    const wchar_t* name;
    QORVariant value;
    QOR_RESULT expected;
    qor_int64 stored;  // read back as int64 (bools as 0/1) when expected is 0
};

// With Text and Real, builds a variant of exactly one type, so each row says which conversion it
// starts from.
QORVariant Int(qor_int64 v) {
    QORVariant r;
    QORVariantAssignInt64(&r, v);
    return r;
}
QORVariant Text(const wchar_t* s) {
    QORVariant r;
    QORVariantAssignString(&r, s);
    return r;
}
QORVariant Real(double d) {
    QORVariant r;
    QORVariantAssignDouble(&r, d);
    return r;
}

// A value is converted to the declared type before it is stored: the text "5" becomes 5, and
// 1280.7 is cut to 1280, not rounded to 1281. The refusals differ: a value not listed is an
// invalid argument, one beyond the bounds is out of range, one that cannot be converted is an
// invalid type, and an undeclared name is not found.
TEST_F(ComponentProperties, SetChecksEnumerationsRangesAndConversions) {
    const std::vector<SetCase> cases = {
        {"enum by name", L"MemoryType", Text(L"DX11"), QOR_OK, 3},
        {"enum by value", L"MemoryType", Int(3), QOR_OK, 3},
        {"enum by numeric text", L"MemoryType", Text(L"5"), QOR_OK, 5},
        {"enum value not listed", L"MemoryType", Int(7), QOR_INVALID_ARGUMENT, 0},
        {"enum name not listed", L"MemoryType", Text(L"DX12"), QOR_INVALID_ARGUMENT, 0},
        {"RGBA is no output format", L"OutputFormat", Int(5), QOR_INVALID_ARGUMENT, 0},
        {"width above range", L"OutputWidth", Int(4097), QOR_OUT_OF_RANGE, 0},
        {"width below range", L"OutputWidth", Int(-1), QOR_OUT_OF_RANGE, 0},
        {"width at maximum", L"OutputWidth", Int(4096), QOR_OK, 4096},
        {"width at minimum", L"OutputWidth", Int(0), QOR_OK, 0},
        {"width from a double", L"OutputWidth", Real(1280.7), QOR_OK, 1280},
        {"width from NaN", L"OutputWidth", Real(std::nan("")), QOR_INVALID_TYPE, 0},
        {"bool from int64", L"DemoModeEnable", Int(1), QOR_OK, 1},
        {"bool from text", L"DemoModeEnable", Text(L"true"), QOR_OK, 1},
        {"bool from bad text", L"DemoModeEnable", Text(L"maybe"), QOR_INVALID_TYPE, 0},
        {"undeclared name", L"NoSuchProperty", Int(1), QOR_NOT_FOUND, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Several rows store the same number, such as the two that set MemoryType to 3. A new
        // component keeps a row from passing on what an earlier one stored.
        MakeComponent(QORContextConfig{});
        traces.Clear();
        EXPECT_EQ(component->SetProperty(c.name, c.value), c.expected);
        if (c.expected != QOR_OK) {
            // Whatever the reason for the refusal, it has to come out of the validation step,
            // before anything is stored.
            EXPECT_TRUE(traces.Contains(L"ValidateProperty(name, value, &validatedValue)"));
            continue;
        }
        // No row expects -99, so a value read back as neither bool nor int64 fails the comparison.
        qor_int64 stored = -99;
        QORVariant read = Get(c.name);
        if (read.type == QOR_VARIANT_BOOL) stored = read.boolVal;
        else if (read.type == QOR_VARIANT_INT64) stored = read.int64Val;
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(ComponentProperties, UnknownNamesAndNullPointers) {
    EXPECT_EQ(Set(L"NoSuchProperty", 1), QOR_NOT_FOUND);
    // The result's text is looked up instead of written out, so the check does not depend on its
    // wording.
    EXPECT_TRUE(traces.Has(L"QOR_ERROR 11 : " + std::wstring(QORGetResultText(11)) + L": Property=NoSuchProperty"));
    QORVariant v;
    // The cast picks the overload that takes a variant. Reading an unknown name answers
    // QOR_INVALID_ARGUMENT while setting one answers QOR_NOT_FOUND, so a caller cannot test for
    // the same result in both.
    EXPECT_EQ(component->GetProperty(L"NoSuchProperty", static_cast<QORVariantStruct*>(&v)), QOR_INVALID_ARGUMENT);
    EXPECT_TRUE(traces.Has(L"Assertion failed:m_pFeature->GetPropertyVariant(name, &oxaVariant) == OxaResult::Ok"));
    EXPECT_FALSE(component->HasProperty(L"NoSuchProperty"));
    EXPECT_TRUE(component->HasProperty(L"OutputWidth"));

    QORVariant validated;
    // Each pointer is null in turn while the other arguments are good, and the trace must name the
    // one at fault.
    EXPECT_EQ(component->ValidateProperty(nullptr, Int(1), &validated), QOR_INVALID_POINTER);
    EXPECT_TRUE(traces.Has(L"Assertion failed:invalid pointer : name"));
    EXPECT_EQ(component->ValidateProperty(L"OutputWidth", Int(1), nullptr), QOR_INVALID_POINTER);
    EXPECT_TRUE(traces.Has(L"Assertion failed:invalid pointer : pOutValidated"));
}

TEST_F(ComponentProperties, DefaultsReadBackAsDeclared) {
    EXPECT_EQ(Get(L"OutputFormat").int64Val, 1);
    EXPECT_EQ(Get(L"OutputFormat").type, QOR_VARIANT_INT64);
    EXPECT_EQ(Get(L"OutputWidth").int64Val, 0);
    EXPECT_EQ(Get(L"DumpKernels").type, QOR_VARIANT_BOOL);
    EXPECT_FALSE(Get(L"DumpKernels").boolVal);
    // Starts from a value other than the default, as the bool below does, so a call that reported
    // success without writing would be noticed.
    qor_int32 memoryType = -1;
    EXPECT_EQ(component->GetProperty(L"MemoryType", &memoryType), QOR_OK);
    EXPECT_EQ(memoryType, 0);
    bool demo = true;
    EXPECT_EQ(component->GetProperty(L"DemoModeEnable", &demo), QOR_OK);
    EXPECT_FALSE(demo);
    // A failed read must leave the caller's variable alone, so a host may preset its own fallback.
    qor_int32 untouched = 42;
    EXPECT_EQ(component->GetProperty(L"NoSuchProperty", &untouched), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(untouched, 42);
}

TEST_F(ComponentProperties, GetPropertyAtStaysWithinTheNameBuffer) {
    const qor_size count = component->GetPropertyCount();
    wchar_t name[64];
    QORVariant v;
    // The count itself is the first index past the end; the last good one is count - 1.
    EXPECT_EQ(component->GetPropertyAt(count, name, 64, &v), QOR_OUT_OF_RANGE);

    // OutputFormat: 12 characters and the terminator.
    const qor_size index = FirstOwn(*component.Get());
    wchar_t small[16];
    // The fill shows writes past the stated length: the array has 16 cells, but the call is told
    // of fewer.
    std::wmemset(small, L'#', 16);
    // Twelve cells hold the characters but not the terminator, so the call must fail, and cells 12
    // to 15 must keep their fill.
    EXPECT_NE(component->GetPropertyAt(index, small, 12, &v), QOR_OK);
    for (int i = 12; i < 16; ++i) EXPECT_EQ(small[i], L'#') << i;
    std::wmemset(small, L'#', 16);
    EXPECT_EQ(component->GetPropertyAt(index, small, 13, &v), QOR_OK);
    EXPECT_EQ(std::wstring(small), L"OutputFormat");
    // With a length of 13 the terminator goes into cell 12, so cell 13 is the first that must stay
    // untouched.
    EXPECT_EQ(small[13], L'#');
    EXPECT_EQ(v.type, QOR_VARIANT_INT64);
    EXPECT_EQ(v.int64Val, 1);
}

// Copies each name during the call, so the record does not rely on the pointer afterwards.
class CountingObserver : public QORPropertyStorageObserver {
public:
    void OnPropertyChanged(QORPropertyStorage*, const wchar_t* name) override { names.push_back(name); }
    std::vector<std::wstring> names;
};

// The three refused sets fail for different reasons: beyond the range, not in the enumeration, and
// not declared. None of them may reach the observer.
TEST_F(ComponentProperties, ObserversHearGoodSetsOnly) {
    CountingObserver observer;
    ASSERT_EQ(component->AddObserver(&observer), QOR_OK);
    EXPECT_EQ(Set(L"OutputWidth", 1280), QOR_OK);
    EXPECT_EQ(Set(L"OutputWidth", 5000), QOR_OUT_OF_RANGE);
    EXPECT_EQ(Set(L"MemoryType", L"Nope"), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(Set(L"NoSuchProperty", 1), QOR_NOT_FOUND);
    EXPECT_EQ(observer.names, std::vector<std::wstring>{L"OutputWidth"});
    // The refused 5000 has not replaced the value stored before it.
    EXPECT_EQ(Get(L"OutputWidth").int64Val, 1280);
    EXPECT_EQ(component->RemoveObserver(&observer), QOR_OK);
    EXPECT_EQ(Set(L"OutputWidth", 640), QOR_OK);
    // The set of 640 succeeded but came after the removal, so the record still holds one name.
    EXPECT_EQ(observer.names.size(), 1u);
}

// Leaves the component's observers when told of a change.
class LeavingObserver : public QORPropertyStorageObserver {
public:
    // Calls back into the storage while it is still telling its observers, so the storage has to
    // allow its list to change during that walk.
    void OnPropertyChanged(QORPropertyStorage* storage, const wchar_t*) override {
        ++calls;
        storage->RemoveObserver(this);
    }
    int calls = 0;
};

TEST_F(ComponentProperties, AnObserverLeavingDuringANotificationSpoilsNoOtherCall) {
    // Added first on purpose: if its removal shifted the list under the walk, the next observer
    // would be skipped.
    LeavingObserver leaving;
    CountingObserver second;
    CountingObserver third;
    // The vector gives the pointers their common base type; a bare list of pointers to different
    // classes has no single type to deduce.
    for (QORPropertyStorageObserver* o : std::vector<QORPropertyStorageObserver*>{&leaving, &second, &third})
        ASSERT_EQ(component->AddObserver(o), QOR_OK);
    EXPECT_EQ(Set(L"OutputWidth", 1280), QOR_OK);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(second.names, std::vector<std::wstring>{L"OutputWidth"});
    EXPECT_EQ(third.names, std::vector<std::wstring>{L"OutputWidth"});
    EXPECT_EQ(Set(L"OutputHeight", 720), QOR_OK);
    // Still 1 after the second change, so the removal made during the first notification lasted,
    // while the other two observers have heard both.
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(second.names.size(), 2u);
    EXPECT_EQ(third.names.size(), 2u);
}

// The output-stage binding and the double range checks, over test-side
// storages standing in for the root pipeline and the Blt filter.
class OutputStageBinding : public ::testing::Test {
protected:
    // The filter's properties are added before DeclareComponentProperties runs, since that call
    // binds what it finds in the filter.
    void SetUp() override {
        const oxa::OxaPropertyInfo brightness{L"Brightness",         L"Brightness", oxa::OxaVariantType::Float,
                                              oxa::OxaVariant(0.0f), oxa::OxaVariant(-100.0f),
                                              oxa::OxaVariant(100.0f), 1, nullptr};
        ASSERT_EQ(blt.AddPropertyInfo(&brightness), oxa::OxaResult::Ok);
        // Declared by the filter but not one of the output stage's seven names, so it shows that
        // the binding selects by name and does not take everything.
        const oxa::OxaPropertyInfo angle{L"Angle", L"Angle", oxa::OxaVariantType::Int32, oxa::OxaVariant(0),
                                         oxa::OxaVariant(0), oxa::OxaVariant(270), 1, nullptr};
        ASSERT_EQ(blt.AddPropertyInfo(&angle), oxa::OxaResult::Ok);
        DeclareComponentProperties(root, &blt);
    }
    oxa::OxaPropertyStorageExImpl root;
    oxa::OxaPropertyStorageExImpl blt;
};

TEST_F(OutputStageBinding, BrightnessIsBoundAndDescribedAsDouble) {
    // The ten own properties plus Brightness. The root storage starts empty here, so no pipeline
    // properties come before them.
    ASSERT_EQ(root.GetPropertyInfoCount(), 11u);  // Angle is not bound
    const std::vector<QORPropertyInfoImpl> descriptions = DescribeProperties(root);
    ASSERT_EQ(descriptions.size(), 11u);
    // The own properties take indices 0 to 9, so the first bound one is at 10.
    const QORPropertyInfo& info = descriptions[10];
    EXPECT_EQ(std::wstring(info.GetName()), L"Brightness");
    // The filter declares a float, but hosts see a double, for the value as well as for its
    // bounds.
    EXPECT_EQ(info.GetType(), QOR_VARIANT_DOUBLE);
    EXPECT_EQ(info.GetAccess(), 7u);
    EXPECT_EQ(info.GetMinimum().doubleVal, -100.0);

    ASSERT_EQ(root.SetPropertyVariant(L"Brightness", oxa::OxaVariant(12.5f)), oxa::OxaResult::Ok);
    // Read from the filter's storage after a write through the root, so the binding passes values
    // on and does not just copy the declaration. 12.5 is exact in a float, so == is enough.
    oxa::oxa_float stored = 0;
    EXPECT_EQ(blt.GetProperty(L"Brightness", &stored), oxa::OxaResult::Ok);
    EXPECT_EQ(stored, 12.5f);
}

TEST_F(OutputStageBinding, DoubleRangeRefusesNaNAndOutOfRange) {
    const std::vector<QORPropertyInfoImpl> descriptions = DescribeProperties(root);
    const QORPropertyInfo& brightness = descriptions[10];
    // Both bounds are allowed values. NaN compares false with either bound, so a test for "below
    // minimum or above maximum" would let it through; it has to be refused explicitly. For the
    // integer OutputWidth the same NaN is an invalid type, because there the conversion already
    // fails.
    const struct {
        double value;
        QOR_RESULT expected;
    } cases[] = {{0.0, QOR_OK},
                 {100.0, QOR_OK},
                 {-100.0, QOR_OK},
                 {100.5, QOR_OUT_OF_RANGE},
                 {-101.0, QOR_OUT_OF_RANGE},
                 {std::nan(""), QOR_OUT_OF_RANGE},
                 {std::numeric_limits<double>::infinity(), QOR_OUT_OF_RANGE}};
    for (const auto& c : cases) {
        QORVariant validated;
        EXPECT_EQ(ValidatePropertyValue(brightness, Real(c.value), &validated), c.expected) << c.value;
    }
    QORVariant validated;
    // The text converts to a NaN double first and then meets the same range check, so the answer
    // is out of range and not an invalid type.
    EXPECT_EQ(ValidatePropertyValue(brightness, Text(L"nan"), &validated), QOR_OUT_OF_RANGE);
    EXPECT_EQ(ValidatePropertyValue(brightness, Text(L"50"), &validated), QOR_OK);
    // The output holds the converted number, not the text that was passed in.
    EXPECT_EQ(validated.type, QOR_VARIANT_DOUBLE);
    EXPECT_EQ(validated.doubleVal, 50.0);
}

}  // namespace
