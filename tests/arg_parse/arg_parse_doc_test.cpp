/*
 * Compares the help pages assembled from a parser with their exact expected text. The help and
 * shortHelp functions print into a string within offTerminal, so the tests work on plain strings.
 * Single options are examined through the man format, since it keeps the markup of terms and
 * descriptions visible, while whole pages are examined mainly as plain text. Order matters in
 * these comparisons: built-in options come first, then the declared ones, then the sections added
 * to the parser's own document.
 */
#include "arg_parse/printing.h"

#include <kavel/arg_parse/arg_parse_doc.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kavel::ArgParseArgument;
using kavel::ArgParseOption;
using kavel::ArgumentParser;
using kavel_test::offTerminal;

std::string help(ArgumentParser const &parser, std::string const &format) {
    return offTerminal([&] {
        std::ostringstream out;
        kavel::printHelp(parser, out, format);
        return out.str();
    });
}

std::string shortHelp(ArgumentParser const &parser) {
    return offTerminal([&] {
        std::ostringstream out;
        kavel::printShortHelp(parser, out);
        return out.str();
    });
}

bool startsWith(std::string const &text, std::string const &prefix) {
    // A text shorter than the prefix is compared in full and simply differs, so no length check is
    // needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The man page shows every text as stored: the list items of the options are ".TP", term, description.
std::string manItems(ArgumentParser const &parser) {
    std::string const page = help(parser, "man");
    // Cuts off the page header and the help option, leaving --version as the first item. If that
    // item is absent, find returns npos and substr throws std::out_of_range, which fails the test.
    return page.substr(page.find(".TP\n\\fB--version"));
}

TEST(HelpAssembly, ExpandList) {
    // The ">" shows that the list is appended to existing text. Two items are joined by "and"
    // alone; from three on there is also a comma before it.
    std::pair<std::vector<std::string>, std::string> const cases[] = {
        {{}, ">"},
        {{"a"}, ">\\fIa\\fP"},
        {{"a", "b"}, ">\\fIa\\fP and \\fIb\\fP"},
        {{"a", "b", "c"}, ">\\fIa\\fP, \\fIb\\fP, and \\fIc\\fP"},
        {{"a", "b", "c", "d"}, ">\\fIa\\fP, \\fIb\\fP, \\fIc\\fP, and \\fId\\fP"},
    };
    for (auto const &[items, expected] : cases) {
        std::string text = ">";
        kavel::_expandList(text, items);
        EXPECT_EQ(text, expected);
    }
}

TEST(HelpAssembly, TermsAndDescriptionsOfOptions) {
    struct Case {
        ArgParseOption option;
        std::string item;
    };
    // This helper and the two below take the option by value and return the changed copy, so a row
    // can nest them. The innermost runs first, which lets limited set the range before withDefault
    // checks 8 against it.
    auto limited = [](ArgParseOption option, std::string const &min, std::string const &max) {
        if (!min.empty())
            kavel::setMinValue(option, min);
        if (!max.empty())
            kavel::setMaxValue(option, max);
        return option;
    };
    auto valid = [](ArgParseOption option, std::string const &values) {
        kavel::setValidValues(option, values);
        return option;
    };
    auto withDefault = [](ArgParseOption option, std::string const &value) {
        kavel::setDefaultValue(option, value);
        return option;
    };
    // The placeholder follows from the type, NUM for INTEGER and DOUBLE, and is repeated for each
    // value, so two doubles show NUM twice. INT64 without a label shows none. A label replaces the
    // placeholder and is split at blanks, where a double blank adds no empty word. The description
    // is the help text, then the range or valid values, then the default; an open side reads -inf
    // or inf. With an empty help text the default still starts with its separating blank.
    Case const cases[] = {
        {withDefault(
             limited(ArgParseOption("t", "threads", "Threads.", ArgParseArgument::INTEGER), "1", "64"), "8"),
         "\\fB-t\\fP, \\fB--threads\\fP \\fINUM\\fP\nThreads. In range [1..64]. Default: \\fI8\\fP.\n"},
        {ArgParseOption("", "long", "Only long.", ArgParseArgument::STRING),
         "\\fB--long\\fP \\fISTR\\fP\nOnly long.\n"},
        {ArgParseOption("s", "", "Only short."), "\\fB-s\\fP\nOnly short.\n"},
        {ArgParseOption("d", "", "", ArgParseArgument::DOUBLE, "", false, 2),
         "\\fB-d\\fP \\fINUM\\fP \\fINUM\\fP\n\n"},
        {ArgParseOption("w", "", "", ArgParseArgument::INT64), "\\fB-w\\fP\n\n"},
        {ArgParseOption("f", "", "", ArgParseArgument::OUTPUT_FILE), "\\fB-f\\fP \\fIFILE\\fP\n\n"},
        {ArgParseOption("p", "", "", ArgParseArgument::INPUT_PREFIX), "\\fB-p\\fP \\fIPREFIX\\fP\n\n"},
        {ArgParseOption("b", "", "", ArgParseArgument::STRING, "FIRST  SECOND"),
         "\\fB-b\\fP \\fIFIRST\\fP \\fISECOND\\fP\n\n"},
        {limited(ArgParseOption("m", "", "M.", ArgParseArgument::INTEGER), "", "100"),
         "\\fB-m\\fP \\fINUM\\fP\nM. In range [-inf..100].\n"},
        {limited(ArgParseOption("n", "", "N.", ArgParseArgument::DOUBLE), "0.5", ""),
         "\\fB-n\\fP \\fINUM\\fP\nN. In range [0.5..inf].\n"},
        {valid(ArgParseOption("i", "", "I.", ArgParseArgument::STRING), "dna geo"),
         "\\fB-i\\fP \\fISTR\\fP\nI. One of \\fIdna\\fP and \\fIgeo\\fP.\n"},
        {valid(ArgParseOption("r", "", "R.", ArgParseArgument::INPUT_FILE), "fa"),
         "\\fB-r\\fP \\fIFILE\\fP\nR. Valid filetype is: \\fIfa\\fP.\n"},
        {valid(ArgParseOption("q", "", "Q.", ArgParseArgument::INPUT_FILE), "fa fq .sam"),
         "\\fB-q\\fP \\fIFILE\\fP\nQ. Valid filetypes are: \\fIfa\\fP, \\fIfq\\fP, and \\fI.sam\\fP.\n"},
        {withDefault(ArgParseOption("x", "", "", ArgParseArgument::STRING, "", true), "a"),
         "\\fB-x\\fP \\fISTR\\fP\n Default: \\fIa\\fP.\n"},
    };
    for (Case const &c : cases) {
        ArgumentParser parser;
        // The version is set for each parser, and the item under test follows the --version entry
        // in the expected text.
        kavel::setVersion(parser, "1");
        kavel::addOption(parser, c.option);
        // Hidden companions of file options stay out of the help.
        EXPECT_EQ(manItems(parser), ".TP\n\\fB--version\\fP\nDisplay version information\n.TP\n" + c.item)
            << c.option.shortName;
    }
}

TEST(HelpAssembly, HeadingsAndHiddenOptions) {
    ArgumentParser parser;
    kavel::setVersion(parser, "1");
    ArgParseOption heading("", "", "Options");
    heading.hidden = true; // a heading shows whatever its hidden mark
    // A heading with empty text leaves no trace in the page, while "Options" below is printed with
    // a colon added.
    kavel::addOption(parser, ArgParseOption("", "", ""));
    kavel::addOption(parser, heading);
    ArgParseOption hidden("x", "secret", "Hidden.");
    hidden.hidden = true;
    kavel::addOption(parser, hidden);
    kavel::addOption(parser, ArgParseOption("y", "", "Shown."));
    EXPECT_EQ(manItems(parser), ".TP\n\\fB--version\\fP\nDisplay version information\n.SS Options:\n"
                                ".TP\n\\fB-y\\fP\nShown.\n");
}

TEST(HelpAssembly, FullHelpInItsOrder) {
    ArgumentParser parser;
    kavel::setAppName(parser, "tool");
    kavel::setShortDescription(parser, "Does \\fBthings\\fP");
    kavel::setVersion(parser, "1.0");
    kavel::setDate(parser, "today");
    kavel::addUsageLine(parser, "\\fIIN\\fP");
    kavel::addUsageLine(parser, "\\fB-x\\fP \\fIIN\\fP");
    parser.descriptionLines = {"First paragraph.", "Second \\fIone\\fP."};
    kavel::addSection(parser.toolDoc, "See also"); // the document's own entries come last
    kavel::addText(parser.toolDoc, "Other tools.", true);

    // The title keeps its markup as typed, but the line under it counts only what would be
    // visible: "tool - Does things" has 18 columns. In the body the markup is gone, and each usage
    // line gets the tool name in front.
    EXPECT_EQ(help(parser, "txt"), "tool - Does \\fBthings\\fP\n"
                                   "==================\n" // markup takes no columns
                                   "\n"
                                   "SYNOPSIS\n"
                                   "    tool IN\n"
                                   "    tool -x IN\n"
                                   "\n"
                                   "DESCRIPTION\n"
                                   "    First paragraph.\n"
                                   "\n"
                                   "    Second one.\n"
                                   "\n"
                                   "    -h, --help\n"
                                   "          Displays this help message.\n"
                                   "    --version\n"
                                   "          Display version information\n"
                                   "\n"
                                   "SEE ALSO\n"
                                   "    Other tools.\n"
                                   "\n"
                                   "VERSION\n"
                                   "    tool version: 1.0\n"
                                   "    Last update today\n");
    // Format names are case-sensitive, and an empty or unknown one falls back to plain text, so
    // "HTML" does not give HTML.
    EXPECT_EQ(help(parser, ""), help(parser, "txt"));
    EXPECT_EQ(help(parser, "HTML"), help(parser, "txt"));
    // The man header shows the name in capitals, while the NAME section keeps it as set.
    EXPECT_TRUE(
        startsWith(help(parser, "man"),
                   ".TH TOOL 1 \"today\" \"tool 1.0\" \"\"\n.SH NAME\ntool \\- Does \\fBthings\\fP\n"));
    std::string const html = help(parser, "html");
    EXPECT_NE(html.find("<h2>Synopsis</h2>\n<p>\n<strong>tool</strong> <em>IN</em>\n<br />\n"),
              std::string::npos);
    EXPECT_EQ(parser.toolDoc.entries.end() - parser.toolDoc.entries.begin(),
              2); // the parser's own document stays
}

TEST(HelpAssembly, ShortHelp) {
    ArgumentParser parser;
    kavel::setAppName(parser, "tool");
    kavel::setVersion(parser, "1.0");
    kavel::addUsageLine(parser, "\\fIIN\\fP");
    // Sections of the parser's document are left out of the short help, unlike the full one, so
    // this heading must not appear below.
    kavel::addSection(parser.toolDoc, "Ignored");
    EXPECT_EQ(shortHelp(parser), "tool\n====\n"
                                 "    tool IN\n"
                                 "    Try 'tool --help' for more information.\n"
                                 "\n"
                                 "VERSION\n"
                                 "    tool version: 1.0\n"
                                 "    Last update \n");

    ArgumentParser bare;
    kavel::setAppName(bare, "b");
    // Without usage lines, version or date the page keeps its shape: the hint follows the title
    // directly, and the labels stand with nothing after them.
    EXPECT_EQ(shortHelp(bare), "b\n=\n    Try 'b --help' for more information.\n\nVERSION\n    b version: \n"
                               "    Last update \n");
    // The full help keeps the SYNOPSIS heading even when there is no usage line to put under it,
    // and DESCRIPTION goes straight to the built-in options.
    EXPECT_TRUE(startsWith(help(bare, "txt"), "b\n=\n\nSYNOPSIS\n\nDESCRIPTION\n    -h"));
}

} // namespace
