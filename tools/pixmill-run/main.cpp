// pixmill-run: runs the component over a y4m stream.
#include <cstdio>
#include <exception>
#include <new>

#include "job.h"
#include "signal_cleanup.h"
#include "tool_error.h"

// Parses the command line, arranges for the output's removal on signals, runs the job and turns
// the outcome into an exit status: 0 for success or --help, 1 after a caught exception.
int main(int argc, char** argv) {
    using namespace pixmill_run;
    try {
        const ToolOptions options = ParseOptions(argc, argv);
        if (options.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        RemoveOutputOnSignals();
        RunTool(options);
        return 0;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "pixmill-run: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must stay ahead of the general
        // one.
        std::fprintf(stderr, "pixmill-run: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pixmill-run: %s\n", e.what());
    }
    return 1;
}
