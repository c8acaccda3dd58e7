// The driver extension's query records, exchanged with the driver as bytes:
// little-endian, packed, no padding.
#pragma once

#include <cstdint>

namespace qor {

#pragma pack(push, 1)

struct CapabilityQueryHeader {
    std::uint32_t headerSize;  // 32
    std::uint32_t field4;      // 2
    std::uint32_t field8;      // 1
    std::uint32_t queryType;   // 1 to 5
    std::uint32_t inputSize;   // 44
    std::uint64_t input;       // address of the CapabilityQueryInput
    std::uint32_t reserved;
};

struct CapabilityQueryInput {
    std::uint32_t mode;  // driver deinterlacing mode
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t interlaced;  // 0 or 1
    std::uint8_t zero[12];
    std::uint32_t outputBytesOffered;
    std::uint32_t outputBytesNeeded;  // written by the driver
    std::uint64_t output;             // address of the output buffer
};

// A record of query type 2.
struct CapabilityResult {
    std::int32_t code;
    std::int32_t mask;
};

#pragma pack(pop)

static_assert(sizeof(CapabilityQueryHeader) == 32, "query header is 32 bytes");
static_assert(sizeof(CapabilityQueryInput) == 44, "query input is 44 bytes");
static_assert(sizeof(CapabilityResult) == 8, "type-2 record is 8 bytes");

constexpr std::uint32_t kCapabilityQueryTypes = 5;
// Bytes per answer record: 8 for query types 1 to 4, 32 for type 5.
constexpr std::uint32_t CapabilityRecordSize(std::uint32_t queryType) { return queryType == 5 ? 32 : 8; }

}  // namespace qor
