// MotionEstimationVIFilter: its properties, units and profile logic.
#include "features/motionestimation/me_search_units.h"
#include "features/motionestimation/me_vector_units.h"
#include "features/motionestimation/motion_estimation_filter.h"
#include "features/motionestimation/motion_estimation_names.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Each list ends with the {-1, nullptr} entry. No profile has the value -1, so m_profileType,
// which starts at -1, differs from the first listed profile that is read.
const OxaEnumEntry kProfiles[] = {{0, L"Low"}, {1, L"Middle"}, {2, L"High"}, {3, L"Manual"}, {-1, nullptr}};
// The property holds the index, not the radius: ReadParams turns 0 into 8 and 1 into 4.
const OxaEnumEntry kRadii[] = {{0, L"-> 8"}, {1, L"-> 4"}, {-1, nullptr}};
const OxaEnumEntry kDirections[] = {{0, L"Forward"}, {1, L"Backward"}, {2, L"Both"}, {-1, nullptr}};
const OxaEnumEntry kHalfPelSearch[] = {{0, L"On each level"},
                                       {1, L"Only last level"},
                                       {2, L"All levels except last"},
                                       {3, L"Not half-pel search"},
                                       {-1, nullptr}};
const OxaEnumEntry kHalfPelTypes[] = {{0, L"Parametric"}, {1, L"Spline"}, {-1, nullptr}};
const OxaEnumEntry kExecutionFlags[] = {{0, L"Perform result"}, {1, L"Repeat result"}, {-1, nullptr}};

// Has to match the "Manual" entry of kProfiles, since ReadParams writes it back to the profile
// property.
constexpr oxa_int32 kManual = 3;

// The two empty variants stand where LevelsInfo gives its minimum and maximum, so these properties
// declare no range and rely on their entry list.
OxaPropertyInfo Int32Info(const wchar_t* name, const wchar_t* description, oxa_int32 value, oxa_uint32 runtime,
                          const OxaEnumEntry* list) {
    return {name, description, OxaVariantType::Int32, OxaVariant(value), OxaVariant(), OxaVariant(), runtime, list};
}

// Default 5, minimum 1, maximum 5, shared by the pyramid's level count and the searched level
// count.
OxaPropertyInfo LevelsInfo(const wchar_t* name, const wchar_t* description) {
    return {name,
            description,
            OxaVariantType::Int32,
            OxaVariant(oxa_int32{5}),
            OxaVariant(oxa_int32{1}),
            OxaVariant(oxa_int32{5}),
            1,
            nullptr};
}

OxaPropertyInfo BoolInfo(const wchar_t* name, const wchar_t* description) {
    return {name, description, OxaVariantType::Bool, OxaVariant(true), OxaVariant(), OxaVariant(), 1, nullptr};
}

}  // namespace

// The declared half-pel search, 3, is not that of the declared profile 2, whose preset has 0. The
// first ReadParams settles this: the profile differs from the initial m_profileType of -1, so
// ApplyProfile writes the preset's values over the declared ones.
OxaResult MotionEstimationVIFilter::DeclareProperties() {
    using namespace me_names;
    const OxaPropertyInfo infos[] = {
        Int32Info(kProfileType, L"Profile type", 2, 0, kProfiles),
        LevelsInfo(kPyramidScaleLevels, L"Pyramid Levels"),
        LevelsInfo(kSearchLevels, L"Search Levels"),
        BoolInfo(kMakeFinalResize, L"Make resize"),
        BoolInfo(kFiltration, L"Filtration"),
        BoolInfo(kAdvFullSearch, L"Advanced Full Search"),
        BoolInfo(kAdvScaling, L"Advanced Scaling on each level"),
        Int32Info(kSearchRadius, L"Search radius", 0, 0, kRadii),
        Int32Info(kDirection, L"Direction(s)", 2, 1, kDirections),
        Int32Info(kHalfPelSearchType, L"Half-pel search", 3, 1, kHalfPelSearch),
        Int32Info(kHalfPelType, L"Half-pel type", 1, 1, kHalfPelTypes),
        Int32Info(kFilterExecutionFlag, L"Filter execution flag", 0, 1, kExecutionFlags),
    };
    for (const OxaPropertyInfo& info : infos) AddPropertyInfo(&info);
    RegisterExecutionUnit(MEVectorsSearchAdvKernel::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<MEVectorsSearchAdvKernelGPU>);
    // Same unit name as the registration above for another platform; the search is the one unit
    // registered here for both "CL" and "CPU".
    RegisterExecutionUnit(MEVectorsSearchAdvKernel::UnitName(), L"CPU",
                          &OxaCreateExecutionUnit<MEVectorsSearchAdvKernelCPU>);
    RegisterExecutionUnit(MEVectorsFiltrationKernel::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<MEVectorsFiltrationKernelGPU>);
    RegisterExecutionUnit(MEVectorsScaleAdvancedKernel::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<MEVectorsScaleAdvancedKernelGPU>);
    RegisterExecutionUnit(SearchGlobalMotionModelSimpleKernel::UnitName(), L"CL",
                          &OxaCreateExecutionUnit<SearchGlobalMotionModelSimpleKernelGPU>);
    return OxaResult::Ok;
}

