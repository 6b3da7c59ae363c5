/*
 * Checks the join command line on two levels: by starting the built program in a temporary folder
 * and comparing its exit status, streams and files, and by calling the parser inside the test
 * process and reading the Options it fills. Long texts are held against golden files, short
 * messages are compared word for word. The in-process half goes through parseWords, which swallows
 * what the parser prints, so those tests see just the return value and the options. Since the
 * expected texts are exact, a changed option, default or message has to be changed here too.
 */
#include "arg_parse/printing.h"
#include "join/tool_process.h"
#include "run/command_line.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using join_test::runTool;
using join_test::ToolRun;
using Strings = std::vector<std::string>;

// Keeps the golden files of these tests under join/run, so that callers name just the file.
void expectGolden(std::string const &name, std::string const &actual) {
    kavel_test::expectGolden(name, actual, "join/run");
}

// --- The built binary ----------------------------------------------------------------------------------

class JoinBinary : public testing::Test {
protected:
    TempDir dir;
    // Entries a and b differ in their last letter, while c is three or more edits away from both.
    // A join with 1 error therefore finds a with b, and each entry with itself.
    void SetUp() override { writeFile(dir.path("db.csv"), "a,ACGT\nb,ACGA\nc,TTTT\n"); }
    ToolRun run(Strings const &args) { return runTool(args, dir.dir()); }
};

