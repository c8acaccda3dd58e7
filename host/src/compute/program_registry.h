// The process-wide registry of kernel programs (QORProgramsCompute).
#pragma once

#include <string>

#include "qor/compute.h"

namespace qor::detail {

// One registration. Entries live for the whole process.
struct ProgramEntry {
    qor_uint64 id;
    std::wstring idName;
    std::string entryName;
    std::string source;   // OpenCL C
    std::string options;  // build options as registered
};

// The entry of a framework kernel id, or null.
const ProgramEntry* FindProgramEntry(qor_uint64 id);

}  // namespace qor::detail
