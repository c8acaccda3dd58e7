// The capability names the driver capability manager answers.
#pragma once

#include <cstdint>

namespace qor {

struct CapabilityName {
    const wchar_t* name;
    std::int32_t code;  // -1 always supported, -3 never, else a driver capability code
    std::int32_t mask;
};

constexpr std::int32_t kCapabilityAlways = -1;
constexpr std::int32_t kCapabilityNever = -3;

// The table entry of that name (compared exactly), null when there is none.
const CapabilityName* FindCapabilityName(const wchar_t* name);

}  // namespace qor
