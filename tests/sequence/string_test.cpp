/*
 * Checks kavel::String: how its capacity grows, how copies and assignments choose theirs, and what
 * happens to its elements when the block changes. Many tests build a string of a chosen capacity
 * with withCapacity(), run one operation and then compare text, capacity and sometimes the block
 * address. The alias tests take the source from the target itself, where growing could free what
 * is still to be read. Class-type elements are counted through CountedValue, plain and packed ones
 * are checked for what a resize leaves in them. The last tests call the gap and array-moving
 * primitives directly.
 */
#include <kavel/basic/packed_pair.h>
#include <kavel/sequence/string_base.h>

#include "sequence/counted_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using kavel::String;

namespace {

template <typename TSpec>
std::string text(String<char, TSpec> const &str) {
    return std::string(str.begin(), str.end());
}

// A sequence holding text with exactly the given capacity.
String<char> withCapacity(std::string const &content, std::size_t cap) {
    String<char> str;
    // The exact reserve comes first: the assign then finds room and keeps the block, where on a
    // fresh string it would pick a generous capacity such as 32. cap must be at least the length
    // of content.
    kavel::reserve(str, cap, kavel::Exact());
    kavel::assign(str, content);
    return str;
}

// Neighbouring letters differ, so a shifted or misplaced copy shows up in a comparison.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(StringGrowth, CapacityRuleOfBothTags) {
    struct Case {
        std::size_t n, generous, exact;
    };
    // Generous gives 32 below 32 elements and n + n / 2 from there on: 33 gives 33 + 16 = 49.
    // Exact gives n itself.
    for (Case c : {Case{0, 32, 0}, Case{1, 32, 1}, Case{31, 32, 31}, Case{32, 48, 32}, Case{33, 49, 33},
                   Case{100, 150, 100}}) {
        EXPECT_EQ(kavel::_computeCapacity(c.n, kavel::Generous()), c.generous) << c.n;
        EXPECT_EQ(kavel::_computeCapacity(c.n, kavel::Exact()), c.exact) << c.n;
    }
    // The third argument caps the result: min(150, 120) = 120.
    EXPECT_EQ(kavel::_computeCapacity(100, kavel::Generous(), 120), 120u);
}

TEST(StringGrowth, SingleAppendsFollowTheChain) {
    String<unsigned> str;
    EXPECT_EQ(str.begin(), nullptr);
    EXPECT_EQ(kavel::capacity(str), 0u);
    std::vector<std::size_t> chain;
    for (unsigned i = 0; i < 200; ++i) {
        kavel::appendValue(str, i);
        if (chain.empty() || chain.back() != kavel::capacity(str))
            chain.push_back(kavel::capacity(str));
    }
    // Each growth applies the generous rule to the length needed at that moment: the 33rd element
    // gives 33 + 16 = 49, the 50th 50 + 25 = 75, then 76 gives 114, 115 gives 172 and 173 gives
    // 259.
    EXPECT_EQ(chain, (std::vector<std::size_t>{32, 49, 75, 114, 172, 259}));
    for (unsigned i = 0; i < 200; ++i)
        ASSERT_EQ(str[i], i);
}

TEST(StringGrowth, ReserveFollowsTheTagAndNeverShrinks) {
    String<int> str;
    kavel::reserve(str, 100);
    EXPECT_EQ(kavel::capacity(str), 150u);
    // A request below the present capacity changes nothing, whatever its tag.
    kavel::reserve(str, 10);
    EXPECT_EQ(kavel::capacity(str), 150u);
    kavel::reserve(str, 200, kavel::Exact());
    EXPECT_EQ(kavel::capacity(str), 200u);
    EXPECT_EQ(kavel::length(str), 0u);
}

