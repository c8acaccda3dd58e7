// The framework's property description.
#include "qor/property.h"

namespace qor {

// Builds a property description from its parts, taking null texts as empty and copying the
// default, minimum and maximum as variants.
QORPropertyInfoImpl::QORPropertyInfoImpl(const wchar_t* name, const wchar_t* description, QOR_VARIANT_TYPE type,
                                         qor_uint32 contentType, const QORVariantStruct& defaultValue,
                                         const QORVariantStruct& minimum, const QORVariantStruct& maximum,
                                         qor_uint32 access, const QOREnumDescriptionEntry* enumTable)
    : m_name(name ? name : L""),
      m_description(description ? description : L""),
      m_type(type),
      m_contentType(contentType),
      m_access(access),
      m_enumTable(enumTable) {
    // QORVariantCopy clears its destination before filling it, so the three members must already
    // be valid variants when this body runs.
    QORVariantCopy(&m_default, &defaultValue);
    QORVariantCopy(&m_minimum, &minimum);
    QORVariantCopy(&m_maximum, &maximum);
}

}  // namespace qor
