/*
 * Builds the one document that the HTML, man and text printer tests all render, so any change to
 * it alters every golden file made from it.
 */
#ifndef KAVEL_TESTS_ARG_PARSE_SAMPLE_DOC_H
#define KAVEL_TESTS_ARG_PARSE_SAMPLE_DOC_H

// A small help document with every kind of entry, markup, and characters that HTML must escape; the
// printers' golden files under golden/ show it in each format.

#include <kavel/arg_parse/tool_doc.h>

namespace kavel_test {

// Each call builds a new document. The add functions append, so their order here is the order on
// the page.
inline kavel::ToolDoc sampleDoc() {
    kavel::ToolDoc doc;
    assign(doc.name, "join");
    assign(doc.shortDescription, "Orvan Join");
    assign(doc.version, "0.2 []");
    assign(doc.date, "May 2024");
    assign(doc.manTitle, "Orvan Manual");
    assign(doc.category, "Databases");

    kavel::addSection(doc, "Synopsis");
    kavel::addText(doc, "\\fBjoin\\fP [\\fIOPTIONS\\fP] <\\fIDATABASE FILE\\fP> <\\fIERRORS\\fP>", false);
    kavel::addSection(doc, "Description");
    // Longer than a text line of 78 columns, so the text printer has to wrap it.
    kavel::addText(doc,
                   "Reads a database of named entries and writes every pair of distinct entries whose edit "
                   "distance is at most \\fIERRORS\\fP to the result file, together with each entry paired "
                   "with itself.",
                   true);
    kavel::addText(doc, "Pairs are written by name & in both orders: \"a:b\" and 'b:a'.", true);
    kavel::addSubSection(doc, "Options:");
    kavel::addListItem(doc, "\\fB-h\\fP, \\fB--help\\fP", "Displays this help message.");
    kavel::addListItem(doc, "\\fB-t\\fP, \\fB--threads\\fP \\fINUM\\fP",
                       "Specify the number of threads to use. In range [1..64]. Default: \\fI8\\fP.");
    // Off a terminal this short term leaves room for its description on the same line; the
    // marked-up terms above push theirs to the next one.
    kavel::addListItem(doc, "-g", "Required if the db contains more than 16M entries.");
    // Follows a list item directly, so the HTML printer must close the list before it opens a
    // paragraph.
    kavel::addText(doc, "Values below \\fB0\\fP are refused \\- so are values > 64.", false);
    kavel::addSection(doc, "Exit status");
    kavel::addText(doc, "0 on success,", false);
    kavel::addText(doc, "1 on error.", true);
    return doc;
}

} // namespace kavel_test

#endif
