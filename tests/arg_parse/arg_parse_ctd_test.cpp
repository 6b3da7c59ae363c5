/*
 * Checks the XML description of a parser that writeCTD produces, first as text and then as a file
 * requested with --write-ctd on a command line. declareSample fills one parser with many kinds of
 * options and arguments; its description is compared with a stored golden file and later serves as
 * the expected file content. The CtdFile fixture supplies a path for each test and removes the
 * file afterwards.
 */
#include "arg_parse/parsing.h"
#include "arg_parse/printing.h"

#include <kavel/arg_parse/arg_parse_ctd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using kavel::ArgParseArgument;
using kavel::ArgParseOption;
using kavel::ArgumentParser;

std::string ctd(ArgumentParser const &parser) {
    std::ostringstream out;
    EXPECT_TRUE(kavel::writeCTD(parser, out));
    return out.str();
}

// Every kind of item: hidden, short-named, flags, bounds on one side or both, valid values of a number,
// file extensions with and without a dot, lists with and without defaults, markup and XML characters in the
// texts, and arguments with tags.
void declareSample(ArgumentParser &parser) {
    kavel::setAppName(parser, "orvan_read__mapper");
    kavel::setShortDescription(parser, "Maps \"reads\" & more");
    kavel::setVersion(parser, "1.0 <beta>");
    kavel::setCategory(parser, "Read Mapping");
    parser.descriptionLines = {"First \\fBbold\\fP line with <, & and \".", "Second \\- line."};
    // An option with neither a short nor a long name is a heading, not something a user can pass.
    kavel::addOption(parser, ArgParseOption("", "", "Options"));

    ArgParseOption secret("s", "secret", "Hidden \\fIoption\\fP.", ArgParseArgument::STRING);
    secret.hidden = true;
    kavel::addOption(parser, secret);
    kavel::addOption(parser, ArgParseOption("q", "", "Quiet."));
    kavel::addOption(parser, ArgParseOption("t", "threads", "Threads.", ArgParseArgument::INTEGER));
    // Limits are set by option name, so the option has to be added first, and the default follows
    // the limits it must satisfy.
    kavel::setMinValue(parser, "threads", "1");
    kavel::setMaxValue(parser, "threads", "64");
    kavel::setDefaultValue(parser, "threads", 8);
    kavel::setRequired(parser, "threads");
    kavel::addOption(parser, ArgParseOption("m", "max", "Max.", ArgParseArgument::INTEGER));
    kavel::setMaxValue(parser, "max", "100");
    kavel::addOption(parser, ArgParseOption("r", "ratio", "Ratio.", ArgParseArgument::DOUBLE));
    kavel::setMinValue(parser, "ratio", "0.5");
    kavel::addOption(parser, ArgParseOption("k", "kmer", "K.", ArgParseArgument::INT64));
    kavel::setMinValue(parser, "kmer", "1");
    // INT64 accepts a list of valid values, whereas the same call is fatal for INTEGER.
    kavel::setValidValues(parser, "kmer", "11 13");
    kavel::addOption(parser, ArgParseOption("o", "out", "Output.", ArgParseArgument::OUTPUT_FILE));
    kavel::setValidValues(parser, "out", "fa .fasta");
    kavel::addOption(parser, ArgParseOption("p", "prefix", "Prefix.", ArgParseArgument::OUTPUT_PREFIX));
    kavel::setValidValues(parser, "prefix", "idx");
    kavel::addOption(parser, ArgParseOption("e", "exclude", "Excluded.", ArgParseArgument::STRING, "", true));
    // Written straight into the field to give the list two defaults at once, the first with a
    // quote that XML must escape.
    kavel::getOption(parser, "exclude").defaultValue = {"a\"b", "c"};
    kavel::addOption(parser, ArgParseOption("", "include", "Included.", ArgParseArgument::INTEGER, "", true));

    ArgParseArgument reads(ArgParseArgument::INPUT_FILE);
    reads.helpText = "Reads.";
    reads.validValues = {"fq"};
    kavel::addArgument(parser, reads);
    ArgParseArgument rest(ArgParseArgument::STRING, "", true);
    rest.tags = {"first", "second"};
    kavel::addArgument(parser, rest);
}

TEST(Ctd, SampleDescription) {
    ArgumentParser parser;
    declareSample(parser);
    kavel_test::expectGolden("sample.ctd", ctd(parser));
}

