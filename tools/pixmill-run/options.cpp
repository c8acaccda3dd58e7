/*
 * Turns argv into a ToolOptions in one pass, then checks the operands once the whole line is
 * known. Options and operands may be mixed in any order, and a value option accepts both "--set X"
 * and "--set=X". Property assignments are only collected here as raw text. Each mistake ends the
 * parse with a ToolError.
 */
#include "options.h"

#include "text_case.h"
#include "tool_error.h"

namespace pixmill_run {

namespace {

// Returns the kind in lower case, so "BGRA" is stored as "bgra" and later code can compare
// exactly; the message quotes the text as given.
std::string OutputKindName(const std::string& given) {
    const std::string text = Lower(given);
    if (text != "y4m" && text != "bgra") throw ToolError("--format takes y4m or bgra, not '" + given + "'");
    return text;
}

}  // namespace

const char kUsage[] =
    "usage: pixmill-run [options] INPUT OUTPUT\n"
    "  INPUT   a .y4m file (8-bit 4:2:0, Ip/It/Ib) or - for standard input\n"
    "  OUTPUT  .y4m (NV12 output), .bgra (raw BGRA frames), a device such as /dev/null\n"
    "          or - for standard output (these two follow OutputFormat)\n"
    "options:\n"
    "  --format y4m|bgra  what to write, whatever OUTPUT's name\n"
    "  --set Name=Value   set a component property (enumeration names or numbers,\n"
    "                     booleans true/false/1/0); repeatable\n"
    "  --list-properties  print every property and exit\n"
    "  --optimize         build the kernels for every memory type first (alone: only that)\n"
    "  --timing           print Init and processing times on standard error\n"
    "  --verbose          show the component's traces\n"
    "  --help             this text\n";

ToolOptions ParseOptions(int argc, const char* const* argv) {
    ToolOptions options;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--set") {
            // The increment steps onto the value, so it is consumed even if it begins with a dash;
            // it also keeps the loop from seeing the value as an operand.
            if (++i == argc) throw ToolError("--set needs Name=Value");
            options.assignments.push_back(argv[i]);
        } else if (arg.compare(0, 6, "--set=") == 0) {
            options.assignments.push_back(arg.substr(6));
        } else if (arg == "--format") {
            if (++i == argc) throw ToolError("--format needs y4m or bgra");
            options.format = OutputKindName(argv[i]);
        } else if (arg.compare(0, 9, "--format=") == 0) {
            options.format = OutputKindName(arg.substr(9));
        } else if (arg == "--list-properties") {
            options.listProperties = true;
        } else if (arg == "--optimize") {
            options.optimize = true;
        } else if (arg == "--timing") {
            options.timing = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so an unknown option later on the line is still an
            // error.
            options.help = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1 and falls through to the operands, where it means standard
            // input or output.
            throw ToolError("unknown option " + arg + " (--help lists them)");
        } else {
            operands.push_back(arg);
        }
    }
    // Listing, help and a bare --optimize can do without operands.
    const bool needsOperands = !options.help && !options.listProperties && !(options.optimize && operands.empty());
    // Operands that are given must be exactly two, whatever the options: "--optimize" passes with
    // none, but "--optimize a.y4m" is refused.
    if (operands.empty() ? needsOperands : operands.size() != 2)
        throw ToolError("expected INPUT and OUTPUT (--help for usage)");
    if (operands.size() == 2) {
        options.input = operands[0];
        options.output = operands[1];
    }
    return options;
}

}  // namespace pixmill_run
