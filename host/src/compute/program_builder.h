// Builds the programs of one device: the prelude, then the program's source,
// from the binary cache when it holds the program, else from source.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "compute/cl_handles.h"
#include "compute/program_cache.h"
#include "compute/program_worker_pool.h"
#include "qor/types.h"

namespace qor::detail {

class ProgramBuilder {
public:
    // worker: the build worker executable; empty to build everything here.
    ProgramBuilder(cl_context context, cl_device_id device, qor_size planeHeaderBytes, ProgramBinaryCache cache,
                   std::string worker);

    // Loads the programs that the cache holds, and has worker processes build
    // the others into the cache, several at a time, the likeliest to take
    // longest first; Get of one of those waits for its worker (loading the
    // others that end meanwhile), then loads it, or builds it here when it is
    // still missing.
    // Without a cache folder or a worker, Get builds each as before.
    void Prepare(const std::vector<ProgramJob>& programs);

    // Builds the prelude alone, and keeps nothing: OpenCL then holds what every
    // build links (PoCL loads its kernel library on the first build that is not
    // in its own cache), for the processes forked after it.
    void Preload();

    // The built program of (source, options), built once and kept. A program
    // that does not build traces its build log (naming it by label), gives
    // QOR_FAIL and is tried again by the next call.
    QOR_RESULT Get(const std::string& source, const std::string& options, const std::wstring& label,
                   ClProgram* out);

private:
    std::string Identity(const std::string& text, const std::string& options) const;
    ClProgram FromBinary(const std::vector<unsigned char>& binary, const std::string& options);
    // Keeps the program of p when the cache holds it and it loads; else Get builds it.
    void LoadStored(const ProgramJob& p);
    // A program of text, built with options; *err is the build's status (the program holds its log).
    ClProgram Compile(const std::string& text, const std::string& options, cl_int* err);
    ClProgram FromSource(const std::string& text, const std::string& options, const std::wstring& label);
    // The first time only: a warning that built programs are not kept.
    void WarnNotStored(const std::string& problem);

    cl_context m_context;
    cl_device_id m_device;
    std::string m_textHead;        // the device's defines and the prelude
    std::string m_deviceIdentity;  // device, its version and the driver's
    ProgramBinaryCache m_cache;
    std::mutex m_lock;
    std::map<std::pair<std::string, std::string>, ClProgram> m_built;
    std::string m_worker;
    std::unique_ptr<ProgramWorkerPool> m_workers;  // the latest Prepare's; ends first
    bool m_warnedNotStored = false;
};

}  // namespace qor::detail
