// Wide printf-style formatting with the host's meaning of %s and %c.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "qor/runtime.h"

namespace qor {
namespace {

// One conversion directive: %[flags][width][.precision][length]conversion.
struct Directive {
    std::string flags;
    int width = -1;      // -1: none; from '*' when widthArg
    int precision = -1;  // -1: none
    // Only noted while parsing; qor_string_formatVA reads the value, since the parser has no
    // access to the arguments.
    bool widthArg = false;
    bool precisionArg = false;
    std::string length;  // as the C library spells it (hh, h, l, ll, L, j, z, t)
    bool narrow = false; // h, or an upper-case S / C: a narrow string or character
    wchar_t conversion = 0;
};

// Widths and precisions are capped, so a stray number cannot ask for gigabytes.
constexpr long long kMaxField = 100000;

// Consumes every digit, even past the cap, so p ends up behind the number. Capping at each step
// keeps n from overflowing: 1234567 goes 12345, then 100000, and stays there. With no digits the
// result is 0.
int ReadNumber(const wchar_t*& p) {
    long long n = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) n = std::min(n * 10 + (*p - L'0'), kMaxField);
    return static_cast<int>(n);
}

// Parses the directive after a '%'; false when it is incomplete or unknown.
bool ParseDirective(const wchar_t*& p, Directive& directive) {
    while (*p && std::wcschr(L"-+ #0", *p)) directive.flags += static_cast<char>(*p++);
    if (*p == L'*') {
        directive.widthArg = true;
        ++p;
    } else if (*p >= L'0' && *p <= L'9') {
        directive.width = ReadNumber(p);
    }
    if (*p == L'.') {
        ++p;
        if (*p == L'*') {
            directive.precisionArg = true;
            ++p;
        } else {
            // A dot without digits therefore means precision 0, as in C, and not "none".
            directive.precision = ReadNumber(p);
        }
    }
    // Length modifiers, including the host's I64, I32, I and w.
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
        directive.length = "ll";
        p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
        // The length stays empty, so an int is read.
        p += 3;
    } else if (*p == L'I') {
        directive.length = "z";
        ++p;
    } else if (*p == L'w') {
        // Nothing to record: text is wide unless narrow is set.
        ++p;
    } else if (*p == L'h') {
        directive.narrow = true;
        // The length string also tells how far to advance: two characters for hh, one for h.
        directive.length = (p[1] == L'h') ? "hh" : "h";
        p += directive.length.size();
    } else if (*p == L'l') {
        directive.length = (p[1] == L'l') ? "ll" : "l";
        p += directive.length.size();
    } else if (*p == L'q') {
        directive.length = "ll";
        ++p;
    } else if (*p && std::wcschr(L"Ljzt", *p)) {
        directive.length = static_cast<char>(*p++);
    }
    // The test for the terminator must come first, because wcschr also finds the terminating null.
    // A format that ends in "%5" is thus rejected instead of being read past its end.
    if (!*p || !std::wcschr(L"diouxXeEfFgGaAcCsSp", *p)) return false;
    directive.conversion = *p++;
    if (directive.conversion == L'S' || directive.conversion == L'C') directive.narrow = true;
    return true;
}

// Fills with spaces only; the 0 flag has no effect on text. A width smaller than the text never
// cuts it.
void Pad(std::wstring& out, const std::wstring& text, const Directive& directive) {
    const bool left = directive.flags.find('-') != std::string::npos;
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!left) out.append(fill, L' ');
    out += text;
    if (left) out.append(fill, L' ');
}

// Precision limits the text before width pads it, counted in wide characters after any conversion.
// For example, "%-6.3s" with "hello" gives "hel" and three spaces.
void AppendText(std::wstring& out, std::wstring text, const Directive& directive) {
    if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
        text.resize(static_cast<std::size_t>(directive.precision));
    Pad(out, text, directive);
}

// Numbers go through the C library's narrow printf, whose output is ASCII.
template <class V>
void AppendNumber(std::wstring& out, const Directive& directive, V value) {
    // Rebuilds the directive in narrow form with '*' values already filled in, so value is the
    // only argument snprintf needs. Width 8, precision 2 and conversion f give "%8.2f".
    std::string format = "%" + directive.flags;
    if (directive.width >= 0) format += std::to_string(directive.width);
    if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
    format += directive.length;
    format += static_cast<char>(directive.conversion);
    char small[64];
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    // The library reported an error; the directive then adds no text.
    if (n < 0) return;
    std::string text;
    // n leaves out the terminating null, so 63 characters still fit in small. At 64 the text is
    // formatted again into 65 bytes, and the extra one is trimmed afterwards.
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(&text[0], text.size(), format.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
    }
    out.append(text.begin(), text.end());
}