TEST(StringCopy, CapacityIsBoundedByTheSource) {
    struct Case {
        std::size_t length, sourceCapacity, copyCapacity;
    };
    // The copy takes min(generous capacity, source capacity): 40 in 1000 gives 60, 10 in 16 gives
    // 16, 33 in 33 gives 33. An empty source with a block of 16 still gets a block of 16; one
    // without a block gets none.
    for (Case c : {Case{40, 1000, 60}, Case{10, 16, 16}, Case{0, 0, 0}, Case{0, 16, 16}, Case{33, 33, 33}}) {
        String<char> const source = withCapacity(letters(c.length), c.sourceCapacity);
        String<char> const copy(source);
        EXPECT_EQ(kavel::capacity(copy), c.copyCapacity) << c.length << "/" << c.sourceCapacity;
        EXPECT_EQ(text(copy), letters(c.length));
        EXPECT_EQ(copy.begin() == nullptr, c.copyCapacity == 0);
        EXPECT_TRUE(copy.begin() == nullptr || copy.begin() != source.begin());
    }
}

TEST(StringConstruct, FromTexts) {
    String<char> const literal = "abc";
    EXPECT_EQ(text(literal), "abc");
    EXPECT_EQ(kavel::capacity(literal), 32u);
    EXPECT_EQ(String<char>("").begin(), nullptr);

    struct Case {
        char const *text;
        std::size_t limit, length, capacity;
    };
    std::string const forty = letters(40);
    // The limit bounds both the length and the capacity: "hello" with 3 keeps "hel" in min(32, 3)
    // = 3, and "hi" with 100 gets the usual 32. Empty text allocates nothing, even with a limit of
    // 5.
    for (Case c : {Case{"hello", 3, 3, 3}, Case{"hi", 100, 2, 32}, Case{"", 5, 0, 0},
                   Case{forty.c_str(), 1000, 40, 60}}) {
        String<char> const str(c.text, c.limit);
        EXPECT_EQ(kavel::length(str), c.length) << c.text;
        EXPECT_EQ(kavel::capacity(str), c.capacity) << c.text;
        EXPECT_EQ(text(str), std::string(c.text).substr(0, c.length));
    }
}

TEST(StringAssign, SingleValueWithLimit) {
    struct Case {
        std::size_t limit, length, capacity;
    };
    // Limit 0 stores nothing and allocates nothing. Limit 5 gives min(32, 5) = 5, and limit 100
    // leaves the generous 32.
    for (Case c : {Case{0, 0, 0}, Case{5, 1, 5}, Case{100, 1, 32}}) {
        String<char> str;
        kavel::assign(str, 'x', c.limit);
        EXPECT_EQ(kavel::length(str), c.length) << c.limit;
        EXPECT_EQ(kavel::capacity(str), c.capacity) << c.limit;
    }
    // An existing block that is large enough stays, so the capacity remains 6 although the limit
    // is 3.
    String<char> str = withCapacity("abcdef", 6);
    kavel::assign(str, 'y', 3);
    EXPECT_EQ(text(str), "y");
    EXPECT_EQ(kavel::capacity(str), 6u);

    String<int> numbers;
    kavel::assign(numbers, 7);
    ASSERT_EQ(kavel::length(numbers), 1u);
    EXPECT_EQ(numbers[0], 7);
    EXPECT_EQ(kavel::capacity(numbers), 32u);
}

TEST(StringAssign, GrowsGenerouslyAndKeepsBlocksOnShrinking) {
    String<char> str = withCapacity("ab", 4);
    kavel::assign(str, letters(40));
    EXPECT_EQ(text(str), letters(40));
    EXPECT_EQ(kavel::capacity(str), 60u);
    char const *block = str.begin();
    // Assigning nothing sets the length to 0 and keeps the block for later use.
    kavel::assign(str, std::string());
    EXPECT_EQ(kavel::length(str), 0u);
    EXPECT_EQ(str.begin(), block);
    EXPECT_EQ(kavel::capacity(str), 60u);

    // Between the two specs, and from infixes of another sequence.
    String<char, kavel::Alloc<kavel::Tag<struct OtherSpec_>>> other = "wxyz";
    kavel::assign(str, kavel::infix(other, 1, 3));
    EXPECT_EQ(text(str), "xy");
    kavel::assign(other, str);
    EXPECT_EQ(text(other), "xy");
}

