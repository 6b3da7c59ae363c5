/*
 * Checks the conversion of characters to Dna5 for all 256 byte values, and the order and size of
 * the symbols.
 */
#include <kavel/basic/alphabet_dna5.h>

#include <map>

#include <gtest/gtest.h>

namespace {

using kavel::Dna5;

TEST(AlphabetDna5Test, ExactlyTenBytesMapBelowN) {
    std::map<unsigned char, unsigned> const nucleotides = {{'A', 0}, {'a', 0}, {'C', 1}, {'c', 1}, {'G', 2},
                                                           {'g', 2}, {'T', 3}, {'t', 3}, {'U', 3}, {'u', 3}};
    // Bytes not in the map are expected to give 4, so 'u' yields 3 like 'T', while 'R' yields 4.
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto const found = nucleotides.find(static_cast<unsigned char>(byte));
        unsigned const expected = found == nucleotides.end() ? 4 : found->second;
        EXPECT_EQ(kavel::TranslateTableAsciiToDna5_<void>::VALUE[byte], expected) << "byte " << byte;
        // Where char is signed, bytes from 128 up arrive as negative values and must still reach
        // the right table entry.
        EXPECT_EQ(ordValue(kavel::translateToDna5(static_cast<char>(byte))), expected) << "byte " << byte;
    }
}

TEST(AlphabetDna5Test, SymbolsCompareByOrdinal) {
    Dna5 const a = kavel::translateToDna5('A');
    // A byte above 127, which becomes N with ordinal 4.
    Dna5 const n = kavel::translateToDna5('\xC3');
    EXPECT_TRUE(a < n && a <= n && n > a && n >= a && a != n);
    EXPECT_TRUE(Dna5(4) == n && a <= a && a >= a);
    EXPECT_FALSE(n < a || a > n || a == n);
    static_assert(sizeof(Dna5) == 1, "a Dna5 symbol is one byte");
    static_assert(kavel::ValueSize<Dna5>::VALUE == 5 && kavel::ValueSize<char>::VALUE == 256);
}

} // namespace
