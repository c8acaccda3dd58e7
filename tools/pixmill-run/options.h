// The command line of pixmill-run.
#pragma once

#include <string>
#include <vector>

namespace pixmill_run {

struct ToolOptions {
    std::string input;   // a .y4m path or "-"
    std::string output;  // a .y4m or .bgra path (any case), a device, or "-"
    std::string format;  // --format: "y4m", "bgra" or empty
    std::vector<std::string> assignments;  // --set Name=Value, in order
    bool listProperties = false;
    bool optimize = false;
    bool timing = false;   // print Init and processing times
    bool verbose = false;  // let the component's traces through
    bool help = false;
};

// Throws ToolError for an unknown option or missing operands.
ToolOptions ParseOptions(int argc, const char* const* argv);

extern const char kUsage[];

}  // namespace pixmill_run
