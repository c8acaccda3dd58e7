// The OpenCL C built-ins a program names. PoCL puts in front of every program
// clang's header of all of them (opencl-c.h: about 14 000 declarations, parsed
// twice, some 0.2 s of CPU a program) unless _OPENCL_H_ is defined; the
// compute device then gives the program that header with only the declarations
// of the functions the program's text names, which builds the same code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor::detail {

class BuiltinDeclarations {
public:
    // header: opencl-c.h, base: the opencl-c-base.h it includes; an empty header has no declarations.
    BuiltinDeclarations(std::string_view header, std::string_view base);

    // The header and base the library was built with (empty when the build found none).
    static const BuiltinDeclarations& Embedded();

    bool Empty() const { return m_entries.empty(); }

    // The header for text, to come before it: every preprocessor line and
    // every declaration of a function that text names, all overloads of each.
    // A name the text may paste together (`convert_##T##_sat`) counts as
    // named when it is a pasted prefix, then a token of the text, then a
    // pasted suffix (either pasted part may be missing).
    std::string For(std::string_view text) const;

private:
    struct Entry {
        std::string text;
        std::string name;  // the declared function; empty for what every program keeps
    };
    std::string m_base;
    std::vector<Entry> m_entries;
};

}  // namespace qor::detail