// Sources that share the target's storage go through a temporary, with the result of an independent
// source; under the address sanitizer these also catch reads from a freed block.
TEST(StringAlias, AssignAndAppendFromTheTargetItself) {
    String<char> str = withCapacity("abcdefgh", 8);
    // The capacity stays 8, so the content ends up in the old block: a fresh generous one would
    // have 32.
    kavel::assign(str, str);
    EXPECT_EQ(text(str), "abcdefgh");
    EXPECT_EQ(kavel::capacity(str), 8u);

    kavel::assign(str, kavel::infix(str, 2, 5));
    EXPECT_EQ(text(str), "cde");
    EXPECT_EQ(kavel::capacity(str), 8u);

    str = withCapacity("abcdefgh", 8);
    // The infix is "bcdefg"; the limit of 2 cuts it to "bc".
    kavel::assign(str, kavel::infix(str, 1, 7), 2);
    EXPECT_EQ(text(str), "bc");

    str = withCapacity("abcd", 4); // full: the append must grow
    kavel::append(str, str);
    EXPECT_EQ(text(str), "abcdabcd");
    kavel::append(str, kavel::infix(static_cast<String<char> const &>(str), 1, 3));
    EXPECT_EQ(text(str), "abcdabcdbc");

    str = withCapacity("abc", 3);
    // The string is full, so toCString() grows it to make room for the zero. The pointer is taken
    // after that and refers to the current block, which makes the following assign an aliasing
    // one.
    char const *zeroTerminated = kavel::toCString(str);
    kavel::assign(str, zeroTerminated);
    EXPECT_EQ(text(str), "abc");
    kavel::append(str, kavel::toCString(str));
    EXPECT_EQ(text(str), "abcabc");
}

TEST(StringAlias, AppendValueOfAnOwnElementAtFullCapacity) {
    String<std::string> strs;
    // Strings of 40 characters keep their text on the heap, so reading an element after its
    // destruction would touch freed memory.
    for (int i = 0; i < 32; ++i)
        kavel::appendValue(strs, std::string(40, static_cast<char>('a' + i % 26)));
    // The test depends on a full block: with room left, the next append would not grow and its
    // argument would not be at risk.
    ASSERT_EQ(kavel::capacity(strs), 32u);
    kavel::appendValue(strs, strs[0]);
    EXPECT_EQ(kavel::capacity(strs), 49u);
    EXPECT_EQ(strs[32], std::string(40, 'a'));
}

// Random operations against std::string, most of them with sources inside the target.
TEST(StringAlias, RandomOperationsMatchStdString) {
    unsigned const seed = 20240611;
    std::mt19937 rng(seed);
    String<char> str;
    std::string oracle;
    for (int step = 0; step < 3000; ++step) {
        std::size_t const len = oracle.size();
        // a lies in 0..len and b in a..len, so empty and full ranges occur as well.
        std::size_t const a = len == 0 ? 0 : rng() % (len + 1);
        std::size_t const b = len == 0 ? 0 : a + rng() % (len - a + 1);
        switch (rng() % 7) {
        case 0:
            kavel::append(str, kavel::infix(str, a, b));
            oracle += oracle.substr(a, b - a);
            break;
        case 1:
            kavel::assign(str, kavel::infix(str, a, b));
            oracle = oracle.substr(a, b - a);
            break;
        case 2:
            if (len != 0) {
                // a may equal len; the remainder maps that case to element 0.
                kavel::appendValue(str, str[a % len]);
                oracle += oracle[a % len];
            }
            break;
        case 3:
            kavel::append(str, str);
            oracle += oracle;
            break;
        case 4:
            // a is at most len, so this shortens or keeps the string. Growing would not match the
            // oracle, as std::string fills with zeros and plain elements here are left
            // uninitialised.
            kavel::resize(str, a);
            oracle.resize(a);
            break;
        case 5: {
            std::string const more = letters(rng() % 40);
            kavel::append(str, more);
            oracle += more;
            break;
        }
        default:
            // Leaves the string without spare room, so that a following append has to reallocate
            // while its source may lie in the old block.
            kavel::shrinkToFit(str);
            break;
        }
        // Appending the string to itself doubles it, so without this cut the length would grow
        // exponentially.
        if (oracle.size() > 4000) {
            kavel::resize(str, 100);
            oracle.resize(100);
        }
        ASSERT_EQ(text(str), oracle) << "seed " << seed << ", step " << step;
        ASSERT_LE(kavel::length(str), kavel::capacity(str));
    }
}

