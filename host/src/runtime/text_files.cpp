// UTF-8 conversion and folder creation.
#include <cerrno>
#include <sys/stat.h>

#include "qor/runtime.h"

namespace qor {

// Converts between wide text and UTF-8 and creates folders with their parents. Both conversions
// take null as empty text and put U+FFFD in place of what they cannot represent, so they do not
// report errors. qor_make_dir uses the first one to get the byte path that the system calls need.
std::string qor_from_unicode_to_utf8(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (const wchar_t* p = text; *p; ++p) {
        std::uint32_t c = static_cast<std::uint32_t>(*p);
        // Each wchar_t is taken as a whole code point, so surrogate halves are replaced, not
        // paired.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: the top bits give 3, the low six bits 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring qor_from_utf8_to_unicode(const char* text) {
    std::wstring out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t c = *p;
        // The high bits of the lead byte tell how many continuation bytes follow; -1 marks a byte
        // that cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out += L'\xFFFD';
            ++p;
            continue;
        }
        // Strips the length marker: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The terminating zero fails this test too, so a cut-off sequence does not read past
            // the end. The offending byte is not consumed and starts the next round.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const std::uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, below the 0x80 that a two-byte form must reach.
        if (c < kMinimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) ok = false;
        out += ok ? static_cast<wchar_t>(c) : L'\xFFFD';
    }
    return out;
}

QOR_RESULT qor_make_dir(const wchar_t* path) {
    if (!path || !*path) return QOR_INVALID_ARGUMENT;
    std::string p = qor_from_unicode_to_utf8(path);
    for (char& ch : p)
        if (ch == '\\') ch = '/';
    // Starting at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b".
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i != p.size() && p[i] != '/') continue;
        const std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return QOR_FAIL;
    }
    // EEXIST is also reported for a plain file, so the final path is checked to be a directory.
    struct stat st;
    return (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? QOR_OK : QOR_FAIL;
}

}  // namespace qor
