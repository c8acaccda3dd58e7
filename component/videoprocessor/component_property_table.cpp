/*
 * Builds the declarations of the component's properties and turns them into the host's
 * descriptions, then checks host values against those. DeclareComponentProperties fills the root
 * storage from small builders and static enumeration tables. DescribeProperties reads the
 * declarations back from the root and converts each through DescribeProperty.
 * ValidatePropertyValue works on such a description: it resolves or converts the value first, and
 * range-checks the converted result. The enumeration tables are shared by pointer between both
 * frameworks, so their entry layouts must agree.
 */
#include "videoprocessor/component_property_table.h"

#include <cmath>
#include <cstddef>
#include <cwchar>

#include "videoprocessor/variant_conversion.h"

namespace qor {

namespace {

using oxa::OxaEnumEntry;
using oxa::OxaPropertyInfo;
using oxa::OxaVariant;
using oxa::OxaVariantType;

// DescribeProperty casts an OxaEnumEntry table to QOREnumDescriptionEntry without converting it. A
// different entry size or name offset would make the host walk the table wrongly.
static_assert(sizeof(OxaEnumEntry) == sizeof(QOREnumDescriptionEntry) &&
                  offsetof(OxaEnumEntry, name) == offsetof(QOREnumDescriptionEntry, name),
              "one enumeration table serves both frameworks");

const OxaEnumEntry kOutputFormats[] = {{1, L"NV12"}, {3, L"BGRA"}, {0, nullptr}};
// The null name ends a table, not the value 0, which is also the value of the Default entry. Loops
// must therefore test the name.
const OxaEnumEntry kComputeDevices[] = {{0, L"Default"}, {1, L"OpenCL"}, {2, L"Corvid"}, {0, nullptr}};
const OxaEnumEntry kMemoryTypes[] = {{0, L"Default"}, {3, L"DX11"}, {2, L"DX9"}, {5, L"OpenGL"},
                                     {4, L"OpenCL"},  {0, nullptr}};

// Gives no minimum or maximum: the table itself limits which values are accepted. The runtime
// field is 0, so DescribeProperty adds no runtime access.
OxaPropertyInfo Enumerated(const wchar_t* name, const wchar_t* description, oxa::oxa_int32 defaultValue,
                           const OxaEnumEntry* entries) {
    return {name, description, OxaVariantType::Int32, OxaVariant(defaultValue), OxaVariant(), OxaVariant(), 0,
            entries};
}

// Both the default and the minimum are 0, so 0 passes validation as a size; maximum itself is
// still accepted.
OxaPropertyInfo Size(const wchar_t* name, const wchar_t* description, oxa::oxa_int32 maximum) {
    return {name,          description,        OxaVariantType::Int32, OxaVariant(oxa::oxa_int32{0}),
            OxaVariant(oxa::oxa_int32{0}), OxaVariant(maximum), 0, nullptr};
}

// A non-zero runtime makes DescribeProperty add QOR_PROPERTY_ACCESS_RUNTIME to the read and write
// access.
OxaPropertyInfo Switch(const wchar_t* name, const wchar_t* description, oxa::oxa_uint32 runtime) {
    return {name, description, OxaVariantType::Bool, OxaVariant(false), OxaVariant(false), OxaVariant(true),
            runtime, nullptr};
}

// These are bound from Blt rather than declared here, so DeclareComponentProperties adds none of
// them when blt is null.
const wchar_t* const kBoundOutputStage[] = {L"Brightness", L"Contrast",     L"Hue",      L"Saturation",
                                            L"Gamma",      L"DynamicRange", L"ScaleType"};

// The host type of an Oxa type; Empty when the host has none.
QOR_VARIANT_TYPE HostType(OxaVariantType type) {
    // Both 32-bit integer types widen to the host's 64-bit integer, which holds the full range of
    // either, and Float widens to double.
    switch (type) {
        case OxaVariantType::Bool: return QOR_VARIANT_BOOL;
        case OxaVariantType::Int32:
        case OxaVariantType::UInt32: return QOR_VARIANT_INT64;
        case OxaVariantType::Float:
        case OxaVariantType::Double: return QOR_VARIANT_DOUBLE;
        default: return QOR_VARIANT_EMPTY;
    }
}

// The entry of the table with that value or exactly that name; null when none.
const QOREnumDescriptionEntry* FindEntry(const QOREnumDescriptionEntry* table, const QORVariantStruct& value) {
    // Matches by value only; names are compared in ValidateEnumerated. A failed conversion is not
    // reported, because null just sends the caller on to the name comparison.
    QORVariant number;
    if (QORVariantChangeType(&number, &value, QOR_VARIANT_INT64) == QOR_OK)
        for (const QOREnumDescriptionEntry* e = table; e->name; ++e)
            if (e->value == number.int64Val) return e;
    return nullptr;
}

QOR_RESULT ValidateEnumerated(const QOREnumDescriptionEntry* table, const QORVariantStruct& value,
                              QORVariantStruct* validated) {
    if (const QOREnumDescriptionEntry* e = FindEntry(table, value)) {
        QORVariantAssignInt64(validated, e->value);
        return QOR_OK;
    }
    // Reached when no entry has the value as a number. The name must match exactly, including
    // case: "OpenCL" gives 1 in kComputeDevices but 4 in kMemoryTypes. A value that cannot become
    // text returns the conversion's own error, an unknown name QOR_INVALID_ARGUMENT.
    QORVariant text;
    const QOR_RESULT converted = QORVariantChangeType(&text, &value, QOR_VARIANT_STRING);
    if (converted != QOR_OK) return converted;
    for (const QOREnumDescriptionEntry* e = table; e->name; ++e)
        if (std::wcscmp(e->name, text.stringVal) == 0) {
            QORVariantAssignInt64(validated, e->value);
            return QOR_OK;
        }
    return QOR_INVALID_ARGUMENT;
}

// 5 when the validated value lies outside the described bounds. A NaN lies
// outside every range.
QOR_RESULT CheckRange(const QORPropertyInfo& info, const QORVariantStruct& v) {
    // A bound counts only when its type equals the value's type, so a property without bounds
    // passes. Both bounds are inclusive.
    const QORVariantStruct& lo = info.GetMinimum();
    const QORVariantStruct& hi = info.GetMaximum();
    if (v.type == QOR_VARIANT_INT64) {
        if (lo.type == QOR_VARIANT_INT64 && v.int64Val < lo.int64Val) return QOR_OUT_OF_RANGE;
        if (hi.type == QOR_VARIANT_INT64 && v.int64Val > hi.int64Val) return QOR_OUT_OF_RANGE;
    } else if (v.type == QOR_VARIANT_DOUBLE) {
        // Comparisons with NaN are false, so without this test a NaN would pass both bounds below.
        if (std::isnan(v.doubleVal)) return QOR_OUT_OF_RANGE;
        if (lo.type == QOR_VARIANT_DOUBLE && lo.doubleVal > v.doubleVal) return QOR_OUT_OF_RANGE;
        if (hi.type == QOR_VARIANT_DOUBLE && v.doubleVal > hi.doubleVal) return QOR_OUT_OF_RANGE;
    }
    return QOR_OK;
}

}  // namespace

void DeclareComponentProperties(oxa::OxaPropertyStorageEx& root, oxa::OxaPropertyStorageEx* blt) {
    const OxaPropertyInfo own[] = {
        Enumerated(L"OutputFormat", L"Output frame format", 1, kOutputFormats),
        Size(L"OutputWidth", L"Output width", 4096),
        Size(L"OutputHeight", L"Output height", 3112),
        Switch(L"DemoModeEnable", L"Demo Mode", 1),
        Switch(L"FrameRateConversion", L"Enable Frame Rate Conversion", 1),
        Enumerated(L"ComputeDevice", L"Compute Device", 0, kComputeDevices),
        Enumerated(L"MemoryType", L"Memory Type", 0, kMemoryTypes),
        Switch(L"ProfileDevice", L"Enable OxaDevice Profiling", 0),
        Switch(L"ProfileProcessor", L"Enable Component Profiling", 0),
        Switch(L"DumpKernels", L"Dump Kernels", 0),
    };
    for (const OxaPropertyInfo& info : own) root.AddPropertyInfo(&info);
    if (!blt) return;
    for (const wchar_t* name : kBoundOutputStage) root.BindProperty(blt, name);
}

QOR_RESULT DescribeProperty(const OxaPropertyInfo& info, QORPropertyInfoImpl& out) {
    const QOR_VARIANT_TYPE type = HostType(info.type);
    // Resetting out keeps a reused object from showing an earlier property's description after the
    // failure.
    if (type == QOR_VARIANT_EMPTY) {
        out = QORPropertyInfoImpl();
        return QOR_INVALID_ARGUMENT;
    }
    QORVariant defaultValue, minimum, maximum;
    FromOxaVariantToQORVariant(info.defaultValue, defaultValue);
    FromOxaVariantToQORVariant(info.minValue, minimum);
    FromOxaVariantToQORVariant(info.maxValue, maximum);
    const qor_uint32 access = QOR_PROPERTY_ACCESS_READ | QOR_PROPERTY_ACCESS_WRITE |
                              (info.runtime ? QOR_PROPERTY_ACCESS_RUNTIME : 0);
    // The table pointer is passed on as it is; the tables in this file have static storage, so it
    // stays valid. It is null for properties without an enumeration.
    out = QORPropertyInfoImpl(info.name, info.description, type, 0, defaultValue, minimum, maximum, access,
                              reinterpret_cast<const QOREnumDescriptionEntry*>(info.enumList));
    return QOR_OK;
}

std::vector<QORPropertyInfoImpl> DescribeProperties(const oxa::OxaPropertyStorageEx& root) {
    std::vector<QORPropertyInfoImpl> descriptions(root.GetPropertyInfoCount());
    // The result is not needed here: a declaration the host cannot describe leaves a default
    // description in its slot, so index i still matches declaration i of the root.
    for (qor_size i = 0; i < descriptions.size(); ++i) DescribeProperty(*root.GetPropertyInfoAt(i), descriptions[i]);
    return descriptions;
}

QOR_RESULT ValidatePropertyValue(const QORPropertyInfo& info, const QORVariantStruct& value,
                                 QORVariantStruct* validated) {
    // An enumeration table takes precedence over plain conversion. The range check needs the
    // converted value, since bounds are compared by type: OutputWidth 5000 converts, then exceeds
    // 4096 and gives QOR_OUT_OF_RANGE. In that case validated has already been written, so callers
    // must go by the result.
    const QOR_RESULT result = info.GetEnumTable()
                                  ? ValidateEnumerated(info.GetEnumTable(), value, validated)
                                  : QORVariantChangeType(validated, &value, info.GetType());
    return result == QOR_OK ? CheckRange(info, *validated) : result;
}

}  // namespace qor
