// PoCL, the OpenCL here, needs a writable cache folder to make its device.
#pragma once

#include <string>

namespace pixmill_run {

// "PoCL's cache folder DIR: reason" when the folder that PoCL would use
// (POCL_CACHE_DIR, else XDG_CACHE_HOME/pocl, else HOME/.cache/pocl) cannot
// be made or written; empty when it can. May create the folder.
std::string PoclCacheProblem();

}  // namespace pixmill_run
