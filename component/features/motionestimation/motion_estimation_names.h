// The motion-estimation filter's property names, frame-context keys and trace place.
#pragma once

namespace oxa {
namespace me_names {

inline constexpr const wchar_t* kProfileType = L"MEProfileType";
// The pyramid scaler has a property of this same name, declared there as UInt32 with a range of 1
// to 10; the motion estimation declares its own as Int32 with 1 to 5.
inline constexpr const wchar_t* kPyramidScaleLevels = L"PyramidScaleLevels";
inline constexpr const wchar_t* kSearchLevels = L"SearchLevels";
inline constexpr const wchar_t* kMakeFinalResize = L"MakeFinalResize";
inline constexpr const wchar_t* kFiltration = L"Filtration";
inline constexpr const wchar_t* kAdvFullSearch = L"AdvFullSearch";
inline constexpr const wchar_t* kAdvScaling = L"AdvScaling";
inline constexpr const wchar_t* kSearchRadius = L"SearchRadius";
inline constexpr const wchar_t* kDirection = L"MotionEstimationDirection";
inline constexpr const wchar_t* kHalfPelSearchType = L"HalfPelSearchType";
inline constexpr const wchar_t* kHalfPelType = L"HalfPelType";
inline constexpr const wchar_t* kFilterExecutionFlag = L"FilterExecutionFlag";

// Must stay equal to the key under which the pyramid scaler stores its pyramid in the frame
// context, or a lookup by this name misses it.
inline constexpr const wchar_t* kLumaPyramidKey = L"PyramidScalerData";
inline constexpr const wchar_t* kForwardKey = L"ME2_VectorsPyramid_FWD";
inline constexpr const wchar_t* kBackwardKey = L"ME2_VectorsPyramid_BWD";

inline constexpr const wchar_t* kFacility = L"MotionEstimationVIFilter";
// The place text handed to the trace calls, not a path that is opened.
inline constexpr const wchar_t* kFile =
    L"impl/components/VideoProcessor/features/motionestimation/motionestimationvifilter";

}  // namespace me_names
}  // namespace oxa