// The values are searchLevels, halfPelSearchType and searchRadius, the last two as indices into
// their lists. Low searches 4 levels without half-pel, Middle 5 with half-pel on all but the last,
// and every other value, Manual included, gets High's 5 levels with half-pel on each.
MotionEstimationVIFilter::ProfileSettings MotionEstimationVIFilter::GetProfileSettings(oxa_int32 profile) {
    switch (profile) {
        case 0:
            return {4, 3, 0};
        case 1:
            return {5, 2, 0};
        default:
            return {5, 0, 0};
    }
}

// Starts from the settings in force, and an integer property is taken over through a local only
// when its read succeeds, so a failed read keeps the present value.
MotionEstimationVIFilter::CommonSettings MotionEstimationVIFilter::ReadCommonSettings() {
    using namespace me_names;
    CommonSettings s = m_commonSettings;
    GetProperty(kMakeFinalResize, &s.doResize);
    GetProperty(kFiltration, &s.filtration);
    GetProperty(kAdvScaling, &s.advScaling);
    GetProperty(kAdvFullSearch, &s.advFullSearch);
    oxa_int32 value = 0;
    if (GetProperty(kHalfPelType, &value) == OxaResult::Ok) s.halfPelType = static_cast<oxa_uint32>(value);
    if (GetProperty(kDirection, &value) == OxaResult::Ok) s.direction = static_cast<oxa_uint32>(value);
    if (GetProperty(kPyramidScaleLevels, &value) == OxaResult::Ok) s.beginPyramidLevel = static_cast<oxa_uint32>(value);
    return s;
}

MotionEstimationVIFilter::ProfileSettings MotionEstimationVIFilter::ReadProfileSettings() {
    using namespace me_names;
    ProfileSettings ps = m_profileSettings;
    oxa_int32 value = 0;
    if (GetProperty(kSearchLevels, &value) == OxaResult::Ok) ps.searchLevels = static_cast<oxa_uint32>(value);
    if (GetProperty(kSearchRadius, &value) == OxaResult::Ok) ps.searchRadius = static_cast<oxa_uint32>(value);
    if (GetProperty(kHalfPelSearchType, &value) == OxaResult::Ok) ps.halfPelSearchType = static_cast<oxa_uint32>(value);
    return ps;
}

// Writes properties rather than members; ReadParams reads them back right afterwards. The
// direction takes part in the comparison but is not written, so a caller's choice of direction
// survives a change of profile.
void MotionEstimationVIFilter::ApplyProfile(oxa_int32 profile) {
    using namespace me_names;
    const CommonSettings& d = m_defaultSettings;
    if (!(ReadCommonSettings() == d)) {
        SetProperty(kMakeFinalResize, d.doResize);
        SetProperty(kFiltration, d.filtration);
        SetProperty(kAdvScaling, d.advScaling);
        SetProperty(kAdvFullSearch, d.advFullSearch);
        SetProperty(kHalfPelType, static_cast<oxa_int32>(d.halfPelType));
        SetProperty(kPyramidScaleLevels, static_cast<oxa_int32>(d.beginPyramidLevel));
    }
    const ProfileSettings p = GetProfileSettings(profile);
    if (!(ReadProfileSettings() == p)) {
        SetProperty(kSearchLevels, static_cast<oxa_int32>(p.searchLevels));
        SetProperty(kHalfPelSearchType, static_cast<oxa_int32>(p.halfPelSearchType));
        SetProperty(kSearchRadius, static_cast<oxa_int32>(p.searchRadius));
    }
}