// Help that was asked for goes to standard output; the short help for an empty command line goes
// to standard error. Both end with status 2, so scripts cannot take either for a finished join.
TEST_F(JoinBinary, HelpGoldenFiles) {
    ToolRun const help = run({"--help"});
    EXPECT_EQ(help.status, 2);
    EXPECT_EQ(help.err, "");
    expectGolden("help.txt", help.out);

    ToolRun const bare = run({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    expectGolden("short-help.txt", bare.err);

    // The txt export shares its golden file with --help, so the two texts must agree. An export
    // has its own status, 5.
    std::pair<std::string, std::string> const formats[] = {
        {"txt", "help.txt"}, {"man", "join.1"}, {"html", "join.html"}};
    for (auto const &[format, golden] : formats) {
        ToolRun const exported = run({"--export-help", format});
        EXPECT_EQ(exported.status, 5) << format;
        EXPECT_EQ(exported.err, "") << format;
        expectGolden(golden, exported.out);
    }
}

// The description goes to the named file, so both streams must stay empty. The relative name is
// resolved in the fixture's folder, where the file is read back.
TEST_F(JoinBinary, ToolDescriptionGoldenFile) {
    ToolRun const ctd = run({"--write-ctd", "join.ctd"});
    EXPECT_EQ(ctd.status, 4);
    EXPECT_EQ(ctd.out, "");
    EXPECT_EQ(ctd.err, "");
    expectGolden("join.ctd", readFile(dir.path("join.ctd")));
}

// Command lines that end before a join starts. --version is among them with its own status 3 and
// its text on standard output; the others end with 1 and a message on standard error.
TEST_F(JoinBinary, RefusedCommandLines) {
    std::string const tryLine = "Try 'join --help' for more information.\n";
    struct Case {
        Strings args;
        int status;
        std::string out;
        std::string err;
    };
    // Some cases fix which rule wins: --version before --help prints the version, yet a bad thread
    // count is refused even after --help. /dev/full can be opened but not written, which tells the
    // write error from the create error. In -gx the message names x, as g is a known flag. The
    // hint to try --help follows only missing options or arguments, and comes once even when both
    // are missing.
    Case const cases[] = {
        {{"--version"}, 3, "join version 0.2 []\n", ""},
        {{"-i", "dna", "db.csv", "2", "--version", "--help"}, 3, "join version 0.2 []\n", ""},
        {{"--write-ctd", "/nonexistent/x"}, 1, "", "join: Unable to create ctd file: /nonexistent/x\n"},
        {{"--write-ctd", "/dev/full"}, 1, "", "join: Unable to write ctd file: /dev/full\n"},
        {{"-i", "dna", "db.csv", "2", "-t", "0"},
         1,
         "",
         "join: the given value '0' is not in the interval [1:64]\n"},
        {{"-i", "dna", "db.csv", "2", "-t", "65"},
         1,
         "",
         "join: the given value '65' is not in the interval [1:64]\n"},
        {{"-i", "dna", "db.csv", "2", "-t", "x"},
         1,
         "",
         "join: the given value 'x' cannot be casted to integer\n"},
        {{"-i", "rna", "db.csv", "2"},
         1,
         "",
         "join: the given value 'rna' is not in the list of allowed values [dna, geo]\n"},
        {{"-i", "dna", "db.csv", "33"}, 1, "", "join: the given value '33' is not in the interval [0:32]\n"},
        {{"-i", "dna", "db.csv", "2", "-sl", "101"},
         1,
         "",
         "join: the given value '101' is not in the interval [0:100]\n"},
        {{"-i", "dna", "db.csv", "2", "--huge=maybe"},
         1,
         "",
         "join: the given value 'maybe' is not in the list of allowed values [true, false]\n"},
        {{"-i", "dna", "db.csv", "2", "-x"}, 1, "", "join: illegal option -- x\n"},
        {{"-i", "dna", "db.csv", "2", "-gx"}, 1, "", "join: illegal option -- x\n"},
        {{"-i", "dna", "db.csv", "2", "--bogus=3"}, 1, "", "join: illegal option -- bogus\n"},
        {{"-i", "dna", "db.csv", "2", "-t4"}, 1, "", "join: invalid combination of arguments -- -t4\n\n"},
        {{"-i=dna", "db.csv", "2"}, 1, "", "join: invalid combination of arguments -- -i=dna\n\n"},
        {{"-i", "dna", "db.csv", "-"}, 1, "", "join: illegal option -- -\n"},
        {{"-i", "dna", "db.csv", "-5"}, 1, "", "join: illegal option -- 5\n"},
        {{"-i", "dna", "db.csv", "2", "-t"}, 1, "", "join: option requires an argument -- t\n"},
        {{"-i", "dna", "db.csv", "2", "--threads"}, 1, "", "join: option requires an argument -- threads\n"},
        {{"-i", "dna", "db.csv", "2", "3"}, 1, "", "join: Too many arguments!\n"},
        {{"--help", "-t", "0"}, 1, "", "join: the given value '0' is not in the interval [1:64]\n"},
        {{"db.csv", "2"}, 1, "", "join: Missing value for option: -i, --input-type\n" + tryLine},
        {{"-i", "dna", "db.csv"}, 1, "", "join: Not enough arguments were provided.\n" + tryLine},
        {{"-t", "2"},
         1,
         "",
         "join: Missing value for option: -i, --input-type\njoin: Not enough arguments were provided.\n" +
             tryLine},
    };
    for (Case const &c : cases) {
        ToolRun const result = run(c.args);
        std::string const line = testing::PrintToString(c.args);
        EXPECT_EQ(result.status, c.status) << line;
        EXPECT_EQ(result.out, c.out) << line;
        EXPECT_EQ(result.err, c.err) << line;
    }
    // The database was named in most of the refused lines and must come through them unchanged.
    EXPECT_EQ(readFile(dir.path("db.csv")), "a,ACGT\nb,ACGA\nc,TTTT\n");
}

// Accepted forms run the online join to its end; the result file shows where the output went.
TEST_F(JoinBinary, AcceptedCommandLinesRun) {
    // The forms covered: grouped flags, of which the last may take a value (-lt 4); a long name
    // after a single dash; a value that looks like an option (-o -l writes to a file named -l); a
    // value split off at the first equals sign (file a=b); and -- before the positional arguments.
    // Each case switches the online join on, by -l or --online.
    std::pair<Strings, std::string> const cases[] = {
        {{"-gl", "-i", "dna", "db.csv", "1"}, "result_track2.out"},
        {{"-lt", "4", "-i", "dna", "db.csv", "1"}, "result_track2.out"},
        {{"-threads", "4", "--online", "-i", "geo", "db.csv", "1"}, "result_track2.out"},
        {{"-o", "-l", "--online", "-i", "dna", "db.csv", "1"}, "-l"},
        {{"--output-file=a=b", "-l", "--input-type=dna", "db.csv", "1"}, "a=b"},
        {{"-l", "-i", "dna", "-o", "x.out", "--", "db.csv", "1"}, "x.out"},
    };
    for (auto const &[args, resultFile] : cases) {
        ToolRun const result = run(args);
        std::string const line = testing::PrintToString(args);
        EXPECT_EQ(result.status, 0) << line << result.err;
        EXPECT_EQ(result.err, "") << line;
        // The label has 17 characters and three tabs, 20 in all; the time after it varies and is
        // left out.
        EXPECT_EQ(result.out.substr(0, 20), "Loading database:\t\t\t") << line;
        // Five results: the pair a and b in both directions, and three entries with themselves, as
        // the file lists them below.
        EXPECT_NE(result.out.find("Results:\t\t\t\t5\n"), std::string::npos) << line << result.out;
        EXPECT_EQ(readFile(dir.path(resultFile)), "a:b\nb:a\na:a\nb:b\nc:c\n") << line;
        // Several cases write to the default name. Without the removal, a run that wrote nothing
        // could pass on the file of the case before it.
        std::remove(dir.path(resultFile).c_str());
    }
}

// On a terminal the help comes with bold and underline, laid out for at least 40 columns.
TEST(JoinTerminal, HelpOnANarrowTerminal) {
    ToolRun const result = join_test::runToolOnTerminal({"--help"}, 30);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("\n\033[1mSYNOPSIS\033[0m\n"), std::string::npos);
    EXPECT_NE(result.out.find("\033[1m-t\033[0m, \033[1m--threads\033[0m \033[4mNUM\033[0m"),
              std::string::npos);
    EXPECT_NE(result.out.find("\n\033[1m  Options:\033[0m\n"), std::string::npos);
    std::string plain;
    for (std::size_t i = 0; i < result.out.size(); ++i) {
        // The step of 3 and the loop's own step together pass the four characters of a sequence,
        // as in ESC [ 1 m. A sequence of another length would leave or swallow text here.
        if (result.out[i] == '\033')
            i += 3; // every sequence here is ESC [ digit m
        else
            plain += result.out[i];
    }
    expectGolden("help-40.txt", plain);
}

// --- Reading the parsed command line into Options -----------------------------------------------------

struct Parsed {
    // 0 when the words were accepted; otherwise the options are expected to hold their defaults.
    int result;
    Options options;
};

// Parses the words as the tool's arguments, with the program name put first as argv[0].
Parsed parseWords(Strings const &words) {
    Strings all{"join"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char const *> argv;
    // The pointers reach into the strings of `all`, so it must be complete before they are taken
    // and must not change until parsing ends.
    for (std::string const &word : all)
        argv.push_back(word.c_str());
    kavel::ArgumentParser parser;
    setupArgumentParser(parser);
    Parsed parsed{0, Options()};
    // Both captures are ended after the call and their text dropped; an early return in between
    // would leave the streams captured.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    parsed.result = parseCommandLine(parsed.options, parser, static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return parsed;
}

std::string text(kavel::String<char> const &value) {
    return std::string(value.begin(), value.end());
}

TEST(ParseCommandLine, FillsOptions) {
    struct Case {
        Strings words;
        unsigned threads;
        std::string inputType;
        std::string outputFile;
        unsigned minSeedLength;
        bool online;
        bool huge;
    };
    // The first case gives the defaults: 8 threads, result_track2.out, seed length 0, both flags
    // off. The last one names the same flag twice, -g and then --huge=false, and ends with it off.
    Case const cases[] = {
        {{"-i", "dna", "db.csv", "7"}, 8, "dna", "result_track2.out", 0, false, false},
        {{"-i", "geo", "-t", "1", "-o", "out", "-sl", "12", "db.csv", "7"},
         1,
         "geo",
         "out",
         12,
         false,
         false},
        {{"-gl", "-i", "dna", "db.csv", "7"}, 8, "dna", "result_track2.out", 0, true, true},
        {{"-lt", "4", "-i", "dna", "db.csv", "7"}, 4, "dna", "result_track2.out", 0, true, false},
        {{"-threads", "64", "-i", "dna", "db.csv", "7"}, 64, "dna", "result_track2.out", 0, false, false},
        {{"-o", "-l", "-i", "dna", "db.csv", "7"}, 8, "dna", "-l", 0, false, false},
        {{"--output-file=a=b", "-i", "dna", "db.csv", "7"}, 8, "dna", "a=b", 0, false, false},
        // a flag given a value is on only for "true"
        {{"--huge=false", "--online=false", "-i", "dna", "db.csv", "7"},
         8,
         "dna",
         "result_track2.out",
         0,
         false,
         false},
        {{"--huge=true", "--online=true", "-i", "dna", "db.csv", "7"},
         8,
         "dna",
         "result_track2.out",
         0,
         true,
         true},
        {{"-g", "--huge=false", "-l", "-i", "dna", "db.csv", "7"},
         8,
         "dna",
         "result_track2.out",
         0,
         true,
         false},
    };
    for (Case const &c : cases) {
        Parsed const parsed = parseWords(c.words);
        std::string const line = testing::PrintToString(c.words);
        // Stops the test here, as the options of a refused line would only add misleading
        // failures.
        ASSERT_EQ(parsed.result, 0) << line;
        Options const &options = parsed.options;
        EXPECT_EQ(text(options.databaseFile), "db.csv") << line;
        EXPECT_EQ(options.errors, 7u) << line;
        EXPECT_EQ(options.threads, c.threads) << line;
        EXPECT_EQ(text(options.inputType), c.inputType) << line;
        EXPECT_EQ(text(options.outputFile), c.outputFile) << line;
        EXPECT_EQ(options.minSeedLength, c.minSeedLength) << line;
        EXPECT_EQ(options.online, c.online) << line;
        EXPECT_EQ(options.huge, c.huge) << line;
    }
}

// Options are filled after the whole line has been accepted: in the first case -t 3 is valid, but
// 40 errors lie outside 0 to 32, and threads must still be 8 and not 3.
TEST(ParseCommandLine, RefusalLeavesTheDefaults) {
    for (Strings const &words : {Strings{"-t", "3", "-i", "dna", "db.csv", "40"}, Strings{"--version"}}) {
        Parsed const parsed = parseWords(words);
        EXPECT_NE(parsed.result, 0);
        EXPECT_EQ(parsed.options.threads, 8u);
        EXPECT_EQ(text(parsed.options.inputType), "");
        EXPECT_EQ(text(parsed.options.databaseFile), "");
    }
}

} // namespace
