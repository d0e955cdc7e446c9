/*
 * Computes numerator / denominator x factor in integer arithmetic with a 64-bit significand.
 * Quotient and Product each round to nearest, ties to even, and only the final result is cut to a
 * whole number. The signs are set aside first, so the helpers work on magnitudes.
 */
#include "util/ExtendedProduct.h"

#include <limits>

namespace {

// An unsigned 128-bit number, enough for a 64-bit significand shifted or multiplied by 32 bits.
struct U128 {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
};

int BitLength(std::uint64_t value) {
    int length = 0;
    while (value != 0) {
        ++length;
        value >>= 1;
    }
    return length;
}

int BitLength(U128 value) {
    return value.High != 0 ? 64 + BitLength(value.High) : BitLength(value.Low);
}

U128 ShiftedLeft(std::uint64_t value, int shift) {
    // Shifting a 64-bit value by 64 is undefined, so a shift of 0 cannot use the general line
    // below.
    if (shift == 0)
        return {0, value};
    if (shift >= 64)
        return {value << (shift - 64), 0};
    return {value >> (64 - shift), value << shift};
}

// Quotient and remainder of Value / Divisor, digit by 32-bit digit.
U128 Divided(U128 value, std::uint32_t divisor, std::uint64_t& remainder) {
    const std::uint64_t digits[4] = {value.High >> 32, value.High & 0xFFFFFFFFu, value.Low >> 32,
                                     value.Low & 0xFFFFFFFFu};
    std::uint64_t quotient[4] = {};
    remainder = 0;
    for (int index = 0; index < 4; ++index) {
        // The remainder is below the divisor and so below 2^32; the shift loses nothing and each
        // quotient digit fits in 32 bits.
        const std::uint64_t current = remainder << 32 | digits[index];
        quotient[index] = current / divisor;
        remainder = current % divisor;
    }
    return {quotient[0] << 32 | quotient[1], quotient[2] << 32 | quotient[3]};
}

U128 Multiplied(std::uint64_t value, std::uint32_t factor) {
    const std::uint64_t lowPart = (value & 0xFFFFFFFFu) * factor;
    const std::uint64_t highPart = (value >> 32) * factor;
    U128 product{highPart >> 32, highPart << 32};
    product.Low += lowPart;
    // An unsigned sum smaller than one of its addends has wrapped, which means a carry into High.
    if (product.Low < lowPart)
        ++product.High;
    return product;
}

// A value Significand x 2^Exponent with Significand in [2^63, 2^64).
struct Extended {
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

// Rounds Truncated up when the part dropped is over a half, or exactly a half and Truncated odd.
Extended RoundedToEven(std::uint64_t truncated, int exponent, int comparison) {
    const bool up = comparison > 0 || (comparison == 0 && (truncated & 1) != 0);
    if (!up)
        return {truncated, exponent};
    // Adding 1 to all ones would wrap to 0; 2^64 is kept as 2^63 with the exponent one higher.
    if (truncated == std::numeric_limits<std::uint64_t>::max())
        return {std::uint64_t{1} << 63, exponent + 1};
    return {truncated + 1, exponent};
}

int CompareWithHalf(std::uint64_t dropped, std::uint64_t whole) {
    // Doubling cannot overflow, since both callers pass a whole of at most 2^32. A remainder of 1
    // from 3 gives 2 against 3, under a half.
    const std::uint64_t twice = dropped * 2;
    return twice > whole ? 1 : (twice < whole ? -1 : 0);
}

Extended Quotient(std::uint32_t numerator, std::uint32_t denominator) {
    // Shift so that the quotient has exactly 64 bits; the numerator has at most 32, so the
    // shift stays below 96 and the shifted numerator within 128 bits.
    int shift = 64 + BitLength(denominator) - BitLength(numerator);
    std::uint64_t remainder = 0;
    U128 quotient = Divided(ShiftedLeft(numerator, shift), denominator, remainder);
    // The first shift gives 64 or 65 bits. For 3 / 1 it is 63 and the quotient has 65 bits, so the
    // division is repeated with 62; for 1 / 3 it is 65 and 64 bits come out at once.
    if (BitLength(quotient) > 64) {
        --shift;
        quotient = Divided(ShiftedLeft(numerator, shift), denominator, remainder);
    }
    return RoundedToEven(quotient.Low, -shift, CompareWithHalf(remainder, denominator));
}

Extended Product(Extended value, std::uint32_t factor) {
    const U128 exact = Multiplied(value.Significand, factor);
    const int excess = BitLength(exact) - 64;
    // An excess of 0, as with a factor of 1, must leave here, because the shift by 64 - excess
    // below would be undefined.
    if (excess <= 0) {
        const int normalise = -excess;
        return {exact.Low << normalise, value.Exponent - normalise};
    }
    const std::uint64_t truncated = exact.High << (64 - excess) | exact.Low >> excess;
    const std::uint64_t mask = (std::uint64_t{1} << excess) - 1;
    return RoundedToEven(truncated, value.Exponent + excess,
                         CompareWithHalf(exact.Low & mask, mask + 1));
}

std::uint64_t TruncatedMagnitude(Extended value) {
    // The significand is at least 2^63, so such a value is already beyond the signed range; the
    // largest number makes the caller saturate.
    if (value.Exponent >= 0)
        return std::numeric_limits<std::uint64_t>::max();
    // The value is below 1 here, and a shift by 64 or more would be undefined.
    if (value.Exponent <= -64)
        return 0;
    return value.Significand >> -value.Exponent;
}

std::uint32_t Magnitude(std::int32_t value) {
    // Negated as unsigned, the lowest 32-bit integer gives 2^31; negating it as signed would
    // overflow.
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

} // namespace

std::int64_t ExtendedProduct(std::int32_t numerator, std::int32_t denominator,
                             std::int32_t factor) {
    // Zero has no top bit to bring to the 64th place, so it must not reach Quotient or Product.
    if (numerator == 0 || factor == 0)
        return 0;
    // The order matters, as the quotient is rounded before it is multiplied. For 1, 3 and 3 the
    // third is rounded up, the product is rounded back to 2^63 x 2^-63, and the result is 1, not
    // 0.
    const Extended scaled =
        Product(Quotient(Magnitude(numerator), Magnitude(denominator)), Magnitude(factor));
    constexpr std::uint64_t Largest = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t truncated = TruncatedMagnitude(scaled);
    const auto saturated = static_cast<std::int64_t>(truncated > Largest ? Largest : truncated);
    // The sign returns after the cut, so results go towards zero: -7, 2 and 1 give 3.5, then 3,
    // then -3.
    return (numerator < 0) != (factor < 0) ? -saturated : saturated;
}