TEST(StringElements, ClassTypesAreCopiedNotMovedBytewise) {
    {
        String<CountedValue> values;
        for (int i = 0; i < 60; ++i) // through capacities 32, 49 and 75
            kavel::appendValue(values, CountedValue(i));
        // Neither the temporaries nor the elements in the blocks given up while growing may still
        // be counted.
        EXPECT_EQ(CountedValue::live, 60);
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(values[i].value, i);

        kavel::resize(values, 10);
        EXPECT_EQ(CountedValue::live, 10);
        kavel::resize(values, 80); // grows and default-constructs
        EXPECT_EQ(CountedValue::live, 80);
        EXPECT_EQ(values[9].value, 9);
        EXPECT_EQ(values[79].value, -1);

        // 80 more objects make 160. The assign from its own infix then leaves 3 of them in copy,
        // 80 + 3 = 83, and appending values to itself gives 160 + 3 = 163.
        String<CountedValue> copy(values);
        EXPECT_EQ(CountedValue::live, 160);
        kavel::assign(copy, kavel::infix(copy, 5, 8));
        EXPECT_EQ(CountedValue::live, 83);
        EXPECT_EQ(copy[0].value, 5);
        kavel::append(values, values);
        EXPECT_EQ(CountedValue::live, 163);
        kavel::shrinkToFit(values);
        EXPECT_EQ(kavel::capacity(values), 160u);
        // Destroys the 160 elements at once, not at the end of the scope; the 3 in copy remain.
        kavel::clear(values);
        EXPECT_EQ(CountedValue::live, 3);
    }
    EXPECT_EQ(CountedValue::live, 0);

    String<std::string> strs;
    std::vector<std::string> oracle;
    for (int i = 0; i < 60; ++i) { // short strings live inside the object, long ones on the heap
        oracle.push_back(std::string(i % 2 == 0 ? 3 : 40, static_cast<char>('a' + i % 26)));
        kavel::appendValue(strs, oracle.back());
    }
    EXPECT_EQ(kavel::capacity(strs), 75u);
    EXPECT_EQ(std::vector<std::string>(strs.begin(), strs.end()), oracle);
    kavel::appendValue(strs, "literal");
    EXPECT_EQ(strs[60], "literal");
}

TEST(StringResize, ShorteningKeepsTheBlockAndPlainBytes) {
    String<char> str = withCapacity("abcdef", 40);
    EXPECT_EQ(kavel::resize(str, 2), 2u);
    EXPECT_EQ(text(str), "ab");
    EXPECT_EQ(kavel::capacity(str), 40u);
    // The block still holds the four bytes that were cut off, and they become visible again.
    kavel::resize(str, 6);
    EXPECT_EQ(text(str), "abcdef"); // plain elements are not initialised

    String<unsigned long> exact;
    kavel::resize(exact, 5, kavel::Exact());
    EXPECT_EQ(kavel::capacity(exact), 5u);
    // Exact grows to precisely 6, while the default tag in the next resize applies the generous
    // rule and goes to 32.
    kavel::resize(exact, 6, kavel::Exact());
    EXPECT_EQ(kavel::capacity(exact), 6u);
    kavel::resize(exact, 7);
    EXPECT_EQ(kavel::capacity(exact), 32u);
}