// S and U are the signed and unsigned types of one length; d and i read S, while the other integer
// conversions read U. The type must match the length in the rebuilt directive, or va_arg and
// snprintf would disagree about the argument.
template <class S, class U>
void AppendInteger(std::wstring& out, const Directive& directive, va_list& args) {
    const bool isSigned = directive.conversion == L'd' || directive.conversion == L'i';
    if (isSigned)
        AppendNumber(out, directive, static_cast<S>(va_arg(args, S)));
    else
        AppendNumber(out, directive, static_cast<U>(va_arg(args, U)));
}

// Short and char arguments arrive as int, so they are read as such and the h or hh passed on does
// the narrowing: "%hhd" with 300 prints 44, which is 300 - 256.
void AppendIntegerArg(std::wstring& out, const Directive& directive, va_list& args) {
    const std::string& l = directive.length;
    if (l == "ll")
        AppendInteger<long long, unsigned long long>(out, directive, args);
    else if (l == "l")
        AppendInteger<long, unsigned long>(out, directive, args);
    else if (l == "j")
        AppendInteger<std::intmax_t, std::uintmax_t>(out, directive, args);
    else if (l == "z" || l == "t")
        AppendInteger<std::ptrdiff_t, std::size_t>(out, directive, args);
    else  // int, and the promoted short and char kinds that printf narrows itself
        AppendInteger<int, unsigned int>(out, directive, args);
}

// Takes the directive by value because some cases below adjust it. Exactly one argument is
// consumed, of the type the length and conversion call for; args is a reference so that the next
// directive continues after it.
void AppendArg(std::wstring& out, Directive directive, va_list& args) {
    switch (directive.conversion) {
    case L's':
    case L'S': {
        std::wstring text;
        if (directive.narrow) {
            const char* s = va_arg(args, const char*);
            text = s ? qor_from_utf8_to_unicode(s) : L"(null)";
        } else {
            const wchar_t* s = va_arg(args, const wchar_t*);
            text = s ? s : L"(null)";
        }
        AppendText(out, std::move(text), directive);
        return;
    }
    case L'c':
    case L'C': {
        std::wstring text;
        if (directive.narrow) {
            // A char passed through an ellipsis is promoted to int, so int is the type to read.
            const char c[2] = {static_cast<char>(va_arg(args, int)), 0};
            text = qor_from_utf8_to_unicode(c);
        } else {
            text.assign(1, static_cast<wchar_t>(va_arg(args, std::wint_t)));
        }
        // Precision does not apply to characters; left in place, "%.0c" would print nothing.
        directive.precision = -1;
        AppendText(out, std::move(text), directive);
        return;
    }
    case L'p':
        // The C library defines no length modifier for p, so one in the format is dropped.
        directive.length.clear();
        AppendNumber(out, directive, va_arg(args, void*));
        return;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        if (directive.length == "L") {
            AppendNumber(out, directive, va_arg(args, long double));
        } else {
            // Only L changes how a floating-point argument is passed; any other modifier is
            // dropped and a double is read.
            directive.length.clear();
            AppendNumber(out, directive, va_arg(args, double));
        }
        return;
    default:
        AppendIntegerArg(out, directive, args);
    }
}

}  // namespace

QOR_RESULT qor_string_formatVA(std::wstring& out, const wchar_t* format, va_list args) {
    if (!format) return QOR_INVALID_POINTER;
    va_list ap;
    // Works on a copy, so the caller's list is not advanced. A local va_list can also bind to the
    // helpers' va_list& where the type is an array, which a parameter could not.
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
        Directive directive;
        if (!ParseDirective(p, directive)) {
            result = QOR_INVALID_ARGUMENT;
            break;
        }
        // Arguments are taken in C order: width, precision, then the value.
        if (directive.widthArg) {
            const long long w = va_arg(ap, int);
            // A negative width means left-justified: -5 becomes the '-' flag and width 5. The long
            // long lets even the smallest int be negated.
            if (w < 0) directive.flags += '-';
            directive.width = static_cast<int>(std::min(w < 0 ? -w : w, kMaxField));
        }
        if (directive.precisionArg) {
            const long long prec = va_arg(ap, int);
            // A negative precision counts as none given.
            directive.precision = prec < 0 ? -1 : static_cast<int>(std::min(prec, kMaxField));
        }
        AppendArg(text, directive, ap);
    }
    va_end(ap);
    // out is replaced only on success, so a bad directive leaves it untouched. Building in text
    // also lets the format or an argument point into out during the call.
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
