// The base of every pipeline: the processor and the feature's storage as its own.
#pragma once

#include "oxa/feature_params.h"
#include "oxa/pipeline.h"
#include "oxa/property_storage_ex_agregated.h"

namespace oxa {

class OxaPipelineImpl : public OxaPipeline, public OxaPropertyStorageExAgregated<OxaPropertyStorageEx> {
public:
    explicit OxaPipelineImpl(const OxaPipelineParams* params)
        : m_processor(params ? params->processor : nullptr), m_storage(params ? params->storage : nullptr) {}
    OxaPipelineImpl(const OxaPipelineImpl&) = delete;
    OxaPipelineImpl& operator=(const OxaPipelineImpl&) = delete;

    OxaProcessor* GetProcessor() const { return m_processor; }

protected:
    OxaPropertyStorageEx* GetStorage() override { return m_storage; }
    const OxaPropertyStorageEx* GetStorage() const override { return m_storage; }

private:
    OxaProcessor* m_processor;
    OxaPropertyStorageEx* m_storage;  // the feature's
};

}  // namespace oxa
