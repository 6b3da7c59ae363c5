/*
 * Checks that lines and comma-ended names come out of a single-pass RecordReader the same wherever
 * block boundaries fall. Hand-written tables give the expected text and return codes, and they
 * also check naiveLines, which then serves as the oracle for random inputs. The remaining tests
 * cover a file of exactly one default block, name-then-rest parsing, and a stream whose read
 * throws. Expected codes are 0 for an ended line, 1024 when input runs out first, and 1 when the
 * read after a line end fails.
 */
#include <kavel/stream/record_reader.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "system/temp_dir.h"

namespace {

using kavel::RecordReader;
using kavel::SinglePass;
using Lines = std::vector<std::pair<std::string, int>>;

// What the loader's loop sees: readLine while the reader is not at its end.
template <typename TStream>
Lines readAll(TStream &stream, uint32_t blockSize) {
    RecordReader<TStream, SinglePass<>> reader(stream, blockSize);
    Lines lines;
    while (!kavel::atEnd(reader)) {
        // A fresh string for each line, because readLine does not clear its target when called at
        // the end.
        kavel::String<char> line;
        int const code = kavel::readLine(line, reader);
        lines.emplace_back(std::string(line.begin(), line.end()), code);
    }
    return lines;
}

// Plain line splitting of the whole input: LF, CR or CR LF ends a line; an unended last line gives 1024.
Lines naiveLines(std::string const &input) {
    Lines lines;
    size_t i = 0;
    while (i < input.size()) {
        std::string line;
        while (i < input.size() && input[i] != '\n' && input[i] != '\r')
            line += input[i++];
        // Reached only without a final line end; input that ends in one leaves through the outer
        // condition, so no empty last line is added.
        if (i == input.size()) {
            lines.emplace_back(line, 1024);
            break;
        }
        // Skips the CR of a CR LF pair so the step below takes the LF. In "ab\r\r\n" the first CR
        // is followed by a CR and ends "ab" alone; the second pairs with the LF and gives one
        // empty line.
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')
            ++i;
        ++i;
        lines.emplace_back(line, 0);
    }
    return lines;
}

// Block size 4 puts the line ends at, before and after block boundaries.
TEST(RecordReader, LineEndsAcrossBlocks) {
    // With blocks of 4, "abc\r\ndef\r\n" is read as "abc\r", "\ndef", "\r\n": the first CR closes
    // a block and its LF opens the next, yet no empty line may appear between them.
    struct Case {
        char const *label;
        std::string input;
        Lines lines;
    } const cases[] = {
        {"empty file", "", {}},
        {"LF", "ab\ncd\n", {{"ab", 0}, {"cd", 0}}},
        {"CR", "ab\rcd\r", {{"ab", 0}, {"cd", 0}}},
        {"CR LF", "ab\r\ncd\r\n", {{"ab", 0}, {"cd", 0}}},
        {"CR LF split across blocks", "abc\r\ndef\r\n", {{"abc", 0}, {"def", 0}}},
        {"line longer than a block", "abcdefghij\nk\n", {{"abcdefghij", 0}, {"k", 0}}},
        {"no final line end", "ab\ncdefg", {{"ab", 0}, {"cdefg", 1024}}},
        {"CR as last byte, at a block end", "abc\r", {{"abc", 0}}},
        {"CR as last byte, inside a block", "ab\r", {{"ab", 0}}},
        {"CR then another byte", "ab\rcd", {{"ab", 0}, {"cd", 1024}}},
        {"two line ends in a row", "\n\nx\n", {{"", 0}, {"", 0}, {"x", 0}}},
        {"CR then CR LF", "ab\r\r\n", {{"ab", 0}, {"", 0}}},
        {"block-sized file ending in LF", "abc\n", {{"abc", 0}}},
        {"LF CR is two line ends", "a\n\rb", {{"a", 0}, {"", 0}, {"b", 1024}}},
    };
    TempDir dir;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.label);
        std::string const path = dir.path("in");
        writeFile(path, c.input);
        // Binary mode keeps CR LF from being translated on platforms that do so.
        std::fstream file(path, std::ios::in | std::ios::binary);
        EXPECT_EQ(readAll(file, 4), c.lines);
        EXPECT_EQ(naiveLines(c.input), c.lines);
    }
}

