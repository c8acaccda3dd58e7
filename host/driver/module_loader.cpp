// The stand-in's module loader: it knows only the driver's "dxva2.dll".
#include <atomic>
#include <cwctype>
#include <cstring>

#include "driver_state.h"
#include "qor/driver_dx9_video.h"

namespace qor::platform {

namespace detail {
// Imitates loading dxva2.dll: LoadLibraryW hands out one static Module, GetProcAddress gives the
// address of DXVA2CreateVideoService while that module is referenced, and FreeLibrary drops a
// reference.
DriverResult DXVA2CreateVideoService(void* device, const QORGuid& id, void** out);
}

struct Module {
    std::atomic<int> references{0};
};

namespace {

Module& Dxva2() {
    static Module module;
    return module;
}

// The loop stops at the end of the shorter name; the last comparison then rejects a mere prefix,
// such as "dxva2" against "dxva2.dll".
bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b)) return false;
    return *a == *b;
}

}  // namespace

Module* LoadLibraryW(const wchar_t* name) {
    standin::detail::LoggedCall call("LoadLibraryW");
    if (!name || !SameNameIgnoringCase(name, L"dxva2.dll") || !standin::detail::CurrentScript().dxva2Loadable) {
        call.Return(kDriverFail);
        return nullptr;
    }
    // Every successful load returns the same pointer and needs its own FreeLibrary.
    ++Dxva2().references;
    return &Dxva2();
}

void* GetProcAddress(Module* module, const char* name) {
    standin::detail::LoggedCall call("GetProcAddress");
    // The pointer comparison comes first, so a null or foreign module is never read.
    if (module != &Dxva2() || module->references == 0 || !name || std::strcmp(name, "DXVA2CreateVideoService") != 0 ||
        !standin::detail::CurrentScript().dxva2HasCreateVideoService) {
        call.Return(kDriverFail);
        return nullptr;
    }
    return reinterpret_cast<void*>(&detail::DXVA2CreateVideoService);
}

bool FreeLibrary(Module* module) {
    standin::detail::LoggedCall call("FreeLibrary");
    if (module != &Dxva2() || module->references == 0) {
        call.Return(kDriverFail);
        return false;
    }
    --module->references;
    return true;
}

}  // namespace qor::platform

namespace qor::standin {

// Zero once every successful load has been matched by a FreeLibrary.
int DriverModuleReferences() { return platform::Dxva2().references; }

}  // namespace qor::standin