OxaResult MotionEstimationVIFilter::ReadParams(oxa_int32 width) {
    using namespace me_names;
    oxa_int32 flag = 0;
    if (GetProperty(kFilterExecutionFlag, &flag) == OxaResult::Ok) m_filterExecutionFlag = static_cast<oxa_uint32>(flag);
    // With no frame counted since the last restart there is no result to repeat, so the first one
    // is computed whatever the property says.
    if (m_frameCounter == 0) m_filterExecutionFlag = 0;

    oxa_int32 profile = 0;
    if (GetProperty(kProfileType, &profile) != OxaResult::Ok) profile = 0;
    // A preset is written only when the profile changes. Doing it on each frame would overwrite
    // single settings edited later, and Manual by definition keeps what is there.
    if (profile != m_profileType && profile != kManual) {
        ApplyProfile(profile);
        m_profileType = profile;
    }
    // Read after ApplyProfile, so that values it has just written are seen.
    const CommonSettings s = ReadCommonSettings();
    const ProfileSettings ps = ReadProfileSettings();
    const bool commonAsDefault = s == m_defaultSettings;
    const bool profileAsPreset = profile == kManual || ps == GetProfileSettings(profile);
    // Settings that no longer match the preset turn the profile into Manual. For example, High
    // with SearchLevels set to 3 reads {3, 0, 0} against {5, 0, 0}; the next call then finds
    // Manual and leaves the 3 alone.
    if (profile != kManual && (!commonAsDefault || !profileAsPreset)) {
        m_profileType = kManual;
        SetProperty(kProfileType, kManual);
    }

    oxa_uint32 pyramidLevels = s.beginPyramidLevel, searchLevels = ps.searchLevels;
    // A Low profile on a picture narrower than 720 works with 4 levels. The default is lowered
    // too, so that the next frame's comparison finds 4 equal to 4 and the profile stays Low. The
    // locals are set as well because s and ps were read before these writes.
    if (profile == 0 && width < 720) {
        m_defaultSettings.beginPyramidLevel = 4;
        SetProperty(kPyramidScaleLevels, oxa_int32{4});
        SetProperty(kSearchLevels, oxa_int32{4});
        pyramidLevels = searchLevels = 4;
    }

    OxaResult result = OxaResult::Ok;
    // Any other index is traced and keeps the radius in force; the remaining settings are still
    // taken over before the failure is returned.
    if (ps.searchRadius == 0 || ps.searchRadius == 1) {
        m_searchRadius = ps.searchRadius == 0 ? 8 : 4;
    } else {
        OxaTraceFailedCondition(kFile, __LINE__, L"OxaResult::Ok == err");
        result = OxaResult::Fail;
    }
    // This and the level comparison below need the previous settings, so both must precede the
    // assignment to m_commonSettings.
    m_directionChanged = s.direction != m_commonSettings.direction;
    // Direction 0 gives forward alone, 1 backward alone and 2 both.
    m_doForward = s.direction != 1;
    m_doBackward = s.direction != 0;
    if (pyramidLevels != m_commonSettings.beginPyramidLevel) RestartFrameCount();
    m_commonSettings = s;
    // s may still hold the count from before the narrow-picture case. Storing its 5 instead of 4
    // would make the next frame see a changed count and restart once more.
    m_commonSettings.beginPyramidLevel = pyramidLevels;
    m_profileSettings = {searchLevels, ps.halfPelSearchType, ps.searchRadius};
    return result;
}

}  // namespace oxa
