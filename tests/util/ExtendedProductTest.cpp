#include "util/ExtendedProduct.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The reference: the x87 long double of this machine, whose 64-bit significand the layouts
// were designed with.
std::int64_t LongDoubleProduct(std::int32_t Numerator, std::int32_t Denominator,
                               std::int32_t Factor) {
    const long double Quotient =
        static_cast<long double>(Numerator) / static_cast<long double>(Denominator);
    const long double Product = Quotient * static_cast<long double>(Factor);
    if (std::fabs(Product) >= 9.2e18L)
        return Product > 0 ? std::numeric_limits<std::int64_t>::max()
                           : -std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(Product);
}

} // namespace

TEST(ExtendedProduct, KnownRoundingsOfScaledSizes) {
    struct Case {
        std::int32_t Scale;
        std::int32_t Size;
        std::int64_t Expected;
    };
    for (const Case& Case :
         {Case{53, 100, 52}, Case{150, 9, 13}, Case{100, 151, 151}, Case{-53, 100, -52},
          Case{53, -100, -52}, Case{0, 7, 0}, Case{7, 0, 0}, Case{1000, 151, 1510}})
        EXPECT_EQ(ExtendedProduct(Case.Scale, 100, Case.Size), Case.Expected)
            << Case.Scale << "% of " << Case.Size;
}

TEST(ExtendedProduct, AgreesWithA64BitSignificandEverywhere) {
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "the reference needs a 64-bit long double significand";
    for (std::int32_t Scale = -300; Scale <= 1200; ++Scale)
        for (std::int32_t Size = -40; Size <= 260; ++Size)
            ASSERT_EQ(ExtendedProduct(Scale, 100, Size), LongDoubleProduct(Scale, 100, Size))
                << Scale << "% of " << Size;
    std::mt19937 Random(20261222);
    std::uniform_int_distribution<std::int32_t> Any(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> Divisor(1,
                                                        std::numeric_limits<std::int32_t>::max());
    for (int Round = 0; Round < 200000; ++Round) {
        const std::int32_t Numerator = Any(Random);
        const std::int32_t Denominator = Round % 2 == 0 ? 100 : Divisor(Random);
        const std::int32_t Factor = Any(Random);
        ASSERT_EQ(ExtendedProduct(Numerator, Denominator, Factor),
                  LongDoubleProduct(Numerator, Denominator, Factor))
            << Numerator << " / " << Denominator << " x " << Factor;
    }
}
