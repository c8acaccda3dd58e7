/*
 * Builds the property record of the execution flag, with default 0 and a table naming its two
 * values.
 */
#include "features/shared/execution_flag.h"

namespace oxa {

namespace {
// The entry with a null name ends the table.
const OxaEnumEntry kExecutionFlags[] = {{0, L"perform result"}, {1, L"repeate result"}, {-1, nullptr}};
}

OxaPropertyInfo ExecutionFlagInfo(const wchar_t* description) {
    return OxaPropertyInfo{PropertyExecutionFlag, description, OxaVariantType::Int32, OxaVariant(oxa_int32{0}),
                           OxaVariant(),          OxaVariant(), 1,                     kExecutionFlags};
}

}  // namespace oxa
