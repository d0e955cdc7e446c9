#pragma once

#include <cstdint>

// (Numerator / Denominator) x Factor as an x87 long double computes it: the quotient rounded
// to nearest (ties to even) in a 64-bit significand, then the product rounded the same way,
// then truncated toward zero; results beyond 64 bits saturate. Integer arithmetic only, so every
// compiler and CPU gives the layouts the same sizes. Denominator must be positive.
std::int64_t ExtendedProduct(std::int32_t numerator, std::int32_t denominator, std::int32_t factor);