// Suffix-array entries of both index widths come out zero; plain bytes keep what the block held.
template <typename TEntry>
class StringResizePacked : public ::testing::Test {};
using PackedEntries = ::testing::Types<kavel::Pair<unsigned, unsigned char, kavel::Pack>,
                                       kavel::Pair<unsigned, unsigned char, kavel::BitPacked<24, 8>>>;
// Runs the test below once for each of the two packed layouts.
TYPED_TEST_SUITE(StringResizePacked, PackedEntries);

TYPED_TEST(StringResizePacked, NewEntriesAreZero) {
    String<TypeParam> sa;
    kavel::resize(sa, 5, kavel::Exact());
    EXPECT_EQ(kavel::capacity(sa), 5u);
    // Nonzero values in all five entries, so that anything left over after the next two resizes
    // would be seen.
    for (std::size_t i = 0; i < 5; ++i)
        sa[i] = TypeParam(5, 7);
    // Shortening and growing within the same block: entries 0 and 1 keep their values, entries 2
    // to 4 must come out zero instead of showing the old 5 and 7.
    kavel::resize(sa, 2);
    kavel::resize(sa, 5);
    EXPECT_EQ(kavel::capacity(sa), 5u);
    EXPECT_EQ(kavel::getFirst(sa[1]), 5u);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(kavel::getFirst(sa[i]), 0u) << i;
        EXPECT_EQ(kavel::getSecond(sa[i]), 0u) << i;
    }
}

TEST(StringConvert, CharsIntoDna5AreTranslated) {
    String<kavel::Dna5, kavel::Alloc<kavel::Tag<struct EntrySpec_>>> dna;
    // Lower case is accepted and U becomes 3 like t, while n, x and the byte \xC3 all become 4.
    // That last byte is negative where char is signed, and must still be translated.
    kavel::append(dna, String<char>("acgtnUx\xC3"));
    std::vector<unsigned> ordinals;
    for (kavel::Dna5 symbol : dna)
        ordinals.push_back(kavel::ordValue(symbol));
    EXPECT_EQ(ordinals, (std::vector<unsigned>{0, 1, 2, 3, 4, 3, 4, 4}));

    String<kavel::Dna5> const copy = "GA";
    kavel::assign(dna, copy);
    EXPECT_EQ(kavel::ordValue(dna[0]), 2u);
    EXPECT_EQ(kavel::length(dna), 2u);
}

TEST(StringConvert, SignAndZeroExtension) {
    String<unsigned long> values;
    // A single number is appended as one element. The int -1 is sign-extended to the largest
    // 64-bit value, whereas the unsigned 0xFFFFFFFF below is zero-extended and stays 4294967295.
    kavel::append(values, -1);
    kavel::appendValue(values, 0xFFFFFFFFu);
    String<int> ints;
    kavel::appendValue(ints, -2);
    kavel::appendValue(ints, 3);
    // Converts element by element from int, so -2 arrives as UINT64_MAX - 1.
    kavel::append(values, ints);
    ASSERT_EQ(kavel::length(values), 4u);
    EXPECT_EQ(values[0], UINT64_MAX);
    EXPECT_EQ(values[1], 4294967295ul);
    EXPECT_EQ(values[2], UINT64_MAX - 1);
    EXPECT_EQ(values[3], 3ul);
}

TEST(StringShrink, ReleasesOrReallocates) {
    // Empty but with a block of 20: shrinking releases the block, which leaves a null begin.
    String<char> str = withCapacity("", 20);
    kavel::shrinkToFit(str);
    EXPECT_EQ(str.begin(), nullptr);
    EXPECT_EQ(kavel::capacity(str), 0u);

    str = withCapacity("abcd", 4);
    char const *old = str.begin();
    // Length and capacity are equal already, yet the content moves to a new block. Pointers into
    // the string must not be used after shrinking, even when there is nothing to save.
    kavel::shrinkToFit(str);
    EXPECT_NE(str.begin(), old);
    EXPECT_EQ(kavel::capacity(str), 4u);
    EXPECT_EQ(text(str), "abcd");
}

