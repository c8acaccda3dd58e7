// Texts of property descriptions and values for the user.
#pragma once

#include <string>

#include "qor/property.h"

namespace pixmill_run {

// A value as the user would type it: true/false, an integer, a number; "none" when Empty.
std::string VariantText(const qor::QORVariantStruct& value);
// "integer", "boolean", "number".
std::string TypeText(qor::QOR_VARIANT_TYPE type);
// "1 NV12, 3 BGRA": the entries of an enumeration table.
std::string EnumerationText(const qor::QOREnumDescriptionEntry* table);
// The enumeration entry's name for value, or empty.
std::string EnumerationName(const qor::QOREnumDescriptionEntry* table, qor::qor_int64 value);

}  // namespace pixmill_run
