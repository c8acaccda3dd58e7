// The component's own properties, the output-stage properties it binds, and
// their descriptions for the host.
#pragma once

#include <vector>

#include "oxa/property_storage_ex.h"
#include "qor/property.h"

namespace qor {

// Declares the component's ten properties on root, then binds Blt's seven
// output-stage properties when blt exists.
void DeclareComponentProperties(oxa::OxaPropertyStorageEx& root, oxa::OxaPropertyStorageEx* blt);

// The host's description of one declaration; 4 (and a default description)
// for a type the host cannot describe.
QOR_RESULT DescribeProperty(const oxa::OxaPropertyInfo& info, QORPropertyInfoImpl& out);

// One description per declaration of root, in its order.
std::vector<QORPropertyInfoImpl> DescribeProperties(const oxa::OxaPropertyStorageEx& root);

// Steps of ValidateProperty after the name is found: enumeration names or
// values, conversion to the described type, range check.
QOR_RESULT ValidatePropertyValue(const QORPropertyInfo& info, const QORVariantStruct& value,
                                 QORVariantStruct* validated);

}  // namespace qor
