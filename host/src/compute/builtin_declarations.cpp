/*
 * Cuts clang's OpenCL C header down to the declarations that a given program text names. The
 * constructor strips comments and splits the header into entries, each a preprocessor line or a
 * declaration with its function name, and keeps no entries when the header lacks the expected
 * shape. For then gathers the text's tokens and pasted name parts and writes the base, followed by
 * the matching entries in header order. Embedded builds one shared instance from the arrays linked
 * into the library, and For only reads the members, so threads can share that instance.
 */
#include "compute/builtin_declarations.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

extern const char qorhost_opencl_c_h[];
extern const unsigned long qorhost_opencl_c_h_size;
extern const char qorhost_opencl_c_base_h[];
extern const unsigned long qorhost_opencl_c_base_h_size;

namespace qor::detail {
namespace {

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text with its continued lines joined and its comments blanked (a
// comment's line breaks kept).
std::string Uncommented(std::string_view text) {
    // Lines are joined before comments are looked for, as C does, so a // comment that ends in a
    // backslash also takes in the next line. Blanks between the backslash and the line break are
    // accepted.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            std::size_t j = i + 1;
            while (j < text.size() && IsBlank(text[j])) ++j;
            if (j < text.size() && text[j] == '\n') {
                out += ' ';
                i = j;
                continue;
            }
        }
        out += text[i];
    }
    std::string plain;
    plain.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "/*") == 0) {
            const std::size_t end = out.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            plain += ' ';
            // The space keeps the tokens on both sides apart, and the line breaks let a directive
            // after a long comment still start its own line. A comment spanning three lines
            // becomes one space and two line breaks.
            plain.append(static_cast<std::size_t>(std::count(out.begin() + i, out.begin() + stop, '\n')), '\n');
            i = stop - 1;
        } else if (out.compare(i, 2, "//") == 0) {
            const std::size_t end = out.find('\n', i);
            if (end == std::string::npos) break;
            // Stops one short of the line break, so that the loop's increment lands on it and
            // copies it as ordinary text.
            i = end - 1;
        } else {
            plain += out[i];
        }
    }
    return plain;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The function a declaration declares: the first name followed by '(' that is not an attribute.
std::string DeclaredName(std::string_view d) {
    // In "float __attribute__((overloadable)) cos(float x);" float has no parenthesis after it,
    // the attribute's balanced parentheses are skipped, and cos is returned. A statement without
    // such a name gives an empty string, which For takes as an entry to keep for every program.
    std::size_t i = 0;
    while (i < d.size()) {
        if (!IsIdentifierStart(d[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < d.size() && IsIdentifierChar(d[i])) ++i;
        std::size_t j = i;
        while (j < d.size() && std::isspace(static_cast<unsigned char>(d[j]))) ++j;
        if (j >= d.size() || d[j] != '(') continue;
        if (d.substr(start, i - start) != "__attribute__") return std::string(d.substr(start, i - start));
        for (int depth = 0; j < d.size(); ++j) {
            if (d[j] == '(') ++depth;
            if (d[j] == ')' && --depth == 0) break;
        }
        i = j;
    }
    return std::string();
}

bool Pasted(std::string_view text, std::size_t at) { return text.compare(at, 2, "##") == 0; }

}  // namespace

BuiltinDeclarations::BuiltinDeclarations(std::string_view header, std::string_view base) : m_base(base) {
    const std::string plain = Uncommented(header);
    std::vector<Entry> entries;
    std::string statement;
    std::size_t begin = 0;
    while (begin < plain.size()) {
        std::size_t end = plain.find('\n', begin);
        if (end == std::string::npos) end = plain.size();
        const std::string_view line = Trimmed(std::string_view(plain).substr(begin, end - begin));
        begin = end + 1;
        if (line.empty()) continue;
        if (line.front() == '#') {
            // A directive inside an unfinished declaration cannot be split into entries, so the
            // whole header is given up and m_entries stays empty.
            if (!Trimmed(statement).empty()) return;
            entries.push_back({std::string(line), std::string()});
            continue;
        }
        statement += ' ';
        statement += line;
        if (line.back() != ';') continue;
        entries.push_back({std::string(Trimmed(statement)), DeclaredName(statement)});
        statement.clear();
    }
    // The header's guard (which the device defines, so that PoCL leaves the
    // header out) and its include of the base, which For puts first instead.
    if (!Trimmed(statement).empty() || entries.size() < 4 || entries[0].text != "#ifndef _OPENCL_H_" ||
        entries[1].text != "#define _OPENCL_H_" || entries[2].text != "#include \"opencl-c-base.h\"" ||
        entries.back().text.rfind("#endif", 0) != 0)
        return;
    // The guard's closing line has to go along with its opening one, or the conditionals left in
    // m_entries would not balance.
    entries.pop_back();
    m_entries.assign(std::make_move_iterator(entries.begin() + 3), std::make_move_iterator(entries.end()));
}

const BuiltinDeclarations& BuiltinDeclarations::Embedded() {
    static const BuiltinDeclarations embedded(std::string_view(qorhost_opencl_c_h, qorhost_opencl_c_h_size),
                                              std::string_view(qorhost_opencl_c_base_h, qorhost_opencl_c_base_h_size));
    return embedded;
}

std::string BuiltinDeclarations::For(std::string_view text) const {
    // The text's identifiers and numbers, and the identifiers pasted to what follows or precedes them.
    std::unordered_set<std::string_view> tokens, prefixSet, suffixSet;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsIdentifierChar(text[i]) || (i > 0 && IsIdentifierChar(text[i - 1]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && IsIdentifierChar(text[i])) ++i;
        const std::string_view token = text.substr(start, i - start);
        // Numbers count as tokens too, because a pasted part may be one: convert_float##n with a 4
        // elsewhere in the text has to find convert_float4. The views point into text and last
        // only for this call.
        tokens.insert(token);
        if (!IsIdentifierStart(token.front())) continue;
        std::size_t after = i;
        while (after < text.size() && IsBlank(text[after])) ++after;
        // In convert_##T##_sat, convert_ becomes a prefix, _sat a suffix and T both.
        if (Pasted(text, after)) prefixSet.insert(token);
        std::size_t before = start;
        while (before > 0 && IsBlank(text[before - 1])) --before;
        if (before >= 2 && Pasted(text, before - 2)) suffixSet.insert(token);
    }
    const std::vector<std::string_view> prefixes(prefixSet.begin(), prefixSet.end()),
        suffixes(suffixSet.begin(), suffixSet.end());
    // A name the text has, or one pasted from a prefix, a token and a suffix (either pasted part may be missing).
    const auto endsWith = [](std::string_view s, std::string_view end) {
        return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    const auto tokenThenSuffix = [&](std::string_view rest) {
        if (tokens.count(rest)) return true;
        for (std::string_view suffix : suffixes)
            if (endsWith(rest, suffix) && tokens.count(rest.substr(0, rest.size() - suffix.size()))) return true;
        return false;
    };
    // With that text and a token uchar4, the name convert_uchar4_sat loses convert_, then _sat,
    // and the uchar4 left over is a token, so the declaration is kept. A match the program never
    // uses only adds a declaration to parse.
    const auto named = [&](std::string_view name) {
        if (tokenThenSuffix(name)) return true;
        for (std::string_view prefix : prefixes)
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                tokenThenSuffix(name.substr(prefix.size())))
                return true;
        return false;
    };
    std::string out = m_base;
    out += '\n';
    for (const Entry& e : m_entries)
        if (e.name.empty() || named(e.name)) {
            out += e.text;
            out += '\n';
        }
    return out;
}

}  // namespace qor::detail
