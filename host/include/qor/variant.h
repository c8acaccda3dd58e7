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

// Makes v Empty without freeing anything.
void QORVariantInit(QORVariantStruct* v);
// Frees what the variant owns and makes it Empty.
void QORVariantClear(QORVariantStruct* v);
// dst's old value is freed; dst may be src. Strings are copied (qor_alloc).
QOR_RESULT QORVariantCopy(QORVariantStruct* dst, const QORVariantStruct* src);
// Converts src to type into dst (dst may be src). Strings parse as numbers,
// "true"/"false" or numbers as bools; numbers print as strings. A failed
// conversion returns QOR_INVALID_TYPE and leaves dst unchanged.
// The rules, by target type:
//   Empty:  always succeeds.
//   bool:   int64 and double: non-zero is true (NaN fails); string: "true" or
//           "false" in any case, or an integer text as for int64 (non-zero true).
//   int64:  bool: 0 or 1; double: truncated toward zero, NaN and values outside
//           the int64 range fail; string: optional sign, decimal or 0x-hex,
//           the whole text, overflow fails.
//   double: bool: 0 or 1; int64: nearest double; string: the whole text as a
//           C floating literal (also inf, nan); overflow fails.
//   string: bool: "true"/"false"; int64: decimal; double: the shortest %g text
//           that reads back as the same value.
// Texts may carry leading and trailing white space. An Empty source converts
// only to Empty; an unknown source or target type gives QOR_INVALID_TYPE, null
// pointers QOR_INVALID_POINTER, a failed string allocation QOR_OUT_OF_MEMORY.
QOR_RESULT QORVariantChangeType(QORVariantStruct* dst, const QORVariantStruct* src, QOR_VARIANT_TYPE type);
void QORVariantAssignBool(QORVariantStruct* v, bool value);
void QORVariantAssignInt64(QORVariantStruct* v, qor_int64 value);
void QORVariantAssignDouble(QORVariantStruct* v, double value);
// A copy of value (which may be v's own string); null gives QOR_INVALID_POINTER.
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
