// Sets a component property from the text "Name=Value" of the command line.
#pragma once

#include <string>

#include "qor/property.h"

namespace pixmill_run {

// The name and value of "Name=Value"; a missing '=' or name is a ToolError.
struct PropertyAssignment {
    std::string name;
    std::string value;
};
PropertyAssignment ParsePropertyAssignment(const std::string& text);

// Validates the value against the property's description (enumeration names
// or numbers; booleans as true, false, 1 or 0) and sets it. Unknown names,
// refused values and values out of range are ToolErrors.
void SetPropertyFromText(qor::QORPropertyStorage* storage, qor::QORPropertyStorageEx* descriptions,
                         const PropertyAssignment& assignment);

}  // namespace pixmill_run
