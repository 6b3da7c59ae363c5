#include "database/db_load.h"

#include "support/brute_force_join.h"
#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using support::Alphabet;

struct Loaded {
    bool ok;
    std::vector<support::DbEntry> entries; // names and stored symbols (ordinals for dna)
    std::uint32_t minLength, avgLength, maxLength;
    LoadFailure failure;
};

char storedSymbol(char byte) {
    return byte;
}
char storedSymbol(kavel::Dna5 symbol) {
    return static_cast<char>(kavel::ordValue(symbol));
}

template <typename TText>
Loaded loadFrom(std::string const &path, LoadSettings const &bounds = LoadSettings()) {
    Db<TText> db;
    kavel::String<char> name(path.c_str());
    LoadFailure failure;
    bool const ok = load(db, name, failure, bounds);
    Loaded loaded{ok, {}, db.minLength, db.avgLength, db.maxLength, failure};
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

Loaded loadFile(Alphabet alphabet, std::string const &path, LoadSettings const &bounds = LoadSettings()) {
    return alphabet == Alphabet::Dna ? loadFrom<DnaText>(path, bounds) : loadFrom<GeoText>(path, bounds);
}

Loaded loadText(Alphabet alphabet, std::string const &contents) {
    TempDir dir;
    writeFile(dir.path("db.csv"), contents);
    return loadFile(alphabet, dir.path("db.csv"));
}

// The loaded database holds these entries (stored symbols) and lengths.
void expectDatabase(Loaded const &loaded, std::vector<support::DbEntry> const &entries,
                    std::uint32_t minLength, std::uint32_t avgLength, std::uint32_t maxLength) {
    ASSERT_EQ(loaded.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(loaded.entries[i].name, entries[i].name);
        EXPECT_EQ(loaded.entries[i].sequence, entries[i].sequence);
    }
    EXPECT_EQ(loaded.minLength, minLength);
    EXPECT_EQ(loaded.avgLength, avgLength);
    EXPECT_EQ(loaded.maxLength, maxLength);
}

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
        if (!c.ok)
            continue;
        expectDatabase(loaded, c.entries, c.minLength, c.avgLength, c.maxLength);
    }
}

LoadFailure failureOf(std::string const &path) {
    Db<GeoText> db;
    kavel::String<char> name(path.c_str());
    LoadFailure failure;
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
        writeFile(dir.path("db.csv"), c.contents);
        LoadFailure const failure = failureOf(c.path);
        EXPECT_EQ(failure.line, c.line);
        EXPECT_EQ(failure.cause, c.cause);
    }
    std::ostringstream line;
    printLoadFailure(line, "db.csv", {3, "a line without a comma"});
    printLoadFailure(line, "none.csv", {0, "cannot open: No such file or directory"});
    EXPECT_EQ(line.str(),
              "db.csv:3: a line without a comma\nnone.csv: cannot open: No such file or directory\n");
}

// Many records across many read blocks, with every kind of line end.
TEST(Load, RandomDatabasesLoadWhole) {
    for (Alphabet alphabet : {Alphabet::Dna, Alphabet::Geo}) {
        std::mt19937_64 rng(77);
        auto const entries = support::RandomDatabase(rng, alphabet).make({3000, 60, 8});
        for (char const *lineEnd : {"\n", "\r", "\r\n"}) {
            Loaded const loaded = loadText(alphabet, support::databaseText(entries, lineEnd));
            ASSERT_TRUE(loaded.ok);
            ASSERT_EQ(loaded.entries.size(), entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(loaded.entries[i].name, entries[i].name);
                EXPECT_EQ(loaded.entries[i].sequence, support::storedSymbols(alphabet, entries[i].sequence));
            }
        }
    }
}

// A random database file with every kind of line end, empty names and sequences, and, now and then,
// faults anywhere: a line without a comma, an empty line, a CR or LF inside a name, no final line end.
std::string randomFile(std::mt19937_64 &rng, Alphabet alphabet) {
    support::RandomDatabase symbols(rng, alphabet);
    char const *const lineEnds[] = {"\n", "\r", "\r\n"};
    std::size_t const records = support::below(rng, 300);
    bool const faulty = support::below(rng, 2) == 0;
    auto fault = [&](std::size_t in) { return faulty && support::below(rng, in) == 0; };
    std::string text;
    for (std::size_t i = 0; i < records; ++i) {
        std::string name = support::below(rng, 8) == 0 ? "" : "e" + std::to_string(i);
        if (fault(records * 2))
            name.insert(support::below(rng, name.size() + 1), 1, support::below(rng, 2) ? '\r' : '\n');
        text += name + (fault(records * 2) ? "" : ",") + symbols.randomSequence(support::below(rng, 30)) +
                lineEnds[support::below(rng, 3)];
        if (fault(records * 2))
            text += lineEnds[support::below(rng, 3)];
    }
    if (fault(4) && !text.empty())
        text.pop_back();
    return text;
}

