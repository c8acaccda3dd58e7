// Wide printf-style formatting with the host's meaning of %s and %c.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "qor/runtime.h"

namespace qor {
namespace {

// One conversion specification: %[flags][width][.precision][length]conversion.
struct Spec {
    std::string flags;
    int width = -1;      // -1: none; from '*' when widthArg
    int precision = -1;  // -1: none
    bool widthArg = false;
    bool precisionArg = false;
    std::string length;  // as the C library spells it (hh, h, l, ll, L, j, z, t)
    bool narrow = false; // h, or an upper-case S / C: a narrow string or character
    wchar_t conversion = 0;
};

// Widths and precisions are capped, so a stray number cannot ask for gigabytes.
constexpr long long kMaxField = 100000;

int ReadNumber(const wchar_t*& p) {
    long long n = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) n = std::min(n * 10 + (*p - L'0'), kMaxField);
    return static_cast<int>(n);
}

// Parses the specification after a '%'; false when it is incomplete or unknown.
bool ParseSpec(const wchar_t*& p, Spec& spec) {
    while (*p && std::wcschr(L"-+ #0", *p)) spec.flags += static_cast<char>(*p++);
    if (*p == L'*') {
        spec.widthArg = true;
        ++p;
    } else if (*p >= L'0' && *p <= L'9') {
        spec.width = ReadNumber(p);
    }
    if (*p == L'.') {
        ++p;
        if (*p == L'*') {
            spec.precisionArg = true;
            ++p;
        } else {
            spec.precision = ReadNumber(p);
        }
    }
    // Length modifiers, including the host's I64, I32, I and w.
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
        spec.length = "ll";
        p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
        p += 3;
    } else if (*p == L'I') {
        spec.length = "z";
        ++p;
    } else if (*p == L'w') {
        ++p;
    } else if (*p == L'h') {
        spec.narrow = true;
        spec.length = (p[1] == L'h') ? "hh" : "h";
        p += spec.length.size();
    } else if (*p == L'l') {
        spec.length = (p[1] == L'l') ? "ll" : "l";
        p += spec.length.size();
    } else if (*p == L'q') {
        spec.length = "ll";
        ++p;
    } else if (*p && std::wcschr(L"Ljzt", *p)) {
        spec.length = static_cast<char>(*p++);
    }
    if (!*p || !std::wcschr(L"diouxXeEfFgGaAcCsSp", *p)) return false;
    spec.conversion = *p++;
    if (spec.conversion == L'S' || spec.conversion == L'C') spec.narrow = true;
    return true;
}

void Pad(std::wstring& out, const std::wstring& text, const Spec& spec) {
    const bool left = spec.flags.find('-') != std::string::npos;
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!left) out.append(fill, L' ');
    out += text;
    if (left) out.append(fill, L' ');
}

void AppendText(std::wstring& out, std::wstring text, const Spec& spec) {
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text.resize(static_cast<std::size_t>(spec.precision));
    Pad(out, text, spec);
}

// Numbers go through the C library's narrow printf, whose output is ASCII.
template <class V>
void AppendNumber(std::wstring& out, const Spec& spec, V value) {
    std::string format = "%" + spec.flags;
    if (spec.width >= 0) format += std::to_string(spec.width);
    if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
    format += spec.length;
    format += static_cast<char>(spec.conversion);
    char small[64];
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0) return;
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(&text[0], text.size(), format.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
    }
    out.append(text.begin(), text.end());
}

template <class S, class U>
void AppendInteger(std::wstring& out, const Spec& spec, va_list& args) {
    const bool isSigned = spec.conversion == L'd' || spec.conversion == L'i';
    if (isSigned)
        AppendNumber(out, spec, static_cast<S>(va_arg(args, S)));
    else
        AppendNumber(out, spec, static_cast<U>(va_arg(args, U)));
}

void AppendIntegerArg(std::wstring& out, const Spec& spec, va_list& args) {
    const std::string& l = spec.length;
    if (l == "ll")
        AppendInteger<long long, unsigned long long>(out, spec, args);
    else if (l == "l")
        AppendInteger<long, unsigned long>(out, spec, args);
    else if (l == "j")
        AppendInteger<std::intmax_t, std::uintmax_t>(out, spec, args);
    else if (l == "z" || l == "t")
        AppendInteger<std::ptrdiff_t, std::size_t>(out, spec, args);
    else  // int, and the promoted short and char kinds that printf narrows itself
        AppendInteger<int, unsigned int>(out, spec, args);
}

void AppendArg(std::wstring& out, Spec spec, va_list& args) {
    switch (spec.conversion) {
    case L's':
    case L'S': {
        std::wstring text;
        if (spec.narrow) {
            const char* s = va_arg(args, const char*);
            text = s ? qor_from_utf8_to_unicode(s) : L"(null)";
        } else {
            const wchar_t* s = va_arg(args, const wchar_t*);
            text = s ? s : L"(null)";
        }
        AppendText(out, std::move(text), spec);
        return;
    }
    case L'c':
    case L'C': {
        std::wstring text;
        if (spec.narrow) {
            const char c[2] = {static_cast<char>(va_arg(args, int)), 0};
            text = qor_from_utf8_to_unicode(c);
        } else {
            text.assign(1, static_cast<wchar_t>(va_arg(args, std::wint_t)));
        }
        spec.precision = -1;
        AppendText(out, std::move(text), spec);
        return;
    }
    case L'p':
        spec.length.clear();
        AppendNumber(out, spec, va_arg(args, void*));
        return;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        if (spec.length == "L") {
            AppendNumber(out, spec, va_arg(args, long double));
        } else {
            spec.length.clear();
            AppendNumber(out, spec, va_arg(args, double));
        }
        return;
    default:
        AppendIntegerArg(out, spec, args);
    }
}

}  // namespace

QOR_RESULT qor_string_formatVA(std::wstring& out, const wchar_t* format, va_list args) {
    if (!format) return QOR_INVALID_POINTER;
    va_list ap;
    va_copy(ap, args);
    std::wstring text;
    QOR_RESULT result = QOR_OK;
    for (const wchar_t* p = format; *p;) {
        if (*p != L'%') {
            text += *p++;
            continue;
        }
        ++p;
        if (*p == L'%') {
            text += *p++;
            continue;
        }
        Spec spec;
        if (!ParseSpec(p, spec)) {
            result = QOR_INVALID_ARGUMENT;
            break;
        }
        if (spec.widthArg) {
            const long long w = va_arg(ap, int);
            if (w < 0) spec.flags += '-';
            spec.width = static_cast<int>(std::min(w < 0 ? -w : w, kMaxField));
        }
        if (spec.precisionArg) {
            const long long prec = va_arg(ap, int);
            spec.precision = prec < 0 ? -1 : static_cast<int>(std::min(prec, kMaxField));
        }
        AppendArg(text, spec, ap);
    }
    va_end(ap);
    if (result == QOR_OK) out = std::move(text);
    return result;
}

QOR_RESULT qor_string_format(std::wstring& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const QOR_RESULT r = qor_string_formatVA(out, format, args);
    va_end(args);
    return r;
}

}  // namespace qor
