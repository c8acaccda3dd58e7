// Platform services of the stand-in around the graphics driver: the module
// loader, the driver's task-memory release and the debugger output.
#pragma once

#include <string>

#include "qor/types.h"

namespace qor::platform {

// Result codes of the driver interfaces: negative values are failures.
using DriverResult = qor_int32;
constexpr DriverResult kDriverOk = 0;
constexpr DriverResult kDriverFail = static_cast<DriverResult>(0x80004005u);
constexpr DriverResult kDriverNoInterface = static_cast<DriverResult>(0x80004002u);
constexpr DriverResult kDriverInvalidArgument = static_cast<DriverResult>(0x80070057u);

// A loaded module.
struct Module;

// Loads a module the stand-in knows by name ("dxva2.dll", compared without
// regard to ASCII case); every other name gives null. No file is searched for.
// Each successful load adds one reference to the module.
Module* LoadLibraryW(const wchar_t* name);
// The module's export of that name, null when it has none.
void* GetProcAddress(Module* module, const char* name);
// Drops one reference; false for null.
bool FreeLibrary(Module* module);

// Frees an array a driver call returned; null is allowed.
void CoTaskMemFree(void* p);

// Writes a text for an attached debugger: to the sink when one is set, else to
// standard error.
void OutputDebugStringW(const wchar_t* text);
using DebugOutputSink = void (*)(const wchar_t* text, void* user);
// Replaces the sink; null restores standard error.
void SetDebugOutputSink(DebugOutputSink sink, void* user);

}  // namespace qor::platform
