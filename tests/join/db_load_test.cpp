/*
 * Writes small databases to temporary files, loads them and compares the names, stored symbols and
 * length statistics with expected values. Both alphabets go through the same path: loadText writes
 * the file and picks the text type, and loadFrom copies the result into a plain Loaded that the
 * tests can compare. Failures are checked separately for their line number and cause, and the
 * symbol limit is tested by calling _appendEntry directly, without a file.
 */
#include "db_load.h"

#include "support/brute_force_join.h"
#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using support::Alphabet;

// Holds copies, so it stays usable after the database it was read from is gone. When ok is false,
// the tests look at nothing else in it.
struct Loaded {
    bool ok;
    std::vector<support::DbEntry> entries; // names and stored symbols (ordinals for dna)
    std::uint32_t minLength, avgLength, maxLength;
};

char storedSymbol(char byte) {
    return byte;
}
// Overload resolution on the text's symbol type picks between the two versions. Dna symbols become
// their ordinals as raw bytes, so ACGT is compared as the bytes 0, 1, 2, 3 and not as letters.
char storedSymbol(kavel::Dna5 symbol) {
    return static_cast<char>(kavel::ordValue(symbol));
}

template <typename TText>
Loaded loadFrom(std::string const &path) {
    Db<TText> db;
    kavel::String<char> name(path.c_str());
    // Braced initialisers are evaluated from left to right, so load has finished before the three
    // lengths are read. Keep ok as the first member, or the lengths would be read too early.
    Loaded loaded{load(db, name), {}, db.minLength, db.avgLength, db.maxLength};
    for (std::uint32_t i = 0; i < entryCount(db); ++i) {
        auto const id = db.ids[i];
        auto const text = db.text[i];
        std::string symbols;
        for (auto it = text.begin(); it != text.end(); ++it)
            symbols += storedSymbol(*it);
        loaded.entries.push_back({std::string(id.begin(), id.end()), symbols});
    }
    return loaded;
}

Loaded loadText(Alphabet alphabet, std::string const &contents) {
    TempDir dir;
    writeFile(dir.path("db.csv"), contents);
    return alphabet == Alphabet::Dna ? loadFrom<DnaText>(dir.path("db.csv"))
                                     : loadFrom<GeoText>(dir.path("db.csv"));
}

// The stored form of the dna symbol N: one byte with value 4.
std::string const N("\4", 1);

TEST(Load, Table) {
    struct Case {
        char const *what;
        Alphabet alphabet;
        std::string contents;
        bool ok;
        std::vector<support::DbEntry> entries; // stored symbols
        std::uint32_t minLength, avgLength, maxLength;
    };
    // A record splits at its first comma; later commas belong to the sequence, so "AC,GT" has five
    // symbols, and in dna the comma is stored as N. Expected dna strings that start with a zero
    // byte need an explicit length, or they would end at that byte. The average rounds down:
    // lengths 2, 1, 0 and 3 give 6 / 4 = 1. A CR ends a line even inside a name, which leaves "x"
    // as a line without a comma.
    Case const cases[] = {
        {"empty file", Alphabet::Dna, "", true, {}, 0, 0, 0},
        {"no final line end", Alphabet::Dna, "a,ACGT", false, {}, 0, 0, 0},
        {"final line end", Alphabet::Dna, "a,ACGT\n", true, {{"a", std::string("\0\1\2\3", 4)}}, 4, 4, 4},
        {"trailing empty line", Alphabet::Dna, "a,ACGT\n\n", false, {}, 0, 0, 0},
        {"CR, LF and CR LF",
         Alphabet::Geo,
         "a,xy\rb,z\nc,\r\nd,uvw\n",
         true,
         {{"a", "xy"}, {"b", "z"}, {"c", ""}, {"d", "uvw"}},
         0,
         1,
         3},
        {"two commas, dna",
         Alphabet::Dna,
         "a,AC,GT\n",
         true,
         {{"a", std::string("\0\1", 2) + N + "\2\3"}},
         5,
         5,
         5},
        {"two commas, geo", Alphabet::Geo, "a,AC,GT\n", true, {{"a", "AC,GT"}}, 5, 5, 5},
        {"acgu equals ACGT",
         Alphabet::Dna,
         "l,acgu\nu,ACGT\n",
         true,
         {{"l", std::string("\0\1\2\3", 4)}, {"u", std::string("\0\1\2\3", 4)}},
         4,
         4,
         4},
        {"other bytes are N", Alphabet::Dna, "n,Nx*\x80\n", true, {{"n", N + N + N + N}}, 4, 4, 4},
        {"geo bytes unchanged", Alphabet::Geo, "g,a\x80\xff\n", true, {{"g", "a\x80\xff"}}, 3, 3, 3},
        {"only a comma", Alphabet::Geo, ",\n", true, {{"", ""}}, 0, 0, 0},
        {"lengths 1 and 2", Alphabet::Geo, "a,x\nb,yz\n", true, {{"a", "x"}, {"b", "yz"}}, 1, 1, 2},
        {"line without a comma", Alphabet::Dna, "x\ny,ACGT\n", false, {}, 0, 0, 0},
        {"name with a CR", Alphabet::Geo, "x\ry,ab\n", false, {}, 0, 0, 0},
        {"end inside a name", Alphabet::Geo, "a,b\nname", false, {}, 0, 0, 0},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        Loaded const loaded = loadText(c.alphabet, c.contents);
        ASSERT_EQ(loaded.ok, c.ok);
        // The entries and lengths in the failing rows are only fillers and are not compared.
        if (!c.ok)
            continue;
        // Must be an ASSERT, since the loop below indexes both vectors by the expected size.
        ASSERT_EQ(loaded.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(loaded.entries[i].name, c.entries[i].name);
            EXPECT_EQ(loaded.entries[i].sequence, c.entries[i].sequence);
        }
        EXPECT_EQ(loaded.minLength, c.minLength);
        EXPECT_EQ(loaded.avgLength, c.avgLength);
        EXPECT_EQ(loaded.maxLength, c.maxLength);
    }
}