TEST(RecordReader, RandomInputsMatchPlainSplitting) {
    uint32_t const seed = 20240601;
    std::mt19937 random(seed);
    // Half the alphabet is line ends, so empty lines and CR LF pairs turn up often in inputs of 0
    // to 39 bytes.
    char const alphabet[] = {'a', 'b', '\n', '\r'};
    for (int round = 0; round < 300; ++round) {
        std::string input(random() % 40, '\0');
        for (char &c : input)
            c = alphabet[random() % 4];
        // Size 1 splits each CR LF pair across blocks.
        for (uint32_t blockSize = 1; blockSize <= 9; ++blockSize) {
            std::istringstream stream(input);
            ASSERT_EQ(readAll(stream, blockSize), naiveLines(input))
                << "seed " << seed << ", round " << round << ", block size " << blockSize;
        }
    }
}

TEST(RecordReader, FullDefaultBlockEndingInLf) {
    TempDir dir;
    // 8191 + 1 bytes fill the default block exactly, so the LF is its last byte and nothing is
    // left for a second block.
    std::string const input = std::string(8191, 'x') + "\n";
    writeFile(dir.path("in"), input);
    std::fstream file(dir.path("in"), std::ios::in | std::ios::binary);
    RecordReader<std::fstream, SinglePass<>> reader(file);
    EXPECT_EQ(reader.blockSize, 8192u);
    kavel::String<char> line;
    EXPECT_EQ(kavel::readLine(line, reader), 0);
    EXPECT_EQ(kavel::length(line), 8191u);
    // The end must show right after the last line, or a loop like readAll's would add an empty
    // one.
    EXPECT_TRUE(kavel::atEnd(reader));
    EXPECT_EQ(kavel::readLine(line, reader), 1024);
    EXPECT_EQ(kavel::length(line), 8191u);
}

// The loader reads a name up to the comma, across blocks, then the rest of the line; a name that runs to
// the end of the input keeps what was read.
TEST(RecordReader, FieldsThenLines) {
    // Blocks of 4 cut this into "firs", "t,AC", "GT\r\n", "seco", "nd,G", "G\nth", "ird", so all
    // three names cross a boundary.
    std::istringstream stream("first,ACGT\r\nsecond,GG\nthird");
    RecordReader<std::istringstream, SinglePass<>> reader(stream, 4);
    std::vector<std::string> fields;
    while (!kavel::atEnd(reader)) {
        kavel::String<char> name;
        if (!kavel::readUntil(name, reader, [](char c) { return c == ','; })) {
            fields.push_back(std::string(name.begin(), name.end()) + "|no comma");
            break;
        }
        EXPECT_EQ(kavel::value(reader), ',');
        // readUntil stops on the comma itself; without this step the rest would begin with it.
        kavel::goNext(reader);
        kavel::String<char> rest;
        kavel::readLine(rest, reader);
        fields.push_back(std::string(name.begin(), name.end()) + "|" + std::string(rest.begin(), rest.end()));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"first|ACGT", "second|GG", "third|no comma"}));
    EXPECT_EQ(reader.errorCode, 0);
}

// Hands out its text, then fails: the stream's read sets the bad bit without reaching the end. The texts
// below fill whole blocks of 3, so the failing read is the one after them.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        // The get area points into text_ itself, so text_ must not change afterwards; underflow
        // runs once these bytes are used up.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // The istream catches this and sets its bad bit, rethrowing only if its exception mask asks
    // for that.
    int_type underflow() override { throw std::runtime_error("device gone"); }

private:
    std::string text_;
};

// A failure inside a line gives 1024, like plain end of input, so only errorCode tells them apart.
// For "ab\ncd\n", passing the second LF needs the failing third block, hence "cd" with code 1.
TEST(RecordReader, ReadFailures) {
    struct Case {
        char const *label;
        std::string text;
        Lines lines;
    } const cases[] = {
        {"in the middle of a line", "abcdef", {{"abcdef", 1024}}},
        {"right after a line end", "ab\ncd\n", {{"ab", 0}, {"cd", 1}}},
        {"right after a CR", "ab\rcd\r", {{"ab", 0}, {"cd", 1}}},
        {"before the first byte", "", {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.label);
        FailingBuffer buffer(c.text);
        std::istream stream(&buffer);
        RecordReader<std::istream, SinglePass<>> reader(stream, 3);
        Lines lines;
        while (!kavel::atEnd(reader)) {
            kavel::String<char> line;
            int const code = kavel::readLine(line, reader);
            lines.emplace_back(std::string(line.begin(), line.end()), code);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reader.errorCode, 1);
        kavel::String<char> line;
        EXPECT_EQ(kavel::readLine(line, reader), 1024);
    }
}

} // namespace
