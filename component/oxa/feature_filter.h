// A feature that is one filter: it owns the filter, the storage the filter
// uses and the filter's connector.
#pragma once

#include <memory>

#include "oxa/connector_filter.h"
#include "oxa/feature_base.h"

namespace oxa {

class OxaFeatureFilter : public OxaFeatureBase<OxaFeatureFilter> {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1112, 0x0112, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x12, 0x02}};
        return id;
    }
    // Takes ownership of filter and storage.
    OxaFeatureFilter(OxaFilter* filter, OxaPropertyStorageEx* storage, OxaDevice* device)
        : OxaFeatureBase(storage), m_filter(filter), m_connector(device, filter) {}
    // Terminates the filter before it is deleted.
    ~OxaFeatureFilter() override { m_filter->Terminate(); }

    OxaResult Reset() override { return m_filter->Reset(); }

    OxaFilter* GetFilter() const { return m_filter.get(); }
    OxaConnectorFilter* GetConnector() { return &m_connector; }

private:
    std::unique_ptr<OxaFilter> m_filter;
    OxaConnectorFilter m_connector;
};

// The feature as a filter feature, or null.
inline OxaFeatureFilter* QueryFeatureFilterInterface(OxaFeature* feature) {
    return OxaQueryInterface<OxaFeatureFilter>(feature);
}

}  // namespace oxa
