// Conversions between the host framework's variants and the compute
// framework's, as the component's properties need them.
#pragma once

#include "oxa/variant.h"
#include "qor/variant.h"

namespace qor {

// value as a variant of the declared type: 4 for Empty, Interface or an
// unknown type. Values of other framework types are converted first (0 or
// false when that fails).
QOR_RESULT FromQORVariantToOxaVariant(const QORVariantStruct& value, oxa::OxaVariantType type,
                                      oxa::OxaVariant& out);

// out (cleared first) holds oxaVariant as bool, int64 or double; 10 for an
// Interface value, 4 for the 32-bit kinds 4 and 5 and unknown tags.
QOR_RESULT FromOxaVariantToQORVariant(const oxa::OxaVariant& oxaVariant, QORVariantStruct& out);

// value converted to type, or fallback when the conversion fails; Empty gives fallback.
bool QORVariantToBool(const QORVariantStruct& value);
qor_int64 QORVariantToInt64(const QORVariantStruct& value);
double QORVariantToDouble(const QORVariantStruct& value);

}  // namespace qor
