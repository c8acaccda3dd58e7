/*
 * Combines local values, a table of declarations and bindings that forward to other storages.
 * Reads and writes look for a binding first and go to the target under its own name; other names
 * use the local values. AddPropertyInfo links a local item to its stored declaration, which then
 * supplies the item's type check and default. BindProperty copies the target's declaration into
 * the same table but creates no local value, so lookups by name or index cover own and bound
 * properties alike.
 */
#include "oxa/property_storage_ex_impl.h"

#include <cwchar>

#include "oxa/condition_check.h"

namespace oxa {

namespace {

const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxapropertystorageeximpl";

// Null matches nothing, not even another null, and never reaches wcscmp, which needs two strings.
bool SameName(const wchar_t* a, const wchar_t* b) { return a && b && std::wcscmp(a, b) == 0; }

// Tags of default, minimum and maximum agree; an enumeration's Int32 default
// is one of its entries.
OxaResult ValidateInfo(const OxaPropertyInfo& info) {
    if (!info.enumList) {
        const OxaVariantType type = info.defaultValue.type;
        // An Int32 default with an Int32 minimum and a Float maximum is refused, and so is an
        // Empty default.
        const bool valid =
            type != OxaVariantType::Empty && type == info.minValue.type && type == info.maxValue.type;
        return valid ? OxaResult::Ok : OxaResult::InvalidType;
    }
    if (info.defaultValue.type != OxaVariantType::Int32) return OxaResult::InvalidType;
    // The terminating entry is not compared: with entries 0 and 1 before {-1, null}, a default of
    // 1 passes, while 2 and -1 give InvalidValue.
    for (const OxaEnumEntry* entry = info.enumList; entry->name; ++entry)
        if (info.defaultValue == OxaVariant(entry->value)) return OxaResult::Ok;
    return OxaResult::InvalidValue;
}

}  // namespace

const OxaPropertyStorageExImpl::Binding* OxaPropertyStorageExImpl::FindBinding(const wchar_t* localName) const {
    for (oxa_uint32 i = 0; i < m_bindingsCount; ++i)
        if (SameName(m_bindings[i].localName, localName)) return &m_bindings[i];
    return nullptr;
}

bool OxaPropertyStorageExImpl::AppendInfo(const OxaPropertyInfo& info) {
    if (!OxaCheckCondition(m_infoCount < MaximumCapacity, kTraceFile, __LINE__, L"m_infoCount < MaximumCapacity"))
        return false;
    // Declarations are only appended here, so an index that was valid for GetPropertyInfoAt keeps
    // naming the same one.
    m_propertyInfos[m_infoCount++] = info;
    return true;
}

OxaResult OxaPropertyStorageExImpl::SetPropertyVariant(const wchar_t* name, const OxaVariant& value) {
    if (const Binding* binding = FindBinding(name))
        return binding->target->SetPropertyVariant(binding->targetName, value);
    // A name without a declaration gets an item too, and that item accepts any tag. An index of
    // MaximumCapacity or more means that no item is available.
    const oxa_uint32 index = m_values.FindOrInsert(name);
    if (index >= MaximumCapacity) return OxaResult::OutOfMemory;
    return m_values.GetItem(index)->SetValue(value);
}

OxaResult OxaPropertyStorageExImpl::GetPropertyVariant(const wchar_t* name, OxaVariant* out) const {
    if (const Binding* binding = FindBinding(name))
        return binding->target->GetPropertyVariant(binding->targetName, out);
    return m_values.GetPropertyVariant(name, out);
}

// Refuses every name, present or not, so the items and their links to declarations stay in place.
OxaResult OxaPropertyStorageExImpl::RemoveProperty(const wchar_t* /*name*/) { return OxaResult::WrongState; }

bool OxaPropertyStorageExImpl::HasProperty(const wchar_t* name) const {
    // A bound name counts as present without asking its target.
    return m_values.HasProperty(name) || FindBinding(name);
}

OxaResult OxaPropertyStorageExImpl::AddPropertyInfo(const OxaPropertyInfo* info) {
    if (!OxaCheckCondition(info != nullptr, kTraceFile, __LINE__, L"info != NULL")) return OxaResult::InvalidPointer;
    // The item is made first and stays, undeclared, when the declaration is refused.
    const oxa_uint32 index = m_values.FindOrInsert(info->name);
    if (index >= MaximumCapacity) return OxaResult::OutOfMemory;
    const OxaPropertyInfo copy = *info;
    const OxaResult valid = ValidateInfo(copy);
    if (valid != OxaResult::Ok) return valid;
    if (!AppendInfo(copy)) return OxaResult::OutOfMemory;
    // The item points to the stored copy, not to the caller's record, which may therefore be
    // temporary.
    m_values.GetItem(index)->SetInfo(&m_propertyInfos[m_infoCount - 1]);
    return OxaResult::Ok;
}

const OxaPropertyInfo* OxaPropertyStorageExImpl::GetPropertyInfo(const wchar_t* name) const {
    for (oxa_uint32 i = 0; i < m_infoCount; ++i)
        if (SameName(m_propertyInfos[i].name, name)) return &m_propertyInfos[i];
    return nullptr;
}

const OxaPropertyInfo* OxaPropertyStorageExImpl::GetPropertyInfoAt(qor_size index) const {
    return index < m_infoCount ? &m_propertyInfos[index] : nullptr;
}

qor_size OxaPropertyStorageExImpl::GetPropertyInfoCount() const { return m_infoCount; }

OxaResult OxaPropertyStorageExImpl::ResetToDefaults() {
    // Bound properties are in this table as well, so SetPropertyVariant carries their defaults on
    // to the targets. The results of these calls are dropped.
    for (oxa_uint32 i = 0; i < m_infoCount; ++i)
        SetPropertyVariant(m_propertyInfos[i].name, m_propertyInfos[i].defaultValue);
    if (m_bindingsCount == 0) return OxaResult::Ok;
    const Binding& first = m_bindings[0];
    // The first binding is set once more to obtain the result to return. Its declaration is found
    // because BindProperty adds the declaration before the binding.
    return first.target->SetPropertyVariant(first.targetName, GetPropertyInfo(first.localName)->defaultValue);
}

OxaResult OxaPropertyStorageExImpl::BindProperty(OxaPropertyStorageEx* target, const wchar_t* targetName,
                                                 const wchar_t* localName, const wchar_t* description) {
    if (!OxaCheckCondition(target != nullptr, kTraceFile, __LINE__, L"target != NULL"))
        return OxaResult::InvalidPointer;
    const OxaPropertyInfo* info = target->GetPropertyInfo(targetName);
    if (!info) return OxaResult::NoProperty;
    const wchar_t* local = localName ? localName : targetName;
    // Binding the same target name twice without a localName fails here the second time, since the
    // first call declared that name.
    if (GetPropertyInfo(local)) return OxaResult::InvalidArgument;
    // Type, default, limits and enumeration are taken as they are now; a later change of the
    // target's declaration does not show here.
    OxaPropertyInfo copy = *info;
    copy.name = local;
    copy.description = description ? description : info->description;
    if (!AppendInfo(copy)) return OxaResult::OutOfMemory;
    // No capacity test is needed: each binding follows a successful AppendInfo, so bindings cannot
    // outnumber declarations. Only the name pointers are kept, so both strings must outlive this
    // storage.
    m_bindings[m_bindingsCount++] = Binding{target, targetName, local};
    return OxaResult::Ok;
}

}  // namespace oxa