LoadFailure failureOf(std::string const &path) {
    Db<GeoText> db;
    kavel::String<char> name(path.c_str());
    LoadFailure failure;
    // An EXPECT, because the fatal ASSERT macros can only be used in functions that return void.
    EXPECT_FALSE(load(db, name, failure));
    return failure;
}

// Each failure names the line it stands on, where one applies, and what is wrong.
TEST(Load, FailuresSayWhereAndWhy) {
    TempDir dir;
    struct Case {
        char const *what;
        std::string contents; // written to db.csv; none: the path below is read as it is
        std::string path;
        std::uint64_t line;
        std::string cause;
    };
    // Lines count from 1, and 0 means that the failure belongs to no line, as when the file cannot
    // be opened or read. CR LF counts as one line end: in "a,x\r\nb,y\nx\n" the bad line is number
    // 3.
    Case const cases[] = {
        {"missing file", "", dir.path("missing.csv"), 0, "cannot open: No such file or directory"},
        {"directory", "", dir.dir(), 0, "cannot read: Is a directory"},
        {"no final line end", "a,ACGT\nb,AC", dir.path("db.csv"), 2, "no line end after the last record"},
        {"trailing empty line", "a,ACGT\n\n", dir.path("db.csv"), 2, "a line without a comma"},
        {"line without a comma", "a,x\r\nb,y\nx\ny,ACGT\n", dir.path("db.csv"), 3, "a line without a comma"},
        {"end inside a name", "a,b\nname", dir.path("db.csv"), 2, "a line without a comma"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        // Runs for every case, but the first two load another path, so their empty contents play
        // no part.
        writeFile(dir.path("db.csv"), c.contents);
        LoadFailure const failure = failureOf(c.path);
        EXPECT_EQ(failure.line, c.line);
        EXPECT_EQ(failure.cause, c.cause);
    }
    std::ostringstream line;
    // A line number is printed between the path and the cause only when it is not 0.
    printLoadFailure(line, "db.csv", {3, "a line without a comma"});
    printLoadFailure(line, "none.csv", {0, "cannot open: No such file or directory"});
    EXPECT_EQ(line.str(), "db.csv:3: a line without a comma\nnone.csv: cannot open: No such file or directory\n");
}

// Many records across many read blocks, with every kind of line end.
TEST(Load, RandomDatabasesLoadWhole) {
    for (Alphabet alphabet : {Alphabet::Dna, Alphabet::Geo}) {
        // Seeded afresh with a fixed value for each alphabet, so a failure can be repeated.
        std::mt19937_64 rng(77);
        auto const entries = support::RandomDatabase(rng, alphabet).make({3000, 60, 8});
        // The same entries are written with each line end, so the loaded result must not depend on
        // which one is used.
        for (char const *lineEnd : {"\n", "\r", "\r\n"}) {
            Loaded const loaded = loadText(alphabet, support::databaseText(entries, lineEnd));
            ASSERT_TRUE(loaded.ok);
            ASSERT_EQ(loaded.entries.size(), entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(loaded.entries[i].name, entries[i].name);
                // The generated sequence is first converted to its stored form, because loaded
                // symbols are ordinals for dna.
                EXPECT_EQ(loaded.entries[i].sequence, support::storedSymbols(alphabet, entries[i].sequence));
            }
        }
    }
}

// The 32-bit limits hold at most 2^32 - 1 symbols; the entry that would pass them fails the load.
TEST(Load, DatabaseOf2To32SymbolsFails) {
    Db<GeoText> db;
    // Only the limit is faked, so the test needs no text of that size.
    appendValue(db.text.limits, 4294967293u); // as if 2^32 - 3 symbols were loaded
    kavel::String<char> const name("n");
    // Three more symbols would make 2^32, one past the largest 32-bit value.
    EXPECT_FALSE(_appendEntry(db, name, kavel::String<char>("abc")));
    EXPECT_TRUE(_appendEntry(db, name, kavel::String<char>("ab")));
    // Two more symbols land exactly on 2^32 - 1. Finding that limit at index 2, right after the
    // faked one, also shows that the refused entry left no limit behind.
    EXPECT_EQ(db.text.limits[2], 4294967295u);
}

} // namespace
