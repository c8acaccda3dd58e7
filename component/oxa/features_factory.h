// Creates features by their registration names.
#pragma once

#include <new>
#include <vector>

#include "oxa/feature.h"
#include "oxa/feature_params.h"
#include "oxa/filter.h"
#include "oxa/pipeline.h"
#include "oxa/trace.h"

// A feature's registration name as a narrow literal.
#define OXA_FEATURE_ID(Name) #Name

// A pipeline creates the feature registered as Name into its member; a failure
// is traced with the call's text and returned, as OXA_CHECKED does.
#define OXA_CREATE_FEATURE(Name, member)                                                                    \
    OXA_CHECKED(L"GetProcessor()->CreateFeature( OXA_FEATURE_ID( " OXA_TEXT(Name) L" ), &" OXA_TEXT(member) \
                    L" )",                                                                                  \
                GetProcessor()->CreateFeature(OXA_FEATURE_ID(Name), &member))

namespace oxa {

class OxaProcessorEx;

using OxaFilterFactory = void (*)(OxaResult* result, const OxaFilterParams* params, OxaFilter** out);
using OxaPipelineFactory = void (*)(OxaResult* result, const OxaPipelineParams* params, OxaPipeline** out);

template <class Factory>
struct OxaFeatureFactoryEntry {
    const char* name;
    Factory factory;
};

namespace detail {
// Constructs T(params) and runs its Init; a failing Init deletes it.
template <class T, class Base, class Params>
void CreateAndInit(OxaResult* result, const Params* params, Base** out) {
    T* object = new (std::nothrow) T(params);
    if (!object) {
        *result = OxaResult::OutOfMemory;
        return;
    }
    *result = object->Init();
    if (*result != OxaResult::Ok) {
        delete object;
        return;
    }
    *out = object;
}
}  // namespace detail

// The factory of filter class T.
template <class T>
void OxaFilterFactoryOf(OxaResult* result, const OxaFilterParams* params, OxaFilter** out) {
    detail::CreateAndInit<T>(result, params, out);
}

// The factory of pipeline class T.
template <class T>
void OxaPipelineFactoryOf(OxaResult* result, const OxaPipelineParams* params, OxaPipeline** out) {
    detail::CreateAndInit<T>(result, params, out);
}

class OxaFeaturesFactory {
public:
    // Made and filled on first use; safe to reach from several threads at once.
    static OxaFeaturesFactory& Instance();

    // Appended unless the name (compared byte-wise) is registered already.
    void RegisterFilter(const char* name, OxaFilterFactory factory);
    void RegisterPipeline(const char* name, OxaPipelineFactory factory);

    // A new feature with one reference for the caller; null for an unknown
    // name or when the feature cannot be made.
    OxaFeature* CreateFeature(OxaProcessorEx* processor, const char* name);

private:
    OxaFeaturesFactory() { RegisterFeatures(); }
    // Registers every feature of the component, in its fixed order.
    void RegisterFeatures();

    std::vector<OxaFeatureFactoryEntry<OxaFilterFactory>> m_filters;
    std::vector<OxaFeatureFactoryEntry<OxaPipelineFactory>> m_pipelines;
};

}  // namespace oxa
