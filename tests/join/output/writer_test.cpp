/*
 * Feeds pairs of entry numbers to a Writer over a tiny named database, closes it and checks the
 * text read back. Pairs go in directly through a ThreadWriter_, one per thread, or through
 * PendingPairs, which is started on the writer first and flushed before the close. A pair gives
 * two records, one in each order, and closing adds a record of each entry with itself, so the
 * count to expect is twice the pairs plus the entries.
 */
#include "output/pending_pairs.h"
#include "output/writer.h"

#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

// Members are built in this order: the writer takes db, and the folder goes last on destruction.
// The entries are appended after the writer was given db, and their names still reach the file.
struct WriterFixture {
    TempDir dir;
    Db<GeoText> db;
    Writer<Db<GeoText>, Db<GeoText>, kavel::Tag<Join_>> writer{db};

    // A constructor cannot use ASSERT_TRUE, so a failed open is recorded and the test runs on.
    explicit WriterFixture(std::initializer_list<char const *> names) {
        for (char const *name : names) {
            appendValue(db.ids, kavel::String<char>(name));
            appendValue(db.text, kavel::String<char>("x"));
        }
        kavel::String<char> path(dir.path("out.txt").c_str());
        EXPECT_TRUE(open(writer, path));
    }
    // Complete only after close, which writes the self pairs.
    std::string contents() const { return readFile(dir.path("out.txt")); }
};

TEST(Writer, PairsThenSelfPairsInDatabaseOrder) {
    WriterFixture f({"n0", "n:1", "n2"});
    ThreadWriter_<decltype(f.writer)> out{f.writer, {}};
    _write(out, 0, 2);
    EXPECT_TRUE(close(f.writer));
    // A name holding ':' is written as it is.
    EXPECT_EQ(f.contents(), "n0:n2\nn2:n0\nn0:n0\nn:1:n:1\nn2:n2\n");
    // One pair gives 2 records and three entries give 3, entry 1 included although no pair names
    // it.
    EXPECT_EQ(f.writer.results, 5u);
}

TEST(Writer, EmptyDatabaseGivesEmptyFile) {
    WriterFixture f({});
    EXPECT_TRUE(close(f.writer));
    EXPECT_EQ(f.contents(), "");
    EXPECT_EQ(f.writer.results, 0u);
}

// Records from many threads, past a 4 MiB page: each whole, each pair's two records present.
TEST(Writer, ConcurrentRecordsStayWhole) {
    WriterFixture f({"alpha", "beta", "gamma-gamma-gamma", "d"});
    // Names average 6.75 characters, so a record takes about 15.5 bytes with colon and newline,
    // and 400,000 of them about 6.2 MB.
    int const pairs = 200000;
#pragma omp parallel num_threads(4)
    {
        ThreadWriter_<decltype(f.writer)> out{f.writer, {}};
#pragma omp for schedule(dynamic, 64)
        for (int p = 0; p < pairs; ++p)
            _write(out, static_cast<std::uint32_t>(p % 4), static_cast<std::uint32_t>((p / 4) % 4));
    }
    EXPECT_TRUE(close(f.writer));
    std::string const contents = f.contents();
    std::multiset<std::string> lines;
    for (std::size_t start = 0, end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(contents.substr(start, end - start));
    // Pairs of equal numbers, such as p = 0, count twice like the others. A last record without
    // its newline would be missing here.
    EXPECT_EQ(lines.size(), 2u * pairs + 4);
    EXPECT_EQ(f.writer.results, 2u * pairs + 4);
    std::set<std::string> const names{"alpha", "beta", "gamma-gamma-gamma", "d"};
    for (std::string const &line : lines) {
        std::size_t const colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        EXPECT_TRUE(names.count(line.substr(0, colon)) && names.count(line.substr(colon + 1))) << line;
    }
}

// Batches from many threads, each thread's kept while another writes: every pair arrives once, in both
// orders.
TEST(Writer, PendingPairsFromManyThreadsAllArrive) {
    WriterFixture f({"alpha", "beta", "gamma-gamma-gamma", "d"});
    PendingPairs<decltype(f.writer)> pending;
    int const threads = 4;
    pending.start(f.writer, threads);
    int const pairs = 300000;
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(dynamic, 64)
        for (int p = 0; p < pairs; ++p)
            pending.add(static_cast<std::uint32_t>(p % 4), static_cast<std::uint32_t>((p / 4) % 3));
        // The loop's implicit barrier lets no thread flush before all pairs are added; each thread
        // then flushes for itself.
        pending.flush();
    }
    EXPECT_TRUE(close(f.writer));
    std::string const contents = f.contents();
    std::map<std::string, int> lines;
    for (std::size_t start = 0, end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1)
        ++lines[contents.substr(start, end - start)];
    // Each of the 12 combinations comes up 25,000 times: alpha:beta is expected 50,000 times,
    // alpha:alpha 50,001 and d:d once.
    std::map<std::string, int> expected;
    char const *names[] = {"alpha", "beta", "gamma-gamma-gamma", "d"};
    for (int p = 0; p < pairs; ++p) {
        std::string const a = names[p % 4], b = names[(p / 4) % 3];
        ++expected[a + ":" + b];
        ++expected[b + ":" + a];
    }
    for (char const *name : names)
        ++expected[std::string(name) + ":" + name];
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(f.writer.results, 2u * pairs + 4);
}

// A full batch that finds the lock taken is kept, and the final flush writes it even with no pairs left.
TEST(Writer, PendingPairsKeptWhileAnotherWritesArriveAtFlush) {
    WriterFixture f({"a", "b"});
    PendingPairs<decltype(f.writer)> pending;
    pending.start(f.writer, 1);
    int const pairs = 512; // one whole batch
    {
        // Held by the very thread that adds, so an add that waited for the lock would never
        // return. The scope ends before the flush, which needs it.
        std::lock_guard<std::mutex> const writing(f.writer.lock);
        for (int p = 0; p < pairs; ++p)
            pending.add(0, 1);
    }
    pending.flush();
    EXPECT_TRUE(close(f.writer));
    std::string expected;
    for (int p = 0; p < pairs; ++p)
        expected += "a:b\nb:a\n";
    EXPECT_EQ(f.contents(), expected + "a:a\nb:b\n");
}

TEST(Writer, UnopenableFileFails) {
    TempDir dir;
    Db<DnaText> db;
    Writer<Db<DnaText>, Db<DnaText>, kavel::Tag<Join_>> writer(db);
    // The path is the folder itself, which cannot be opened as a file to write.
    kavel::String<char> path(dir.dir().c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open(writer, path));
    // Only the start of the message is compared, up to the quote that opens the reason.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Open failed on file " + dir.dir() + ": \"", 0),
              0u);
}

} // namespace
