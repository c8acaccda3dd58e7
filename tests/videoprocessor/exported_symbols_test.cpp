// The component library exports its factory and nothing else of ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Symbol {
    std::string type;
    std::string name;
};

// The defined dynamic symbols of a shared library, as nm lists them.
std::vector<Symbol> DefinedDynamicSymbols(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<Symbol> symbols;
    if (!pipe) return symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address;
        Symbol s;
        if (fields >> address >> s.type >> s.name) symbols.push_back(s);
    }
    return symbols;
}

TEST(ExportedSymbols, OnlyTheFactoryIsExported) {
    const std::vector<Symbol> symbols = DefinedDynamicSymbols(PIXMILL_LIBRARY_PATH);
    ASSERT_EQ(symbols.size(), 1u) << "nm listed " << symbols.size() << " defined symbols of " << PIXMILL_LIBRARY_PATH;
    EXPECT_EQ(symbols[0].name, "QORCreateComponentInt");
    EXPECT_EQ(symbols[0].type, "T");
}

}  // namespace
