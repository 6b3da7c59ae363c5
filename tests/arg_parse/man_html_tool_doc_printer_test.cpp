/*
 * Checks how a help document is rendered as HTML and as a man page, and how single texts are
 * escaped for XML. The tests fill a ToolDoc through its fields and the add functions, print it
 * into a string with printed, and compare whole pages, fragments, or the entry part that htmlBody
 * and manBody cut out. Both cuts search for literal pieces of the page head, so a changed header
 * layout also breaks the entry tests. The last two tests compare the shared sample document with
 * golden files.
 */
#include "arg_parse/printing.h"
#include "arg_parse/sample_doc.h"

#include <kavel/arg_parse/html_tool_doc_printer.h>
#include <kavel/arg_parse/man_tool_doc_printer.h>
#include <kavel/arg_parse/xml_escape.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kavel::HtmlToolDocPrinter_;
using kavel::ManToolDocPrinter_;
using kavel::ToolDoc;
using kavel_test::printed;

// Start of the page up to the title, expected even when the document holds no text at all.
std::string const HTML_HEAD = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
                              "<html lang=\"en\">\n<head>\n"
                              "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n";

// The HTML between the short description's <div> and the version heading.
std::string htmlBody(ToolDoc const &doc) {
    std::string const page = printed<HtmlToolDocPrinter_>(doc);
    // The 7 steps over the closing tag itself: six characters and the line end. The first match
    // belongs to the short description, which is printed ahead of the entries.
    std::size_t const begin = page.find("</div>\n") + 7;
    return page.substr(begin, page.find("<h2>Version</h2>") - begin);
}

// The man page after its title and NAME lines.
std::string manBody(ToolDoc const &doc) {
    std::string const page = printed<ManToolDocPrinter_>(doc);
    // Needs a document without a short description: only then does the NAME line end in blank,
    // backslash, hyphen, blank and line end, the five characters skipped here. If the search finds
    // nothing, npos + 5 wraps around to 4 and the cut falls inside the title line.
    return page.substr(page.find(" \\- \n") + 5);
}

TEST(XmlEscape, ReplacesTheFiveSpecialCharacters) {
    // Font markup and the two bytes of a UTF-8 character pass through unchanged; turning markup
    // into elements is left to the HTML printer.
    EXPECT_EQ(kavel::xmlEscape(std::string("a\"b'c&d<e>f\\fB\xc3\xa9")),
              "a&quot;b&apos;c&amp;d&lt;e&gt;f\\fB\xc3\xa9");
    kavel::String<char> const text("<&>");
    EXPECT_EQ(kavel::xmlEscape(text), "&lt;&amp;&gt;");
    EXPECT_EQ(kavel::xmlEscape(std::string()), "");
}

TEST(HtmlToolDocPrinter, MarkupBecomesElements) {
    // Nested fonts close in reverse order, a font left open gets no closing tag, and a closing
    // mark without an open font vanishes. An escaped hyphen loses its backslash, while a double
    // backslash, unknown sequences and a backslash at the end stay as written.
    std::pair<std::string, std::string> const cases[] = {
        {"\\fBbold\\fP and \\fIit\\fP", "<strong>bold</strong> and <em>it</em>"},
        {"\\fB\\fIboth\\fP\\fP", "<strong><em>both</em></strong>"},
        {"\\fIopen", "<em>open"},
        {"none\\fP open", "none open"},
        {"a < b & \\fBc\\fP", "a &lt; b &amp; <strong>c</strong>"},
        {"\\-x \\\\fB \\fXy \\q", "-x \\\\fB \\fXy \\q"},
        {"end\\", "end\\"},
        {"end\\f", "end\\f"},
        {"\"q\"", "&quot;q&quot;"},
    };
    HtmlToolDocPrinter_ const printer;
    for (auto const &[text, html] : cases)
        EXPECT_EQ(printer._toHtml(text), html) << "text '" << text << "'";
}

