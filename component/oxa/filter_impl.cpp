/*
 * Manages a filter's execution units from registration to deletion. Registration fills one entry
 * per unit name, Init creates an instance of each implementation and declares a selection property
 * per unit, and ExecutionUnit reads that property to pick an instance by index. An implementation
 * registered after Init has no instance, so selecting it gives null.
 */
#include "oxa/filter_impl.h"

#include <cwchar>

namespace oxa {

OxaFilterImpl::OxaFilterImpl(const OxaFilterParams* params)
    : m_storage(params ? params->storage : nullptr), m_device(params ? params->device : nullptr) {}

OxaFilterImpl::~OxaFilterImpl() = default;

OxaResult OxaFilterImpl::Init() {
    // Runs before the loops so that units registered by an override also get instances and
    // selection properties.
    DeclareProperties();
    for (const auto& entry : m_entries)
        for (oxa_uint32 i = 0; i < entry->count; ++i) {
            OxaExecutionUnitRecord& record = entry->records[i];
            // A factory that returns null does not fail Init; the record stays without an instance
            // and selecting it gives null.
            record.instance.reset(record.factory(m_device, GetExecutionUnitContext()));
        }
    for (const auto& entry : m_entries) {
        // The property bears the unit's own name, which is how ExecutionUnit finds it. Its default
        // 0 picks the implementation registered first.
        const OxaPropertyInfo selection{entry->unitName, entry->unitName, OxaVariantType::Int32,
                                        OxaVariant(oxa_int32{0}), OxaVariant(), OxaVariant(), 1, entry->list};
        AddPropertyInfo(&selection);
    }
    return OxaResult::Ok;
}

OxaResult OxaFilterImpl::Terminate() {
    // The entries stay: the selection declarations point at their lists.
    for (const auto& entry : m_entries)
        for (oxa_uint32 i = 0; i < entry->count; ++i) entry->records[i].instance.reset();
    // An override of Reset runs here with the units already deleted, so ExecutionUnit gives it
    // null.
    return Reset();
}

OxaResult OxaFilterImpl::RegisterExecutionUnit(const wchar_t* unitName, const wchar_t* implName,
                                               OxaExecutionUnitFactory factory) {
    if (!unitName || !implName || !factory) return OxaResult::InvalidPointer;
    const qor_size nameLength = std::wcslen(implName);
    if (nameLength >= OxaMaxUnitImplementationName) return OxaResult::InvalidArgument;
    OxaExecutionUnitEntry* entry = FindEntry(unitName);
    if (!entry) {
        if (m_entries.size() >= OxaMaxExecutionUnits) return OxaResult::OutOfMemory;
        std::unique_ptr<OxaExecutionUnitEntry> created(new (std::nothrow) OxaExecutionUnitEntry);
        if (!created) return OxaResult::OutOfMemory;
        created->unitName = unitName;
        entry = created.get();
        // Entries are held by pointer so that they stay in place when the vector grows; list and
        // the selection properties point into them.
        m_entries.push_back(std::move(created));
    }
    if (entry->count >= OxaMaxUnitImplementations) return OxaResult::OutOfMemory;
    OxaExecutionUnitRecord& record = entry->records[entry->count];
    std::wmemcpy(record.name, implName, nameLength + 1);
    record.factory = factory;
    // The index is the property value: "CL" registered first gets 0, then "CPU" gets 1. The
    // array's one extra element keeps a zero entry at the end even when the table is full.
    entry->list[entry->count] = {static_cast<oxa_int32>(entry->count), record.name};
    ++entry->count;
    return OxaResult::Ok;
}

OxaExecutionUnitEntry* OxaFilterImpl::FindEntry(const wchar_t* unitName) {
    for (const auto& entry : m_entries)
        if (std::wcscmp(entry->unitName, unitName) == 0) return entry.get();
    return nullptr;
}

OxaExecutionUnit* OxaFilterImpl::SelectedUnit(const wchar_t* unitName, oxa_int32 index) {
    const OxaExecutionUnitEntry* entry = FindEntry(unitName);
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!entry || index < 0 || static_cast<oxa_uint32>(index) >= entry->count) return nullptr;
    return entry->records[index].instance.get();
}

}  // namespace oxa
