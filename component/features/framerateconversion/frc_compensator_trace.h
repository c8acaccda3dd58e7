// The compensator's trace facility and source path.
#pragma once

namespace oxa {

extern const wchar_t kFrcCompensatorFacility[];
extern const wchar_t kFrcCompensatorFile[];

}  // namespace oxa
