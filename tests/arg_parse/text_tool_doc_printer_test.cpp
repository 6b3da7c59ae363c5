#include "arg_parse/printing.h"
#include "arg_parse/sample_doc.h"

#include <kavel/arg_parse/text_tool_doc_printer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kavel::TextToolDocPrinter_;
using kavel::ToolDoc;
using kavel_test::offTerminal;
using kavel_test::printed;

std::string const HEADER = "\n\n"; // empty name, no description
std::string const VERSION_BLOCK =
    "\nVERSION\n     version: \n    Last update \n"; // empty name, version, date

// The entries of doc as printed off the terminal, without header and version block.
std::string body(ToolDoc const &doc) {
    std::string const all = printed<TextToolDocPrinter_>(doc);
    EXPECT_EQ(all.substr(0, HEADER.size()), HEADER);
    EXPECT_EQ(all.substr(all.size() - VERSION_BLOCK.size()), VERSION_BLOCK);
    return all.substr(HEADER.size(), all.size() - HEADER.size() - VERSION_BLOCK.size());
}

std::string textLine(std::string const &text) {
    ToolDoc doc;
    kavel::addText(doc, text, false);
    return body(doc);
}

TEST(TextToolDocPrinter, TextWidth) {
    std::pair<std::string, std::uint32_t> const cases[] = {
        {"", 0},      {"abc", 3},  {"\\fBbold\\fP", 4}, {"\\fIa\\fPb\\fB", 2}, {"a\\-b", 3},
        {"\\-", 1},   {"\\\\", 1}, {"\\\\x", 2},        {"\\fXy", 4},          {"a\\fX", 4},
        {"\\xy", 2},  {"\\x", 2}, // a backslash pair at the very end counts 2 ...
        {"\\xa", 2},              // ... but 1 elsewhere
        {"a\\", 2},               // a lone backslash at the end
        {"\\f", 2},               // "\f" at the very end
        {"a\\\\", 2},             // "\\" counts 1, at the end too
    };
    for (auto const &[text, width] : cases)
        EXPECT_EQ(TextToolDocPrinter_::_textWidth(text), width) << "text '" << text << "'";
}

TEST(TextToolDocPrinter, MarkupDroppedOffTerminal) {
    std::pair<std::string, std::string> const cases[] = {
        {"\\fBbold\\fP plain", "bold plain"},
        {"\\fIit\\fP", "it"},
        {"a\\-b", "a-b"},
        {"\\\\fB", "\\\\fB"},
        {"\\fXy", "\\fXy"},
        {"\\xy", "\\xy"},
        {"a\\", "a\\"},
        {"a\\f", "a\\f"},
    };
    offTerminal([&cases] {
        TextToolDocPrinter_ const printer;
        for (auto const &[text, converted] : cases)
            EXPECT_EQ(printer._toText(text), converted) << "text '" << text << "'";
        return 0;
    });
}

TEST(TextToolDocPrinter, LayoutWithoutTerminal) {
    TextToolDocPrinter_ const printer = offTerminal([] { return TextToolDocPrinter_(); });
    EXPECT_EQ(printer.lineWidth, 78u);
    EXPECT_EQ(printer.descriptionColumn, 10u);
    EXPECT_EQ(printer.descriptionWidth, 66u);
    EXPECT_EQ(printer.leftIndent, 4u);
}

TEST(TextToolDocPrinter, WrapsAtColumn78) {
    // Lines start at column 4, so 74 columns of text end exactly at column 78.
    std::string const a(36, 'a');
    std::string const b(37, 'b');
    EXPECT_EQ(textLine(a + " " + b), "    " + a + " " + b + "\n");
    EXPECT_EQ(textLine(a + " " + b + "b"), "    " + a + "\n    " + b + "b\n");
    // Markup takes no columns.
    EXPECT_EQ(textLine(a + " \\fB" + b + "\\fP"), "    " + a + " " + b + "\n");
    // Runs of white space of any kind count as one blank.
    EXPECT_EQ(textLine("\t one \n\r\v\f  two  "), "    one two\n");
}

TEST(TextToolDocPrinter, LongWordsKeepTheirLine) {
    std::string const w(80, 'w');
    // A long first word is followed by a line end, then the next word starts one blank after the indent.
    EXPECT_EQ(textLine(w + " x"), "    " + w + "\n     x\n");
    EXPECT_EQ(textLine(w), "    " + w + "\n    \n");
    // A long later word takes a line of its own.
    EXPECT_EQ(textLine("a " + w + " b"), "    a\n    " + w + "\n    b\n");
}

TEST(TextToolDocPrinter, TermsAndDescriptions) {
    struct Case {
        std::string term, description, printed;
    };
    std::string const longDescription = std::string(60, 'd') + " " + std::string(10, 'e');
    Case const cases[] = {
        {"-t", "Threads.", "    -t    Threads.\n"},
        {"-abc", "Four.", "    -abc  Four.\n"},
        {"-abcd", "Five.", "    -abcd\n          Five.\n"},
        {"\\fB-t\\fP", "Bold.", "    -t\n          Bold.\n"},
        {"-t", longDescription,
         "    -t    " + std::string(60, 'd') + "\n          " + std::string(10, 'e') + "\n"},
        {"-t", "", "    -t    "},
    };
    for (Case const &c : cases) {
        ToolDoc doc;
        kavel::addListItem(doc, c.term, c.description);
        EXPECT_EQ(body(doc), c.printed) << "term '" << c.term << "'";
    }
}

