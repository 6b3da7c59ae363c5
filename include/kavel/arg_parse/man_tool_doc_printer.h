/*
 * Writes one document to the stream in a single forward pass: the title line, a NAME section built
 * from the header fields, then the entries in their stored order. Each entry's type code selects
 * the roff requests placed around its text. The only state carried from one entry to the next is
 * whether a heading has just been written.
 */
#ifndef KAVEL_ARG_PARSE_MAN_TOOL_DOC_PRINTER_H
#define KAVEL_ARG_PARSE_MAN_TOOL_DOC_PRINTER_H

// Prints a help document as a man page. The document's markup already is roff, so texts pass unchanged.

#include <kavel/arg_parse/help_text.h>
#include <kavel/arg_parse/tool_doc.h>

#include <ostream>
#include <string>

namespace kavel {

class ManToolDocPrinter_ final : public ToolDocPrinter_ {
public:
    void print(std::ostream &stream, ToolDoc const &doc) override {
        // The quotes keep a field with blanks together as one argument. Name Foo, section 1 and
        // version 1.2 begin the line with .TH FOO 1, and its fourth argument is "foo 1.2".
        stream << ".TH ";
        _writeChars(stream, _upperCase(doc.name));
        stream << " " << doc.manSection << " \"";
        _writeChars(stream, doc.date);
        stream << "\" \"";
        _writeChars(stream, _lowerCase(doc.name));
        stream << " ";
        _writeChars(stream, doc.version);
        stream << "\" \"";
        _writeChars(stream, doc.manTitle);
        stream << "\"\n";

        stream << ".SH NAME\n";
        _writeChars(stream, doc.name);
        stream << " \\- ";
        _writeChars(stream, doc.shortDescription);
        stream << "\n";
        stream.flush();

        // Right after a heading a line needs no break request of its own.
        bool afterHeading = true;
        for (ToolDocEntry_ const *entry : doc.entries) {
            switch (entry->getType()) {
            case ToolDocEntry_::SECTION:
                stream << ".SH ";
                _writeChars(stream, _upperCase(static_cast<ToolDocSection_ const *>(entry)->title));
                stream << "\n";
                afterHeading = true;
                break;
            case ToolDocEntry_::SUBSECTION:
                stream << ".SS ";
                // The cast to the section class holds because the subsection class derives from
                // it.
                _writeChars(stream, static_cast<ToolDocSection_ const *>(entry)->title);
                stream << "\n";
                afterHeading = true;
                break;
            case ToolDocEntry_::LINE: {
                auto const *line = static_cast<ToolDocLine_ const *>(entry);
                // Without a request, roff would fill this text into the preceding output line.
                if (!afterHeading)
                    stream << (line->isParagraph ? ".sp\n" : ".br\n");
                _writeChars(stream, line->text);
                stream << "\n";
                afterHeading = false;
                break;
            }
            case ToolDocEntry_::LIST_ITEM: {
                auto const *item = static_cast<ToolDocListItem_ const *>(entry);
                // The request takes the next input line as the tag and what follows as its
                // indented body, so the term must come first, on its own line.
                stream << ".TP\n";
                _writeChars(stream, item->term);
                stream << "\n";
                _writeChars(stream, item->description);
                stream << "\n";
                // A text line that follows must start with a break, or it would run on in this
                // description.
                afterHeading = false;
                break;
            }
            }
        }
    }
};

} // namespace kavel

#endif
