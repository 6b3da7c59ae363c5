/*
 * Checks the verifier's decision on a pair of entries, and the substitution count behind its
 * shortcut. The first test builds a fresh two-entry database per case, calls _verify on entries 0
 * and 1, and compares the returned decision, the verifier's counters, the writer's result count
 * and finally the bytes of the closed output file. The second calls _withinHamming directly on
 * random strings and needs no database.
 */
#include "verify/verifier.h"

#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A database of two entries, a verifier and a writer over it, as a run sets them up.
template <typename TText>
struct PairFixture {
    // Members are built in this order and destroyed in reverse: the writer, thread writer and
    // verifier are each constructed from a member above them, and the directory outlives the
    // writer whose file lies in it.
    TempDir dir;
    Db<TText> db;
    Writer<Db<TText>, Db<TText>, kavel::Tag<Join_>> writer{db};
    ThreadWriter_<decltype(writer)> out{writer, {}};
    Verifier<TText> verifier{db};

    PairFixture(std::string const &first, std::string const &second, unsigned k) {
        for (std::string const *entry : {&first, &second}) {
            appendValue(db.ids, kavel::String<char>(entry == &first ? "p" : "q"));
            appendValue(db.text, kavel::String<char>(entry->c_str()));
        }
        db.errors = k;
        kavel::setValue(verifier.query, db);
        kavel::String<char> path(dir.path("out.txt").c_str());
        EXPECT_TRUE(open(writer, path));
    }
};

TEST(Verifier, Decisions) {
    struct Case {
        char const *first;
        char const *second;
        unsigned k;
        bool dna;
        bool accepted;
        bool lengthFiltered;
    };
    // A pair is length filtered when its lengths differ by more than k: "" and "abcd" differ by 4
    // at k 3, while "" and "abc" differ by exactly 3 and are still verified.
    Case const cases[] = {
        {"ACGT", "ACGT", 0, true, true, false},
        {"ACGT", "ACGA", 0, true, false, false},
        {"ACGT", "ACG", 0, true, false, true},
        {"", "", 0, false, true, false},
        {"", "", 1, false, true, false},
        {"", "abc", 3, false, true, false},
        {"abc", "", 3, false, true, false},
        {"", "abcd", 3, false, false, true},
        {"ACGT", "TGCA", 3, true, false, false},
        {"ACGT", "TGCA", 4, true, true, false},
        {"ACGT", "AGT", 1, true, true, false},
        {"ACGT", "ACGTA", 1, true, true, false},
        {"NNNN", "NNNN", 0, true, true, false},
        {"ACGN", "ACGA", 1, true, true, false},
        {"NACGT", "XACGT", 0, true, true, false},
        {"acgu", "ACGT", 0, true, true, false},
        {"abc", "ABC", 2, false, false, false},
        {"\x80\xff", "\xff\x80", 1, false, false, false},
        {"\x80\xff", "\x80\xfe", 1, false, true, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.first << "\" / \"" << c.second << "\" k " << c.k);
        auto check = [&](auto &f) {
            EXPECT_EQ(_verify(f.verifier, 0, 1, f.out), c.accepted);
            EXPECT_EQ(f.verifier.lengthFiltered, c.lengthFiltered ? 1u : 0u);
            // Exactly one of the two counters rises per pair, so a filtered pair is not a
            // verification.
            EXPECT_EQ(f.verifier.verifications, c.lengthFiltered ? 0u : 1u);
            // An accepted pair counts twice, once per direction. This is read before closing; the
            // p:p and q:q lines are in the file even for a rejected pair, whose count is 0.
            EXPECT_EQ(f.writer.results, c.accepted ? 2u : 0u);
            EXPECT_TRUE(close(f.writer));
            EXPECT_EQ(readFile(f.dir.path("out.txt")),
                      std::string(c.accepted ? "p:q\nq:p\n" : "") + "p:p\nq:q\n");
        };
        if (c.dna) {
            PairFixture<DnaText> f(c.first, c.second, c.k);
            check(f);
        } else {
            PairFixture<GeoText> f(c.first, c.second, c.k);
            check(f);
        }
    }
}

// The substitution shortcut against a plain mismatch count, around the count, on equal-length strings
// whose bytes differ in any bit (high bits and zero bytes included) and whose lengths straddle whole
// eight-symbol steps.
TEST(Verifier, WithinHammingAgreesWithMismatchCount) {
    std::mt19937_64 rng(17);
    unsigned char const symbols[] = {0x00, 0x01, 0x10, 0x7f, 0x80, 0xfe, 0xff};
    for (int round = 0; round < 5000; ++round) {
        std::size_t const n = rng() % 41;
        std::string a(n, '\0');
        for (char &c : a)
            c = static_cast<char>(symbols[rng() % sizeof symbols]);
        std::string b = a;
        // Edits may hit one position twice or rewrite the same symbol, so the mismatches are
        // counted afresh below. Testing n > 0 avoids a remainder by zero.
        for (std::size_t edits = rng() % 6; edits > 0 && n > 0; --edits)
            b[rng() % n] = static_cast<char>(symbols[rng() % sizeof symbols]);
        unsigned mismatches = 0;
        for (std::size_t i = 0; i < n; ++i)
            mismatches += a[i] != b[i];
        for (unsigned k : {mismatches - 1, mismatches, mismatches + 1}) {
            // With no mismatches, mismatches - 1 wraps to the largest unsigned value and is
            // skipped here. At most five edits keep every other k at 6 or less.
            if (k > 8)
                continue;
            EXPECT_EQ(_withinHamming(reinterpret_cast<unsigned char const *>(a.data()),
                                     reinterpret_cast<unsigned char const *>(b.data()), n, k),
                      mismatches <= k)
                << "length " << n << " k " << k;
        }
    }
}

} // namespace
