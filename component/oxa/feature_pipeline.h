// A feature that is a pipeline: it owns the pipeline and the storage the
// pipeline uses.
#pragma once

#include <memory>

#include "oxa/feature_base.h"
#include "oxa/pipeline.h"

namespace oxa {

class OxaFeaturePipeline : public OxaFeatureBase<OxaFeaturePipeline> {
public:
    static const OxaInterfaceId& IID() {
        static const OxaInterfaceId id{0x0A7A1112, 0x0112, 0x4000, {0x80, 0x00, 0x6F, 0x78, 0x61, 0x11, 0x12, 0x03}};
        return id;
    }
    // Takes ownership of pipeline and storage.
    OxaFeaturePipeline(OxaPipeline* pipeline, OxaPropertyStorageEx* storage)
        : OxaFeatureBase(storage), m_pipeline(pipeline) {}
    // Terminates the pipeline before it is deleted.
    ~OxaFeaturePipeline() override { m_pipeline->Terminate(); }

    OxaResult Reset() override { return m_pipeline->Reset(); }

    OxaPipeline* GetPipeline() const { return m_pipeline.get(); }

private:
    std::unique_ptr<OxaPipeline> m_pipeline;
};

// The feature as a pipeline feature, or null.
inline OxaFeaturePipeline* QueryFeaturePipelineInterface(OxaFeature* feature) {
    return OxaQueryInterface<OxaFeaturePipeline>(feature);
}

}  // namespace oxa
