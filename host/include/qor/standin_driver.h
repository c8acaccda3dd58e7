// Scripting and call log of the stand-in graphics driver, for tests.
//
// The driver serves the device handles its script lists. It answers the
// video-processor extension's query records from the script: a query's
// header (32 bytes) holds its type at byte 12 and the address of its input
// record (44 bytes) at byte 20; the input holds the output bytes offered at
// byte 28, the output bytes needed at 32 (written by the driver) and the
// output address at 36. The driver writes the needed size of the type's answer
// and copies as much of the answer as was offered.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qor/types.h"

namespace qor::standin {

// The private video-processor extension the driver answers.
extern const QORGuid kDriverExtensionGuid;

struct DriverRateConversion {
    qor_uint32 pastFrames;
    qor_uint32 processorCaps;
};

// Which call of a query type: the one that asks for the size or the one that
// fills the offered buffer. Since the script was set, the calls of one type
// alternate, Size first.
enum class QueryCall { Size = 0, Fill = 1 };

struct DriverScript {
    // Device handles the driver drives.
    std::vector<void*> dx9Devices;
    std::vector<void*> dx11Devices;
    // "dxva2.dll" can be loaded, and has its "DXVA2CreateVideoService" export.
    bool dxva2Loadable = true;
    bool dxva2HasCreateVideoService = true;
    // Direct3D 9 processor device GUIDs, in the order listed, and the render
    // target formats each lists.
    std::vector<QORGuid> processorGuids;
    std::map<std::size_t, std::vector<qor_uint32>> renderTargets;  // by index in processorGuids
    qor_uint32 inputPool = 0;
    // Direct3D 11 rate-conversion modes.
    std::vector<DriverRateConversion> rateConversions;
    // Answer bytes per query type 1..5 (index type - 1).
    std::array<std::vector<std::uint8_t>, 5> answers;
    // A failing query call: by type - 1 and QueryCall, the result returned.
    std::map<std::pair<int, QueryCall>, qor_int32> queryFailures;
    // A failing set-up call, by call name, the result returned.
    std::map<std::string, qor_int32> callFailures;
};

struct DriverCall {
    std::string name;
    std::vector<qor_uint64> values;  // scalar arguments in order (see each call)
    QORGuid guid{};                   // the GUID argument, when the call has one
    std::vector<std::uint8_t> record;    // the bytes of a record argument (description, parameters)
    std::vector<std::uint8_t> header;    // an extension query's header, as received
    std::vector<std::uint8_t> input;     // and its input record, as received
    qor_int32 result = 0;
};

// Replaces the script and empties the call log.
void SetDriverScript(const DriverScript& script);
std::vector<DriverCall> DriverCalls();
void ClearDriverCalls();
// Driver objects alive, and references to the loaded "dxva2.dll".
int DriverLiveObjects();
int DriverModuleReferences();

}  // namespace qor::standin
