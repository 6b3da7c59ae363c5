#include "verify/symbol_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::int32_t bitsOneByOne(std::uint64_t x) {
    std::int32_t bits = 0;
    for (; x != 0; x >>= 1)
        bits += static_cast<std::int32_t>(x & 1);
    return bits;
}

// Both ways of counting (the processor's instruction where it has one, and the sum in fields that stands
// in for it elsewhere) agree with counting bit by bit, on the extremes and on random words of every
// density.
TEST(SymbolBound, CountsSetBitsEitherWay) {
    std::mt19937_64 rng(20261217);
    std::vector<std::uint64_t> words = {0, ~std::uint64_t(0), std::uint64_t(1) << 63, 1,
                                        0x5555555555555555ull};
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t w = rng();
        for (auto thin = rng() % 4; thin > 0; --thin)
            w &= rng();
        words.push_back(rng() % 2 == 0 ? w : ~w);
    }
    for (std::uint64_t const w : words) {
        EXPECT_EQ(bitsOneByOne(w), SymbolBound::count(w)) << w;
        EXPECT_EQ(bitsOneByOne(w), SymbolBound::countInFields(w)) << w;
    }
}

} // namespace