TEST(HtmlToolDocPrinter, ParagraphsAndLists) {
    ToolDoc doc;
    kavel::addSection(doc, "Options");
    // In HTML the flag decides what follows the text: false writes a line break and leaves the
    // paragraph open, true closes it. So "first" and "second" share one paragraph.
    kavel::addText(doc, "first", false);
    kavel::addText(doc, "second", true);
    kavel::addListItem(doc, "\\fB-a\\fP", "A.");
    kavel::addListItem(doc, "-b", "B.");
    // A text between two items ends the first list, so "-c" has to open a second one. The
    // paragraph is still open after "after" and must be closed before that list starts.
    kavel::addText(doc, "after", false);
    kavel::addListItem(doc, "-c", "C.");
    kavel::addSubSection(doc, "Sub");
    kavel::addText(doc, "open at the end", false);
    EXPECT_EQ(htmlBody(doc), "<h2>Options</h2>\n"
                             "<p>\nfirst\n<br />\nsecond\n</p>\n"
                             "<dl>\n<dt><strong>-a</strong></dt>\n<dd>A.</dd>\n<dt>-b</dt>\n<dd>B.</dd>\n"
                             "</dl>\n<p>\nafter\n<br />\n"
                             "</p>\n<dl>\n<dt>-c</dt>\n<dd>C.</dd>\n"
                             "</dl>\n<h3>Sub</h3>\n"
                             "<p>\nopen at the end\n<br />\n");

    // A list still open at the end is closed; a paragraph is not.
    ToolDoc list;
    kavel::addListItem(list, "-x", "X.");
    EXPECT_EQ(htmlBody(list), "<dl>\n<dt>-x</dt>\n<dd>X.</dd>\n</dl>\n");
}

TEST(HtmlToolDocPrinter, EmptyDocumentEscapesItsHeaderTexts) {
    ToolDoc doc;
    // Labels and punctuation around the empty name, date and version remain, which leaves the
    // blank before the dash and the lone comma.
    EXPECT_EQ(printed<HtmlToolDocPrinter_>(doc),
              HTML_HEAD + "<title> &mdash; </title>\n</head>\n<body>\n<h1></h1>\n<div></div>\n"
                          "<h2>Version</h2>\n<p>Last update: ,  version: </p>\n</body></html>");
    assign(doc.name, "a<b");
    assign(doc.version, "1 & \"2\"");
    // The date goes through the markup conversion as well as the escaping, so it comes out in a
    // strong element.
    assign(doc.date, "\\fBnow\\fP");
    std::string const page = printed<HtmlToolDocPrinter_>(doc);
    EXPECT_NE(page.find("<title>a&lt;b &mdash; </title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>a&lt;b</h1>"), std::string::npos);
    EXPECT_NE(page.find("<p>Last update: <strong>now</strong>, a&lt;b version: 1 &amp; &quot;2&quot;</p>"),
              std::string::npos);
}

TEST(ManToolDocPrinter, TitleLines) {
    ToolDoc doc;
    // The empty name leaves two blanks after .TH, and the third argument is a single blank because
    // name and version are joined by one. Section 1 is the default of a new document.
    EXPECT_EQ(printed<ManToolDocPrinter_>(doc), ".TH  1 \"\" \" \" \"\"\n.SH NAME\n \\- \n");
    assign(doc.name, "Join_Tool");
    assign(doc.shortDescription, "Orvan \\fBJoin\\fP");
    assign(doc.version, "0.2 []");
    assign(doc.date, "May 2024");
    assign(doc.manTitle, "Manual");
    doc.manSection = 8;
    // The name appears in three forms: upper case as the title, lower case before the version, and
    // as given in the NAME line. Font markup is kept, since man reads the same sequences.
    EXPECT_EQ(printed<ManToolDocPrinter_>(doc),
              ".TH JOIN_TOOL 8 \"May 2024\" \"join_tool 0.2 []\" \"Manual\"\n"
              ".SH NAME\nJoin_Tool \\- Orvan \\fBJoin\\fP\n");
}

TEST(ManToolDocPrinter, Entries) {
    ToolDoc doc;
    kavel::addText(doc, "before any heading", true);
    kavel::addSection(doc, "Options");
    // Here the flag acts before the text, unlike in HTML: "second" (true) is preceded by .sp and
    // "third" (false) by .br. Directly after a heading, or at the start, no separator is written.
    kavel::addText(doc, "first", false);
    kavel::addText(doc, "second", true);
    kavel::addText(doc, "third", false);
    kavel::addListItem(doc, "\\fB-t\\fP", "Threads \\- <n>.");
    kavel::addText(doc, "after", true);
    kavel::addSubSection(doc, "sub Section");
    kavel::addText(doc, "under", false);
    EXPECT_EQ(manBody(doc), "before any heading\n"
                            ".SH OPTIONS\nfirst\n.sp\nsecond\n.br\nthird\n"
                            ".TP\n\\fB-t\\fP\nThreads \\- <n>.\n"
                            ".sp\nafter\n"
                            ".SS sub Section\nunder\n");
}

TEST(ManToolDocPrinter, SampleDocument) {
    kavel_test::expectGolden("sample.1", printed<ManToolDocPrinter_>(kavel_test::sampleDoc()));
}

TEST(HtmlToolDocPrinter, SampleDocument) {
    kavel_test::expectGolden("sample.html", printed<HtmlToolDocPrinter_>(kavel_test::sampleDoc()));
}

} // namespace