// The whole-file load, on any number of threads, builds the very database the stream load builds, and
// meets the very first fault the stream load meets; so does a symbol limit, lowered below what the file
// holds, which a stretch of the file passes alone or only with the stretches before it.
TEST(Load, WholeFileLoadsAsTheStream) {
    TempDir dir;
    std::string const path = dir.path("db.csv");
    int const before = omp_get_max_threads();
    for (Alphabet alphabet : {Alphabet::Dna, Alphabet::Geo}) {
        std::mt19937_64 rng(2024);
        for (int round = 0; round < 100; ++round) {
            std::string const text = randomFile(rng, alphabet);
            std::uint64_t const maxSymbols = support::below(rng, 3) == 0
                                                 ? support::below(rng, text.size() + 1)
                                                 : LoadSettings().maxSymbols;
            writeFile(path, text);
            // The comparison is of two paths: the whole file is read as such (a file without a byte is
            // left to the stream).
            kavel::String<char> bytes;
            kavel::String<char> fileName(path.c_str());
            ASSERT_EQ(_readWholeFile(bytes, fileName, 1), !text.empty());
            Loaded const stream = loadFile(alphabet, path, {~std::uint64_t(0), maxSymbols});
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(testing::Message()
                             << inputTypeName(alphabet) << " round " << round << ", " << threads
                             << " threads, at most " << maxSymbols << " symbols");
                omp_set_num_threads(threads);
                Loaded const whole = loadFile(alphabet, path, {1, maxSymbols});
                ASSERT_EQ(whole.ok, stream.ok);
                EXPECT_EQ(whole.failure.line, stream.failure.line);
                EXPECT_EQ(whole.failure.cause, stream.failure.cause);
                if (!stream.ok)
                    continue;
                expectDatabase(whole, stream.entries, stream.minLength, stream.avgLength, stream.maxLength);
            }
        }
    }
    omp_set_num_threads(before);
}

// A named pipe is read once, as a stream, whatever the settings: opening it only to look at it would
// wait for the writer and could leave it without a reader.
TEST(Load, PipeIsReadAsAStream) {
    TempDir dir;
    std::string const path = dir.path("db.pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] { writeFile(path, "a,ACGT\r\nb,\n"); });
    Loaded const loaded = loadFrom<GeoText>(path, {1, LoadSettings().maxSymbols});
    writer.join();
    ASSERT_TRUE(loaded.ok) << loaded.failure.cause;
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].name + loaded.entries[0].sequence + loaded.entries[1].name, "aACGTb");
    EXPECT_EQ(loaded.entries[1].sequence, "");
}

// Stretches cover the file in order and each but the last ends just after a line end, never between the
// CR and the LF of one.
TEST(Load, CutsFallJustAfterLineEnds) {
    std::mt19937_64 rng(5);
    std::size_t cuts = 0;
    for (int round = 0; round < 2000; ++round) {
        static char const bytes[] = {'a', ',', '\r', '\n'};
        std::string text;
        for (std::size_t n = support::below(rng, 60); n > 0; --n)
            text += bytes[support::below(rng, 4)];
        std::size_t const parts = 1 + support::below(rng, 12);
        SCOPED_TRACE(testing::Message() << '"' << text << "\" in " << parts);
        char const *const first = text.data();
        char const *const end = text.data() + text.size();
        std::vector<char const *> const bounds = _cutAfterLineEnds(first, end, parts);
        ASSERT_GE(bounds.size(), 2u);
        ASSERT_LE(bounds.size(), parts + 1);
        EXPECT_EQ(bounds.front(), first);
        EXPECT_EQ(bounds.back(), end);
        for (std::size_t k = 1; k + 1 < bounds.size(); ++k) {
            char const *const cut = bounds[k];
            ASSERT_LT(bounds[k - 1], cut);
            ASSERT_LT(cut, end);
            EXPECT_TRUE(cut[-1] == '\n' || (cut[-1] == '\r' && *cut != '\n'));
        }
        cuts += bounds.size() - 2;
    }
    EXPECT_GT(cuts, 2000u);
}

// The 32-bit limits hold at most 2^32 - 1 symbols; the entry that would pass them fails the load.
TEST(Load, DatabaseOf2To32SymbolsFails) {
    Db<GeoText> db;
    appendValue(db.text.limits, 4294967293u); // as if 2^32 - 3 symbols were loaded
    kavel::String<char> const name("n");
    EXPECT_FALSE(_appendEntry(db, name, kavel::String<char>("abc")));
    EXPECT_TRUE(_appendEntry(db, name, kavel::String<char>("ab")));
    EXPECT_EQ(db.text.limits[2], 4294967295u);
}

} // namespace
