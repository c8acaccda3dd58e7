// The video-processor extension: query records read and answered as bytes.
#include <algorithm>
#include <cstring>

#include "driver_state.h"

namespace qor::standin::detail {

namespace {

// Answers extension queries for both video paths: a 32-byte header points to a 44-byte input
// record, which points to the caller's output buffer. Both records are logged as they came in,
// then the script supplies a failure or the answer bytes.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kInputBytes = 44;
constexpr std::size_t kHeaderSizeAt = 0;
constexpr std::size_t kTypeAt = 12;
constexpr std::size_t kInputSizeAt = 16;
constexpr std::size_t kInputAddressAt = 20;
constexpr std::size_t kOfferedAt = 28;
constexpr std::size_t kNeededAt = 32;
constexpr std::size_t kOutputAddressAt = 36;

// The 8-byte addresses sit at offsets 20 and 36, not multiples of 8, so they are copied out rather
// than dereferenced.
template <class T>
T Read(const std::uint8_t* bytes, std::size_t at) {
    T v;
    std::memcpy(&v, bytes + at, sizeof(T));
    return v;
}

}  // namespace

platform::DriverResult AnswerExtensionQuery(LoggedCall& call, void* header) {
    if (!header) return call.Return(platform::kDriverInvalidArgument);
    auto* head = static_cast<std::uint8_t*>(header);
    DriverCall& c = call.Call();
    c.header.assign(head, head + kHeaderBytes);
    auto* input = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(Read<qor_uint64>(head, kInputAddressAt)));
    if (Read<qor_uint32>(head, kHeaderSizeAt) != kHeaderBytes || Read<qor_uint32>(head, kInputSizeAt) != kInputBytes ||
        !input)
        return call.Return(platform::kDriverInvalidArgument);
    // Logged before the needed size is written into the same record below.
    c.input.assign(input, input + kInputBytes);

    const qor_uint32 type = Read<qor_uint32>(head, kTypeAt);
    if (type < 1 || type > 5) return call.Return(platform::kDriverInvalidArgument);
    const qor_uint32 offered = Read<qor_uint32>(input, kOfferedAt);
    auto* output = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(Read<qor_uint64>(input, kOutputAddressAt)));
    if (offered > 0 && !output) return call.Return(platform::kDriverInvalidArgument);

    const DriverScript script = CurrentScript();
    // Only queries that pass the checks advance the Size and Fill alternation. Type 3 is looked up
    // under 2.
    const auto failure = script.queryFailures.find({static_cast<int>(type) - 1, NextQueryCall(type)});
    if (failure != script.queryFailures.end()) return call.Return(failure->second);

    const std::vector<std::uint8_t>& answer = script.answers[type - 1];
    const auto needed = static_cast<qor_uint32>(answer.size());
    std::memcpy(input + kNeededAt, &needed, sizeof needed);
    // For a 100-byte answer and 60 offered, 60 bytes are copied, needed says 100 and the result is
    // still kDriverOk.
    if (offered > 0) std::copy_n(answer.begin(), std::min(offered, needed), output);
    return call.Return(platform::kDriverOk);
}

}  // namespace qor::standin::detail