TEST(TextToolDocPrinter, ParagraphSpacing) {
    ToolDoc doc;
    kavel::addText(doc, "one", true);
    kavel::addText(doc, "two", true);
    kavel::addText(doc, "three", false);
    kavel::addText(doc, "four", true);
    appendValue(doc.entries, new kavel::ToolDocSubSection_("skipped")); // replaced below by a foreign code
    kavel::addListItem(doc, "-t", "item");
    kavel::addText(doc, "five", true);
    kavel::addSection(doc, "Section");
    kavel::addText(doc, "six", true);
    kavel::addSubSection(doc, "Sub");
    kavel::addText(doc, "", false); // leaves the indentation and no line end
    kavel::addText(doc, "seven", false);

    struct Foreign : kavel::ToolDocEntry_ {
        std::int32_t getType() const override { return 4; }
    };
    delete doc.entries[4];
    doc.entries[4] = new Foreign; // a foreign entry keeps the paragraph state: "four" still ends one
    EXPECT_EQ(body(doc), "    one\n"
                         "\n    two\n"
                         "\n    three\n"
                         "    four\n"
                         "\n    -t    item\n"
                         "    five\n"
                         "\nSECTION\n"
                         "    six\n"
                         "\n  Sub\n"
                         "        seven\n");
}

TEST(TextToolDocPrinter, HeaderAndEmptyDocument) {
    ToolDoc empty;
    EXPECT_EQ(printed<TextToolDocPrinter_>(empty), HEADER + VERSION_BLOCK);

    ToolDoc doc;
    assign(doc.name, "join");
    assign(doc.version, "0.2 []");
    assign(doc.date, "today");
    EXPECT_EQ(printed<TextToolDocPrinter_>(doc),
              "join\n====\n\nVERSION\n    join version: 0.2 []\n    Last update today\n");
    assign(doc.name, "\\fBjoin\\fP");
    assign(doc.shortDescription, "Orvan \\- Join");
    std::string const header = "\\fBjoin\\fP - Orvan \\- Join\n" + std::string(4 + 3 + 12, '=') + "\n\n";
    EXPECT_EQ(printed<TextToolDocPrinter_>(doc).substr(0, header.size()), header);
}

TEST(TextToolDocPrinter, SampleDocument) {
    kavel_test::expectGolden("sample.txt", printed<TextToolDocPrinter_>(kavel_test::sampleDoc()));
}

// --- On a terminal
// -------------------------------------------------------------------------------------------

struct TerminalRun {
    std::uint32_t lineWidth;
    std::string text;
};

// Prints doc in a child process whose standard output is a pseudo-terminal of the given width (0: the
// terminal reports no width). The printer writes into a string; the child hands it back through a pipe.
TerminalRun printOnTerminal(ToolDoc const &doc, unsigned short columns) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int master = -1;
    pid_t const child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {0, ""};
    }
    if (child == 0) {
        close(channel[0]);
        TextToolDocPrinter_ printer;
        std::ostringstream out;
        printer.print(out, doc);
        std::string const result = std::to_string(printer.lineWidth) + "\n" + out.str();
        bool const written =
            write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(isatty(STDOUT_FILENO) && written ? 0 : 1);
    }
    close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child on the terminal failed";
    std::size_t const lineEnd = result.find('\n');
    return {static_cast<std::uint32_t>(std::stoul(result.substr(0, lineEnd))), result.substr(lineEnd + 1)};
}

TEST(TextToolDocPrinter, WidthComesFromTheTerminal) {
    std::pair<unsigned short, std::uint32_t> const cases[] = {{0, 78},   {30, 38},   {40, 38},
                                                              {100, 98}, {120, 118}, {200, 118}};
    ToolDoc const doc;
    for (auto const &[columns, lineWidth] : cases)
        EXPECT_EQ(printOnTerminal(doc, columns).lineWidth, lineWidth) << columns << " columns";
}

TEST(TextToolDocPrinter, BoldAndUnderlineOnTerminal) {
    ToolDoc doc;
    kavel::addSection(doc, "Options");
    kavel::addSubSection(doc, "More");
    kavel::addText(doc, "\\fBbold\\fP \\fIunderlined\\fP plain", true);
    std::string const text = printOnTerminal(doc, 80).text;
    EXPECT_EQ(text, "\n\n"
                    "\n\033[1mOPTIONS\033[0m\n"
                    "\n\033[1m  More\033[0m\n"
                    "    \033[1mbold\033[0m \033[4munderlined\033[0m plain\n"
                    "\n\033[1mVERSION\033[0m\n     version: \n    Last update \n");
}

// On a 30-column terminal the sample is laid out as on 40 columns, with the same words as off the terminal.
TEST(TextToolDocPrinter, NarrowTerminalLaysOutForty) {
    std::string const text = printOnTerminal(kavel_test::sampleDoc(), 30).text;
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033')
            i += 3; // every sequence here is ESC [ digit m
        else
            plain += text[i];
    }
    kavel_test::expectGolden("sample-40.txt", plain);
}

} // namespace