TEST(StringCString, ZeroTerminatedView) {
    String<char> str;
    // The terminator needs storage, so a string without a block gets one of 32; the zero is not
    // counted in the length.
    char const *view = kavel::toCString(str);
    EXPECT_EQ(*view, '\0');
    EXPECT_EQ(kavel::capacity(str), 32u);
    EXPECT_EQ(kavel::length(str), 0u);

    str = withCapacity(letters(32), 32); // full: grows although the block has its spare byte
    view = kavel::toCString(str);
    EXPECT_EQ(kavel::capacity(str), 49u);
    EXPECT_EQ(std::string(view), letters(32));
}

// The call replaces the range from posBegin to posEnd with a gap of the given size and moves the
// tail behind it. The gap's content is left to the caller, hence the '#' fill.
TEST(StringClearSpace, GapsMoveTheTail) {
    struct Case {
        std::size_t size, posBegin, posEnd;
        char const *result;
        std::size_t capacity;
    };
    // On "abcdefgh" with capacity 10; the gap is filled with '#'.
    for (Case c :
         {Case{2, 3, 3, "abc##defgh", 10}, Case{1, 2, 6, "ab#gh", 10}, Case{1, 1, 2, "a#cdefgh", 10},
          Case{3, 8, 8, "abcdefgh###", 32}, Case{5, 4, 4, "abcd#####efgh", 32}, Case{0, 0, 8, "", 10}}) {
        String<char> str = withCapacity("abcdefgh", 10);
        // With size 1 at [2, 6) four symbols go and one place comes: 8 - 4 + 1 = 5, within the 10.
        // With size 3 at [8, 8) the length becomes 11, which exceeds 10 and gives the generous 32.
        std::size_t const gap = kavel::ClearSpaceExpandStringBase_<kavel::Generous>::_clearSpace_(
            str, c.size, c.posBegin, c.posEnd);
        EXPECT_EQ(gap, c.size);
        for (std::size_t i = 0; i < c.size; ++i)
            str[c.posBegin + i] = '#';
        EXPECT_EQ(text(str), c.result) << c.size << " at [" << c.posBegin << ", " << c.posEnd << ")";
        EXPECT_EQ(kavel::capacity(str), c.capacity) << c.result;
    }

    String<unsigned char> whole;
    using Gap = kavel::ClearSpaceExpandStringBase_<kavel::Generous>;
    // Without positions the whole content is replaced and the last argument is a limit: 50 is cut
    // to 40, and the capacity is min(75, 40) = 40. The later request for 5 keeps that block.
    EXPECT_EQ(Gap::_clearSpace_(whole, 50, 40), 40u);
    EXPECT_EQ(kavel::length(whole), 40u);
    EXPECT_EQ(kavel::capacity(whole), 40u);
    EXPECT_EQ(Gap::_clearSpace_(whole, 5, 100), 5u);
    EXPECT_EQ(kavel::capacity(whole), 40u);
}

TEST(StringClearSpace, ArrayMovesOverlappingRanges) {
    char right[] = "abcdef";
    // Moves the elements from position 1 up to the length 4. Source and target overlap, so the
    // copy must start at the back: from the front it would give "abbbbf".
    kavel::arrayClearSpace(right, 4, 1, 2); // "bcd" to position 2
    EXPECT_EQ(std::string(right), "abbcdf");
    char left[] = "abcdef";
    // Moving left needs the opposite order, from the front: "def" goes to position 1, and what
    // lies behind it keeps its old bytes.
    kavel::arrayClearSpace(left, 6, 3, 1);
    EXPECT_EQ(std::string(left), "adefef");
    char none[] = "abc";
    // Start and length are equal, so there is no tail to move.
    kavel::arrayClearSpace(none, 3, 3, 0);
    EXPECT_EQ(std::string(none), "abc");
}

} // namespace
