// What filter and pipeline features share: the feature's own storage, and
// QueryInterface answering the feature kind's id as well.
#pragma once

#include <memory>

#include "oxa/feature.h"
#include "oxa/interface_helpers.h"
#include "oxa/property_storage_ex_agregated.h"

namespace oxa {

template <class Kind>
class OxaFeatureBase : public OxaPropertyStorageExAgregated<OxaInterfaceImpl<OxaFeature>> {
public:
    // Takes ownership of storage, which is deleted last.
    explicit OxaFeatureBase(OxaPropertyStorageEx* storage) : m_storage(storage) {}
    OxaFeatureBase(const OxaFeatureBase&) = delete;
    OxaFeatureBase& operator=(const OxaFeatureBase&) = delete;

    OxaResult QueryInterface(const OxaInterfaceId& id, void** out) override {
        if (out && id == Kind::IID()) {
            *out = static_cast<Kind*>(this);
            return OxaResult::Ok;
        }
        return OxaPropertyStorageExAgregated<OxaInterfaceImpl<OxaFeature>>::QueryInterface(id, out);
    }

protected:
    OxaPropertyStorageEx* GetStorage() override { return m_storage.get(); }
    const OxaPropertyStorageEx* GetStorage() const override { return m_storage.get(); }

private:
    std::unique_ptr<OxaPropertyStorageEx> m_storage;
};

}  // namespace oxa
