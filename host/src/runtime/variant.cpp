// The framework's variant: assignment, copy and conversion between its types.
#include "qor/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "qor/runtime.h"

namespace qor {
namespace {

// Stores and converts values of a small tagged variant: empty, bool, int64, double and string.
// Conversions and string assignments build their result in a Value and move it into the
// destination at the end, so a failure changes nothing there. A string variant owns its text,
// which is allocated with qor_alloc and freed by QORVariantClear. Clearing and assigning read the
// old type, so a variant has to go through QORVariantInit before its first use.
bool IsKnownType(QOR_VARIANT_TYPE t) {
    return t == QOR_VARIANT_EMPTY || t == QOR_VARIANT_BOOL || t == QOR_VARIANT_INT64 || t == QOR_VARIANT_DOUBLE ||
           t == QOR_VARIANT_STRING;
}

// Allocates with qor_alloc to match the qor_free in QORVariantClear; null means that memory ran
// out.
wchar_t* CopyString(const wchar_t* text, std::size_t length) {
    auto* s = static_cast<wchar_t*>(qor_alloc((length + 1) * sizeof(wchar_t)));
    if (!s) return nullptr;
    std::wmemcpy(s, text, length);
    s[length] = L'\0';
    return s;
}

// A value built aside, then moved into its destination in one step, so that a
// failure leaves the destination as it was and dst may be the source.
struct Value {
    QORVariantStruct v;
    Value() { QORVariantInit(&v); }
    // Frees a string that was never moved out, as after a failed conversion.
    ~Value() { QORVariantClear(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    // Meant for a Value that is still empty, since the old content is not freed. The type is set
    // after the allocation has succeeded, so a failure leaves the Value empty.
    QOR_RESULT SetString(const std::wstring& text) {
        wchar_t* s = CopyString(text.c_str(), text.size());
        if (!s) return QOR_OUT_OF_MEMORY;
        v.type = QOR_VARIANT_STRING;
        v.stringVal = s;
        return QOR_OK;
    }
    void MoveTo(QORVariantStruct* dst) {
        // The old content goes first; by now the new value no longer depends on it, even when dst
        // was the source.
        QORVariantClear(dst);
        *dst = v;
        // The string now belongs to dst; without this reset the destructor would free it as well.
        QORVariantInit(&v);
    }
};

// The text between leading and trailing white space.
std::wstring Trimmed(const wchar_t* s) {
    std::wstring t = s ? s : L"";
    std::size_t b = 0, e = t.size();
    while (b < e && std::iswspace(t[b])) ++b;
    while (e > b && std::iswspace(t[e - 1])) --e;
    // Text of nothing but white space ends with b equal to e and gives an empty result.
    return t.substr(b, e - b);
}

// Decimal, or hexadecimal after 0x; an optional sign; the whole text.
bool ParseInt64(const wchar_t* s, qor_int64* out) {
    const std::wstring t = Trimmed(s);
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == L'-';
    if (i < t.size() && (t[i] == L'-' || t[i] == L'+')) ++i;
    int base = 10;
    // Needs two characters, so a lone "0" stays decimal.
    if (i + 1 < t.size() && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    // A sign or "0x" with no digits after it is not a number.
    if (i == t.size()) return false;
    // The negative range reaches one further, so -9223372036854775808 is accepted while the same
    // digits without the sign are not.
    const qor_uint64 limit = negative ? qor_uint64(1) << 63 : (qor_uint64(1) << 63) - 1;
    qor_uint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const wchar_t c = t[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return false;
        // Tests before multiplying, so the magnitude cannot overflow. With limit
        // 9223372036854775807 and magnitude 922337203685477580, a next digit 7 gives a bound of
        // 922337203685477580 and passes; 8 gives 922337203685477579 and fails.
        if (magnitude > (limit - static_cast<qor_uint64>(digit)) / static_cast<qor_uint64>(base)) return false;
        magnitude = magnitude * static_cast<qor_uint64>(base) + static_cast<qor_uint64>(digit);
    }
    *out = negative ? static_cast<qor_int64>(0 - magnitude) : static_cast<qor_int64>(magnitude);
    return true;
}

bool ParseDouble(const wchar_t* s, double* out) {
    const std::wstring t = Trimmed(s);
    // wcstod would consume nothing here, and the end test below would take that for a complete
    // number.
    if (t.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const double d = std::wcstod(t.c_str(), &end);
    // Trailing characters make the text invalid: "1.5x" fails instead of giving 1.5.
    if (end != t.c_str() + t.size()) return false;
    // Overflow such as 1e999 fails, while a value too small for a double is accepted as wcstod
    // returns it.
    if (errno == ERANGE && std::isinf(d)) return false;
    *out = d;
    return true;
}

bool ParseBool(const wchar_t* s, bool* out) {
    std::wstring t = Trimmed(s);
    // Lower case makes "TRUE" match; hexadecimal digits and the 0x prefix still parse afterwards.
    for (wchar_t& c : t) c = static_cast<wchar_t>(std::towlower(c));
    if (t == L"true" || t == L"false") {
        *out = t == L"true";
        return true;
    }
    qor_int64 n;
    // Other texts count as whole numbers: "2" is true and "0" is false, but "yes" and "1.0" fail.
    if (!ParseInt64(t.c_str(), &n)) return false;
    *out = n != 0;
    return true;
}

// The shortest text that reads back as the same double; plain decimals for
// magnitudes from 1e-5 up to 1e17, exponent form beyond.
std::wstring DoubleText(double d) {
    char text[64];
    int precision = 1;
    // Tries 1 to 16 significant digits and falls through to 17, which is enough for any finite
    // double. NaN equals nothing, so it runs to the end as well.
    for (; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, d);
        if (std::strtod(text, nullptr) == d) break;
    }
    int exponent = 0;
    // Infinity and NaN print without an exponent, so the search for 'e' below would return null.
    if (std::isfinite(d) && d != 0.0) {
        // Printed again because after a full loop the buffer still holds the 16-digit form.
        std::snprintf(text, sizeof text, "%.*e", precision - 1, d);
        exponent = std::atoi(std::strchr(text, 'e') + 1);
    }
    // %g switches to exponent form once the exponent reaches the precision. 1500000 needs 2 digits
    // and has exponent 6, so precision 7 gives "1500000" and not "1.5e+06"; 1e17 stays "1e+17".
    if (exponent >= precision && exponent < 17) precision = exponent + 1;
    std::snprintf(text, sizeof text, "%.*g", precision, d);
    return std::wstring(text, text + std::strlen(text));
}

// 2^63 as a double: the first value past the int64 range.
constexpr double kTwo63 = 9223372036854775808.0;

bool ToBool(const QORVariantStruct& src, bool* out) {
    switch (src.type) {
    case QOR_VARIANT_BOOL: *out = src.boolVal; return true;
    case QOR_VARIANT_INT64: *out = src.int64Val != 0; return true;
    // NaN is neither true nor false and fails; the value already written to out is then ignored.
    case QOR_VARIANT_DOUBLE: *out = src.doubleVal != 0.0; return !std::isnan(src.doubleVal);
    case QOR_VARIANT_STRING: return ParseBool(src.stringVal, out);
    default: return false;
    }
}

bool ToInt64(const QORVariantStruct& src, qor_int64* out) {
    switch (src.type) {
    case QOR_VARIANT_BOOL: *out = src.boolVal ? 1 : 0; return true;
    case QOR_VARIANT_INT64: *out = src.int64Val; return true;
    case QOR_VARIANT_DOUBLE:
        // Truncates toward zero; NaN and values outside the int64 range fail.
        if (!(src.doubleVal >= -kTwo63 && src.doubleVal < kTwo63)) return false;
        *out = static_cast<qor_int64>(src.doubleVal);
        return true;
    // The text must be a whole number: the string "1.5" fails although the double 1.5 converts to
    // 1.
    case QOR_VARIANT_STRING: return ParseInt64(src.stringVal, out);
    default: return false;
    }
}

bool ToDouble(const QORVariantStruct& src, double* out) {
    switch (src.type) {
    case QOR_VARIANT_BOOL: *out = src.boolVal ? 1.0 : 0.0; return true;
    // Beyond 2^53 the nearest double is taken: 9007199254740993 becomes 9007199254740992.
    case QOR_VARIANT_INT64: *out = static_cast<double>(src.int64Val); return true;
    case QOR_VARIANT_DOUBLE: *out = src.doubleVal; return true;
    case QOR_VARIANT_STRING: return ParseDouble(src.stringVal, out);
    default: return false;
    }
}

bool ToText(const QORVariantStruct& src, std::wstring* out) {
    switch (src.type) {
    case QOR_VARIANT_BOOL: *out = src.boolVal ? L"true" : L"false"; return true;
    case QOR_VARIANT_INT64: *out = std::to_wstring(src.int64Val); return true;
    case QOR_VARIANT_DOUBLE: *out = DoubleText(src.doubleVal); return true;
    // A string variant without text reads as an empty string.
    case QOR_VARIANT_STRING: *out = src.stringVal ? src.stringVal : L""; return true;
    default: return false;
    }
}

// Both types are known ones.
QOR_RESULT Convert(const QORVariantStruct& src, QOR_VARIANT_TYPE type, Value& result) {
    QORVariantStruct& r = result.v;
    bool ok = false;
    switch (type) {
    // Anything converts to empty, but an empty source converts to nothing else: the helpers reject
    // it.
    case QOR_VARIANT_EMPTY: return QOR_OK;
    case QOR_VARIANT_BOOL: ok = ToBool(src, &r.boolVal); break;
    case QOR_VARIANT_INT64: ok = ToInt64(src, &r.int64Val); break;
    case QOR_VARIANT_DOUBLE: ok = ToDouble(src, &r.doubleVal); break;
    default: {
        std::wstring text;
        return ToText(src, &text) ? result.SetString(text) : QOR_INVALID_TYPE;
    }
    }
    if (!ok) return QOR_INVALID_TYPE;
    // Set last, so that a failed conversion leaves the result typed as empty.
    r.type = type;
    return QOR_OK;
}

}  // namespace

// Frees nothing, so on a variant that holds a string it would leak the text; QORVariantClear is
// for those.
void QORVariantInit(QORVariantStruct* v) {
    if (!v) return;
    v->type = QOR_VARIANT_EMPTY;
    v->int64Val = 0;
}

void QORVariantClear(QORVariantStruct* v) {
    if (!v) return;
    if (v->type == QOR_VARIANT_STRING) qor_free(v->stringVal);
    QORVariantInit(v);
}

QOR_RESULT QORVariantCopy(QORVariantStruct* dst, const QORVariantStruct* src) {
    if (!dst || !src) return QOR_INVALID_POINTER;
    // Converting to its own type duplicates the string, so both variants can be cleared
    // independently.
    return QORVariantChangeType(dst, src, src->type);
}

QOR_RESULT QORVariantChangeType(QORVariantStruct* dst, const QORVariantStruct* src, QOR_VARIANT_TYPE type) {
    if (!dst || !src) return QOR_INVALID_POINTER;
    // Checked first because Convert treats every type it does not list as a string.
    if (!IsKnownType(src->type) || !IsKnownType(type)) return QOR_INVALID_TYPE;
    Value result;
    const QOR_RESULT r = Convert(*src, type, result);
    if (r == QOR_OK) result.MoveTo(dst);
    return r;
}

void QORVariantAssignBool(QORVariantStruct* v, bool value) {
    if (!v) return;
    // Releases a string the variant may still hold before its fields are overwritten.
    QORVariantClear(v);
    v->type = QOR_VARIANT_BOOL;
    v->boolVal = value;
}

void QORVariantAssignInt64(QORVariantStruct* v, qor_int64 value) {
    if (!v) return;
    QORVariantClear(v);
    v->type = QOR_VARIANT_INT64;
    v->int64Val = value;
}

void QORVariantAssignDouble(QORVariantStruct* v, double value) {
    if (!v) return;
    QORVariantClear(v);
    v->type = QOR_VARIANT_DOUBLE;
    v->doubleVal = value;
}

QOR_RESULT QORVariantAssignString(QORVariantStruct* v, const wchar_t* value) {
    if (!v || !value) return QOR_INVALID_POINTER;
    // The text is copied before v is cleared, so value may point into v's own string.
    Value result;
    const QOR_RESULT r = result.SetString(value);
    if (r == QOR_OK) result.MoveTo(v);
    return r;
}

}  // namespace qor
