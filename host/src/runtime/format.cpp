// Wide printf-style formatting with the host's meaning of %s and %c.
#include <cwchar>
#include <vector>

#include "qor/runtime.h"

namespace qor {
namespace {

// Rewrites a host format into one for vswprintf: a bare %s or %c (wide on the
// host) becomes %ls or %lc; %hs/%hc and %S/%C (narrow) become %s/%c.
std::wstring ToPosixFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        // flags, width, precision
        while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
        bool narrow = false, wide = false;
        std::wstring length;
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            if (*p == L'h') narrow = true;
            if (*p == L'l') wide = true;
            length += *p++;
        }
        if (!*p) break;
        const wchar_t conv = *p;
        if (conv == L's' || conv == L'c') {
            out += narrow ? L"" : L"l";
            out += conv;
        } else if (conv == L'S' || conv == L'C') {
            out += (conv == L'S') ? L's' : L'c';
        } else {
            (void)wide;
            out += length;
            out += conv;
        }
    }
    return out;
}

}  // namespace

QOR_RESULT qor_string_formatVA(std::wstring& out, const wchar_t* format, va_list args) {
    if (!format) return QOR_INVALID_POINTER;
    const std::wstring posix = ToPosixFormat(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), buffer.size(), posix.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            return QOR_OK;
        }
        if (buffer.size() >= (1u << 24)) return QOR_FAIL;
        buffer.resize(buffer.size() * 4);
    }
}

QOR_RESULT qor_string_format(std::wstring& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const QOR_RESULT r = qor_string_formatVA(out, format, args);
    va_end(args);
    return r;
}

}  // namespace qor
