// Task-memory release and debugger output of the stand-in platform.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qor/driver_platform.h"
#include "qor/runtime.h"

namespace qor::platform {

namespace {

// Holds the process-wide debug text sink, guarded by a mutex, beside the release function for task
// memory.
struct DebugOutput {
    std::mutex mutex;
    DebugOutputSink sink = nullptr;
    void* user = nullptr;
};

DebugOutput& TheDebugOutput() {
    static DebugOutput output;
    return output;
}

}  // namespace

// Matches the malloc in the Direct3D 9 objects' CopyToTaskMemory.
void CoTaskMemFree(void* p) { std::free(p); }

void OutputDebugStringW(const wchar_t* text) {
    if (!text) return;
    DebugOutput& out = TheDebugOutput();
    // Held while the sink runs, so a sink must not call OutputDebugStringW or SetDebugOutputSink:
    // the mutex is not recursive.
    std::lock_guard<std::mutex> lock(out.mutex);
    if (out.sink)
        out.sink(text, out.user);
    else
        std::fputs(qor_from_unicode_to_utf8(text).c_str(), stderr);
}

void SetDebugOutputSink(DebugOutputSink sink, void* user) {
    DebugOutput& out = TheDebugOutput();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.sink = sink;
    out.user = user;
}

}  // namespace qor::platform
