// The --list-properties table.
#pragma once

#include <ostream>

#include "qor/property.h"

namespace pixmill_run {

// One entry per description: name, type, default, range or enumeration, and
// the description on the next line.
void PrintProperties(qor::QORPropertyStorageEx* descriptions, std::ostream& out);

}  // namespace pixmill_run
