// What pixmill-run does with its options: list the properties, build the
// kernels, and run the component over the input.
#pragma once

#include "options.h"

namespace pixmill_run {

// Throws ToolError on any failure; the output then does not appear.
void RunTool(const ToolOptions& options);

}  // namespace pixmill_run