TEST(Ctd, ParserWithoutArguments) {
    ArgumentParser parser;
    kavel::setAppName(parser, "t");
    std::string const text = ctd(parser);
    EXPECT_EQ(text.find("<!--"), std::string::npos);
    // The test adds no options, yet this one appears because the parser brings it along. Both
    // fragments run on to the closing tags, so the item must also be the last of its section.
    EXPECT_NE(text.find("\t\t<clielement optionIdentifier=\"--write-ctd-file-ext\" isList=\"false\">\n"
                        "\t\t\t<mapping referenceName=\"t.write-ctd-file-ext\" />\n"
                        "\t\t</clielement>\n\t</cli>\n"),
              std::string::npos);
    EXPECT_NE(
        text.find("\t\t<NODE name=\"t\" description=\"\">\n"
                  "\t\t\t<ITEM name=\"write-ctd-file-ext\" value=\"\" type=\"string\" description=\"Override "
                  "file extension for --write-ctd\" required=\"false\" advanced=\"true\" "
                  "tags=\"file-ext-override,pmx-ignore\" />\n\t\t</NODE>\n\t</PARAMETERS>\n</tool>\n"),
        std::string::npos);
}

TEST(Ctd, DisplayNameAndPlainText) {
    // Underscores vanish, and the letter after them, like the first letter, becomes a capital:
    // "a__b" gives "AB".
    std::pair<std::string, std::string> const names[] = {
        {"join", "Join"}, {"read_mapper", "ReadMapper"}, {"a__b", "AB"}, {"_x_", "X"}, {"", ""}};
    for (auto const &[executable, display] : names)
        EXPECT_EQ(kavel::_ctdDisplayName(executable), display);

    // Font marks are dropped and an escaped hyphen becomes a plain one. Unknown escapes stay as
    // they are, and so does a sequence cut off at the end of the text.
    std::pair<std::string, std::string> const texts[] = {{"\\fBbold\\fP \\fIit\\fP", "bold it"},
                                                         {"a\\-b", "a-b"},
                                                         {"\\fX", "\\fX"},
                                                         {"\\\\", "\\\\"},
                                                         {"end\\", "end\\"},
                                                         {"end\\f", "end\\f"}};
    for (auto const &[text, plain] : texts)
        EXPECT_EQ(kavel::_toText(text), plain);
}

class CtdFile : public testing::Test {
protected:
    // The process id keeps test processes that run at the same time from sharing a file.
    std::string path = testing::TempDir() + "ctd_" + std::to_string(getpid()) + ".ctd";
    void TearDown() override { std::remove(path.c_str()); }

    int writeTo(ArgumentParser &parser, std::string const &file) {
        return kavel_test::runParse(parser,
                                    {"orvan_read__mapper", "--write-ctd", file, "--threads=2", "x.fq"})
            .code;
    }
};

TEST_F(CtdFile, WrittenAndReplaced) {
    ArgumentParser parser;
    declareSample(parser);
    // The 20000 characters make a missing truncation visible: a shorter description would leave a
    // tail of them behind.
    std::FILE *old = std::fopen(path.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs(std::string(20000, 'x').c_str(), old);
    std::fclose(old);

    testing::internal::CaptureStderr();
    EXPECT_EQ(writeTo(parser, path), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The expected text is made after the parse, so this also shows that --threads=2 did not alter
    // the description.
    EXPECT_EQ(kavel_test::readFile(path), ctd(parser));
}

TEST_F(CtdFile, FailuresAreReported) {
    // The first path cannot be opened because its directory is absent. /dev/full is a Linux device
    // that opens normally and fails on writing, so it reaches the second message. Either way the
    // exit code is 1, against 4 for success.
    std::pair<std::string, std::string> const cases[] = {
        {"/nonexistent/dir/x.ctd", "orvan_read__mapper: Unable to create ctd file: /nonexistent/dir/x.ctd\n"},
        {"/dev/full", "orvan_read__mapper: Unable to write ctd file: /dev/full\n"},
    };
    for (auto const &[file, message] : cases) {
        // A fresh parser keeps the values of one run out of the next.
        ArgumentParser parser;
        declareSample(parser);
        testing::internal::CaptureStderr();
        EXPECT_EQ(writeTo(parser, file), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    }
}

} // namespace
