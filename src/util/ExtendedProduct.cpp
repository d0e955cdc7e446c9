#include "util/ExtendedProduct.h"

#include <limits>

namespace {

// An unsigned 128-bit number, enough for a 64-bit significand shifted or multiplied by 32 bits.
struct U128 {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
};

int BitLength(std::uint64_t Value) {
    int Length = 0;
    while (Value != 0) {
        ++Length;
        Value >>= 1;
    }
    return Length;
}

int BitLength(U128 Value) {
    return Value.High != 0 ? 64 + BitLength(Value.High) : BitLength(Value.Low);
}

U128 ShiftedLeft(std::uint64_t Value, int Shift) {
    if (Shift == 0)
        return {0, Value};
    if (Shift >= 64)
        return {Value << (Shift - 64), 0};
    return {Value >> (64 - Shift), Value << Shift};
}

// Quotient and remainder of Value / Divisor, digit by 32-bit digit.
U128 Divided(U128 Value, std::uint32_t Divisor, std::uint64_t& Remainder) {
    const std::uint64_t Digits[4] = {Value.High >> 32, Value.High & 0xFFFFFFFFu, Value.Low >> 32,
                                     Value.Low & 0xFFFFFFFFu};
    std::uint64_t Quotient[4] = {};
    Remainder = 0;
    for (int Index = 0; Index < 4; ++Index) {
        const std::uint64_t Current = Remainder << 32 | Digits[Index];
        Quotient[Index] = Current / Divisor;
        Remainder = Current % Divisor;
    }
    return {Quotient[0] << 32 | Quotient[1], Quotient[2] << 32 | Quotient[3]};
}

U128 Multiplied(std::uint64_t Value, std::uint32_t Factor) {
    const std::uint64_t LowPart = (Value & 0xFFFFFFFFu) * Factor;
    const std::uint64_t HighPart = (Value >> 32) * Factor;
    U128 Product{HighPart >> 32, HighPart << 32};
    Product.Low += LowPart;
    if (Product.Low < LowPart)
        ++Product.High;
    return Product;
}

// A value Significand x 2^Exponent with Significand in [2^63, 2^64).
struct Extended {
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

// Rounds Truncated up when the part dropped is over a half, or exactly a half and Truncated odd.
Extended RoundedToEven(std::uint64_t Truncated, int Exponent, int Comparison) {
    const bool Up = Comparison > 0 || (Comparison == 0 && (Truncated & 1) != 0);
    if (!Up)
        return {Truncated, Exponent};
    if (Truncated == std::numeric_limits<std::uint64_t>::max())
        return {std::uint64_t{1} << 63, Exponent + 1};
    return {Truncated + 1, Exponent};
}

int CompareWithHalf(std::uint64_t Dropped, std::uint64_t Whole) {
    const std::uint64_t Twice = Dropped * 2;
    return Twice > Whole ? 1 : (Twice < Whole ? -1 : 0);
}

Extended Quotient(std::uint32_t Numerator, std::uint32_t Denominator) {
    // Shift so that the quotient has exactly 64 bits; the numerator has at most 32, so the
    // shift stays below 96 and the shifted numerator within 128 bits.
    int Shift = 64 + BitLength(Denominator) - BitLength(Numerator);
    std::uint64_t Remainder = 0;
    U128 Quotient = Divided(ShiftedLeft(Numerator, Shift), Denominator, Remainder);
    if (BitLength(Quotient) > 64) {
        --Shift;
        Quotient = Divided(ShiftedLeft(Numerator, Shift), Denominator, Remainder);
    }
    return RoundedToEven(Quotient.Low, -Shift, CompareWithHalf(Remainder, Denominator));
}

Extended Product(Extended Value, std::uint32_t Factor) {
    const U128 Exact = Multiplied(Value.Significand, Factor);
    const int Excess = BitLength(Exact) - 64;
    if (Excess <= 0) {
        const int Normalise = -Excess;
        return {Exact.Low << Normalise, Value.Exponent - Normalise};
    }
    const std::uint64_t Truncated = Exact.High << (64 - Excess) | Exact.Low >> Excess;
    const std::uint64_t Mask = (std::uint64_t{1} << Excess) - 1;
    return RoundedToEven(Truncated, Value.Exponent + Excess,
                         CompareWithHalf(Exact.Low & Mask, Mask + 1));
}

std::uint64_t TruncatedMagnitude(Extended Value) {
    if (Value.Exponent >= 0)
        return std::numeric_limits<std::uint64_t>::max();
    if (Value.Exponent <= -64)
        return 0;
    return Value.Significand >> -Value.Exponent;
}

std::uint32_t Magnitude(std::int32_t Value) {
    return Value < 0 ? 0u - static_cast<std::uint32_t>(Value) : static_cast<std::uint32_t>(Value);
}

} // namespace

std::int64_t ExtendedProduct(std::int32_t Numerator, std::int32_t Denominator,
                             std::int32_t Factor) {
    if (Numerator == 0 || Factor == 0)
        return 0;
    const Extended Scaled =
        Product(Quotient(Magnitude(Numerator), Magnitude(Denominator)), Magnitude(Factor));
    constexpr std::uint64_t Largest = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t Truncated = TruncatedMagnitude(Scaled);
    const auto Saturated = static_cast<std::int64_t>(Truncated > Largest ? Largest : Truncated);
    return (Numerator < 0) != (Factor < 0) ? -Saturated : Saturated;
}
