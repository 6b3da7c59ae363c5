/*
 * Compares strings with zero-terminated text and checks the single relation flag and the length of
 * the common prefix that each comparison leaves in the Lexical object.
 */
#include <kavel/sequence/lexical.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Lex = kavel::Lexical<>;

TEST(Lexical, CompareWithZeroTerminatedText) {
    struct Case {
        std::string left;
        char const *right;
        unsigned char flags;
        unsigned long prefixLength;
    };
    // A proper prefix gets its own flag instead of LESS or GREATER. The rows with \xC3 need an
    // unsigned comparison: as signed char it is -61 and would sort before \x7F.
    for (Case const &c : {Case{"dna", "dna", Lex::EQUAL, 3}, Case{"dn", "dna", Lex::LEFT_IS_PREFIX, 2},
                          Case{"dnb", "dna", Lex::GREATER, 2}, Case{"dn", "dnb", Lex::LEFT_IS_PREFIX, 2},
                          Case{"dna", "dn", Lex::RIGHT_IS_PREFIX, 2}, Case{"", "", Lex::EQUAL, 0},
                          Case{"a", "b", Lex::LESS, 0}, Case{"\xC3", "\x7F", Lex::GREATER, 0},
                          Case{"x\x7F", "x\xC3", Lex::LESS, 1}}) {
        kavel::String<char> const left(c.left.c_str());
        Lex lexical;
        kavel::compare_(lexical, left, c.right);
        EXPECT_EQ(lexical.flags, c.flags) << c.left << " vs " << c.right;
        EXPECT_EQ(lexical.prefixLength, c.prefixLength) << c.left << " vs " << c.right;
        // Being a prefix does not count as equal.
        EXPECT_EQ(kavel::isEqual(lexical), c.flags == Lex::EQUAL);
    }
    static_assert(Lex::EQUAL == 1 && Lex::LESS == 2 && Lex::GREATER == 4 && Lex::LEFT_IS_PREFIX == 8 &&
                  Lex::RIGHT_IS_PREFIX == 16);
}

} // namespace
