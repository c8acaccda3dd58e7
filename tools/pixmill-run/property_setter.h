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

// Validates the value against the property's description and sets it. Names
// of properties and enumeration entries match in any case; an entry is named
// by its whole name, or by its first word where no other entry starts with
// it; numbers stay numbers. Booleans are true, false, 1 or 0. Unknown names,
// ambiguous or refused values and values out of range are ToolErrors.
void SetPropertyFromText(qor::QORPropertyStorage* storage, qor::QORPropertyStorageEx* descriptions,
                         const PropertyAssignment& assignment);

}  // namespace pixmill_run
