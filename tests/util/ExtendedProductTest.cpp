/*
 * Pins down how ExtendedProduct rounds: numerator / denominator is rounded to a 64-bit significand
 * first, then multiplied by the factor and cut towards zero. A short table fixes known results,
 * and a sweep plus random draws compare the function with the same steps done in long double.
 */
#include "util/ExtendedProduct.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The reference: the x87 long double of this machine, whose 64-bit significand the layouts
// were designed with.
std::int64_t LongDoubleProduct(std::int32_t numerator, std::int32_t denominator,
                               std::int32_t factor) {
    // The quotient must be rounded before the multiplication: 53 / 100 lands just below 0.53, so
    // times 100 it is cut to 52, not 53.
    const long double quotient =
        static_cast<long double>(numerator) / static_cast<long double>(denominator);
    const long double product = quotient * static_cast<long double>(factor);
    // Converting a value outside the 64-bit range is undefined, so it is clamped first. With a
    // divisor of at least 1 the magnitude stays within 2^31 x 2^31 = 2^62, about 4.6e18.
    if (std::fabs(product) >= 9.2e18L)
        return product > 0 ? std::numeric_limits<std::int64_t>::max()
                           : -std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(product);
}

} // namespace

TEST(ExtendedProduct, KnownRoundingsOfScaledSizes) {
    struct Case {
        std::int32_t Scale;
        std::int32_t Size;
        std::int64_t Expected;
    };
    for (const Case& testCase :
         {Case{53, 100, 52}, Case{150, 9, 13}, Case{100, 151, 151}, Case{-53, 100, -52},
          Case{53, -100, -52}, Case{0, 7, 0}, Case{7, 0, 0}, Case{1000, 151, 1510}})
        EXPECT_EQ(ExtendedProduct(testCase.Scale, 100, testCase.Size), testCase.Expected)
            << testCase.Scale << "% of " << testCase.Size;
}

TEST(ExtendedProduct, AgreesWithA64BitSignificandEverywhere) {
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "the reference needs a 64-bit long double significand";
    for (std::int32_t scale = -300; scale <= 1200; ++scale)
        for (std::int32_t size = -40; size <= 260; ++size)
            ASSERT_EQ(ExtendedProduct(scale, 100, size), LongDoubleProduct(scale, 100, size))
                << scale << "% of " << size;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> divisor(1,
                                                        std::numeric_limits<std::int32_t>::max());
    for (int round = 0; round < 200000; ++round) {
        const std::int32_t numerator = any(random);
        // Even rounds keep the percentage divisor 100; odd ones draw a positive divisor, so zero
        // never occurs.
        const std::int32_t denominator = round % 2 == 0 ? 100 : divisor(random);
        const std::int32_t factor = any(random);
        ASSERT_EQ(ExtendedProduct(numerator, denominator, factor),
                  LongDoubleProduct(numerator, denominator, factor))
            << numerator << " / " << denominator << " x " << factor;
    }
}
