// The framework's variant.
#pragma once

#include "qor/types.h"

namespace qor {

using QOR_VARIANT_TYPE = qor_uint32;
constexpr QOR_VARIANT_TYPE QOR_VARIANT_EMPTY = 0;
constexpr QOR_VARIANT_TYPE QOR_VARIANT_BOOL = 1;
constexpr QOR_VARIANT_TYPE QOR_VARIANT_INT64 = 2;
constexpr QOR_VARIANT_TYPE QOR_VARIANT_DOUBLE = 3;
constexpr QOR_VARIANT_TYPE QOR_VARIANT_STRING = 11;  // wide string, owned by the variant

struct QORVariantStruct {
    QOR_VARIANT_TYPE type;
    union {
        bool boolVal;
        qor_int64 int64Val;
        double doubleVal;
        wchar_t* stringVal;
    };
};

void QORVariantInit(QORVariantStruct* v);
// Frees what the variant owns and makes it Empty.
void QORVariantClear(QORVariantStruct* v);
QOR_RESULT QORVariantCopy(QORVariantStruct* dst, const QORVariantStruct* src);
// Converts src to type into dst (dst may be src). Strings parse as numbers,
// "true"/"false" or numbers as bools; numbers print as strings. A failed
// conversion returns QOR_INVALID_TYPE and leaves dst unchanged.
QOR_RESULT QORVariantChangeType(QORVariantStruct* dst, const QORVariantStruct* src, QOR_VARIANT_TYPE type);
void QORVariantAssignBool(QORVariantStruct* v, bool value);
void QORVariantAssignInt64(QORVariantStruct* v, qor_int64 value);
void QORVariantAssignDouble(QORVariantStruct* v, double value);
QOR_RESULT QORVariantAssignString(QORVariantStruct* v, const wchar_t* value);

// Owns a variant for its scope.
class QORVariant : public QORVariantStruct {
public:
    QORVariant() { QORVariantInit(this); }
    QORVariant(const QORVariant& o) : QORVariant() { QORVariantCopy(this, &o); }
    QORVariant& operator=(const QORVariant& o) {
        if (this != &o) QORVariantCopy(this, &o);
        return *this;
    }
    ~QORVariant() { QORVariantClear(this); }
};

}  // namespace qor
