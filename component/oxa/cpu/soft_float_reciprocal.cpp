/*
 * Takes the reciprocal from the raw bits, settling the special classes by exponent and mantissa
 * first, so that the final division meets only finite normal inputs.
 */
#include "oxa/cpu/soft_float_reciprocal.h"

#include <cstring>

namespace oxa {
namespace {

oxa_float FromBits(oxa_uint32 bits) {
    oxa_float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

}  // namespace

oxa_float SoftFloatReciprocal(oxa_uint32 bits) {
    const oxa_uint32 sign = bits & 0x80000000u;
    const oxa_uint32 exponent = (bits >> 23) & 0xFFu;
    const oxa_uint32 mantissa = bits & 0x7FFFFFu;
    if (exponent == 0 && mantissa != 0) return FromBits(bits);
    if (exponent == 0) return FromBits(sign | 0x7F800000u);
    if (exponent == 0xFF && mantissa != 0) return FromBits(bits);
    if (exponent == 0xFF) return FromBits(sign);
    // Exponent 253 with mantissa 0 is 2^126, whose reciprocal 2^-126 is the smallest normal;
    // anything larger would give a denormal.
    if (exponent >= 254 || (exponent == 253 && mantissa != 0)) return FromBits(sign);
    if (bits == 0x3F800000u) return 1.0f;
    // The division is correctly rounded; the result is a normal number here.
    return 1.0f / FromBits(bits);
}

}  // namespace oxa
