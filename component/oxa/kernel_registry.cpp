/*
 * Registers kernel programs with the framework and numbers them densely, so that an id can index a
 * table. RegisterKernel checks its pointers, hands the program to the framework and records the
 * resulting pair in one process-wide registry. GetQORKernelId reads that registry to get back to
 * the framework's id.
 */
#include "oxa/kernel_registry.h"

#include <map>
#include <string>
#include <vector>

#include "oxa/device_trace.h"
#include "qor/compute.h"

namespace oxa {
namespace {

// The vector and the map are inverses of each other: the vector goes from Oxa id to framework id,
// the map goes back and detects repeats.
struct Registry {
    std::vector<oxa_uint64> registeredQORKernels{0};  // index 0 names no kernel
    std::map<oxa_uint64, oxa_uint64> oxaIdOfFramework;
    oxa_uint64 nextId = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

oxa_uint64 RegisterKernel(const wchar_t* idName, const char* entryName, qor_size programSize,
                          const oxa_uint8* program, const char* options) {
    if (!entryName) {
        OXA_DEVICE_ASSERT(L"kernel_name != 0");
        return 0;
    }
    if (!program) {
        OXA_DEVICE_ASSERT(L"pData != 0");
        return 0;
    }
    if (!options) {
        OXA_DEVICE_ASSERT(L"option != 0");
        return 0;
    }
    const std::string built = std::string(options) + " -Dcl_tovek_media_ops2";
    qor::QORProgramsCompute* programs = qor::QORGetProgramsCompute();
    qor::qor_uint64 frameworkId = 0;
    if (!programs || programs->RegisterProgramBinary(&frameworkId, idName, entryName, programSize, program,
                                                     built.c_str()) != qor::QOR_OK) {
        OXA_DEVICE_ASSERT(L"res == QOR_OK");
        return 0;
    }
    Registry& r = TheRegistry();
    const auto known = r.oxaIdOfFramework.find(frameworkId);
    // A program the framework already knows by this id keeps its first Oxa id, and nextId does not
    // advance.
    if (known != r.oxaIdOfFramework.end()) return known->second;
    const oxa_uint64 id = r.nextId++;
    r.oxaIdOfFramework.emplace(frameworkId, id);
    // The first kernel gets id 1, so the vector grows to 2 slots and slot 1 is written next.
    r.registeredQORKernels.resize(id + 1, 0);
    r.registeredQORKernels[id] = frameworkId;
    return id;
}

oxa_uint64 GetQORKernelId(oxa_uint64 oxaKernelId) {
    const Registry& r = TheRegistry();
    // Id 0 passes this test and yields the 0 of slot 0 without an assert; the all-ones
    // unregistered id fails it.
    if (oxaKernelId < r.registeredQORKernels.size()) return r.registeredQORKernels[oxaKernelId];
    OXA_DEVICE_ASSERT(L"oxaKernelId >= 0 && oxaKernelId < registeredQORKernels.size()");
    return 0;
}

}  // namespace oxa
