// The base of every filter: the feature's storage as its own, the device, and
// the registry of execution units with their selection properties.
#pragma once

#include <memory>
#include <vector>

#include "oxa/execution_unit_entry.h"
#include "oxa/feature_params.h"
#include "oxa/filter.h"
#include "oxa/property_storage_ex_agregated.h"

namespace oxa {

class OxaFilterImpl : public OxaFilter, public OxaPropertyStorageExAgregated<OxaPropertyStorageEx> {
public:
    explicit OxaFilterImpl(const OxaFilterParams* params);
    ~OxaFilterImpl() override;
    OxaFilterImpl(const OxaFilterImpl&) = delete;
    OxaFilterImpl& operator=(const OxaFilterImpl&) = delete;

    // DeclareProperties, one instance per registered implementation, then one
    // Int32 selection property per unit (0 "CL", 1 "CPU", ...). Always Ok.
    OxaResult Init() final;
    OxaResult Reset() override { return OxaResult::Ok; }
    // Deletes every unit instance, then Reset; Reset's result.
    OxaResult Terminate() final;

    virtual OxaExecutionUnitContext GetExecutionUnitContext() { return m_unitContext; }
    virtual OxaResult DeclareProperties() { return OxaResult::Ok; }

    OxaDevice* GetDevice() const { return m_device; }

    // The implementation of unit T that T's selection property picks; null when
    // the property is missing, not Int32, or selects no instance.
    template <class T>
    T* ExecutionUnit() {
        oxa_int32 selected = 0;
        if (GetProperty(T::UnitName(), &selected) != OxaResult::Ok) return nullptr;
        return dynamic_cast<T*>(SelectedUnit(T::UnitName(), selected));
    }

protected:
    // Adds an implementation to the unit's entry (made on first use): "CL"
    // first, then "CPU". 12 for a null argument, 2 for a name of more than 255
    // characters, 3 when a table is full.
    OxaResult RegisterExecutionUnit(const wchar_t* unitName, const wchar_t* implName, OxaExecutionUnitFactory factory);

    OxaPropertyStorageEx* GetStorage() override { return m_storage; }
    const OxaPropertyStorageEx* GetStorage() const override { return m_storage; }

private:
    OxaExecutionUnitEntry* FindEntry(const wchar_t* unitName);
    OxaExecutionUnit* SelectedUnit(const wchar_t* unitName, oxa_int32 index);

    OxaPropertyStorageEx* m_storage;  // the feature's
    OxaDevice* m_device;
    OxaExecutionUnitContext m_unitContext = 0;
    std::vector<std::unique_ptr<OxaExecutionUnitEntry>> m_entries;
};

}  // namespace oxa
