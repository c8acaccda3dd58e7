/*
 * Keeps two tables of names and factory functions and builds reference-counted features from them.
 * CreateFeature makes the storage first, lets the matching factory build a filter or pipeline on
 * it, and has Wrap join the two in a feature. Until the feature exists, the storage stays with the
 * local unique_ptr, so each early return frees it.
 */
#include "oxa/features_factory.h"

#include <cstring>
#include <memory>

#include "oxa/feature_filter.h"
#include "oxa/feature_pipeline.h"
#include "oxa/processor.h"
#include "oxa/property_storage_ex_impl.h"

namespace oxa {

namespace {

template <class Factory>
const OxaFeatureFactoryEntry<Factory>* Find(const std::vector<OxaFeatureFactoryEntry<Factory>>& entries,
                                            const char* name) {
    for (const auto& entry : entries)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

template <class Factory>
void Append(std::vector<OxaFeatureFactoryEntry<Factory>>& entries, const char* name, Factory factory) {
    // The first registration of a name wins. The name pointer is stored as it is, so the text must
    // outlive the factory.
    if (name && factory && !Find(entries, name)) entries.push_back({name, factory});
}

// Wraps what the factory made in a feature of kind Feature; the feature takes
// ownership of object and storage. Null (everything freed) on failure.
template <class Feature, class Object, class... Extra>
OxaFeature* Wrap(Object* object, std::unique_ptr<OxaPropertyStorageExImpl>& storage, Extra... extra) {
    if (!object) return nullptr;
    Feature* feature = new (std::nothrow) Feature(object, storage.get(), extra...);
    if (!feature) {
        // The feature's constructor has not run, so the object still belongs here. It is
        // terminated and deleted while the caller's storage, which it uses, is still alive.
        object->Terminate();
        delete object;
        return nullptr;
    }
    // The feature owns the storage from its construction on; without the release it would be
    // deleted twice.
    storage.release();
    feature->Acquire();
    return feature;
}

}  // namespace

OxaFeaturesFactory& OxaFeaturesFactory::Instance() {
    static OxaFeaturesFactory instance;
    return instance;
}

void OxaFeaturesFactory::RegisterFilter(const char* name, OxaFilterFactory factory) {
    Append(m_filters, name, factory);
}

void OxaFeaturesFactory::RegisterPipeline(const char* name, OxaPipelineFactory factory) {
    Append(m_pipelines, name, factory);
}

OxaFeature* OxaFeaturesFactory::CreateFeature(OxaProcessorEx* processor, const char* name) {
    if (!processor || !name) return nullptr;
    std::unique_ptr<OxaPropertyStorageExImpl> storage(new (std::nothrow) OxaPropertyStorageExImpl);
    if (!storage) return nullptr;
    OxaResult result = OxaResult::Ok;
    // Filters are searched first, so a name in both tables gives the filter.
    if (const auto* entry = Find(m_filters, name)) {
        // The registered name is passed on rather than the caller's, which may be short-lived.
        const OxaFilterParams params{processor->GetDevice(), storage.get(), entry->name};
        OxaFilter* filter = nullptr;
        // The result is not read: a factory that fails leaves the pointer null, and Wrap turns
        // that into a null feature.
        entry->factory(&result, &params, &filter);
        return Wrap<OxaFeatureFilter>(filter, storage, processor->GetDevice());
    }
    if (const auto* entry = Find(m_pipelines, name)) {
        const OxaPipelineParams params{processor, storage.get(), entry->name};
        OxaPipeline* pipeline = nullptr;
        entry->factory(&result, &params, &pipeline);
        return Wrap<OxaFeaturePipeline>(pipeline, storage);
    }
    return nullptr;
}

}  // namespace oxa
