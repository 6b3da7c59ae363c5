/*
 * Writes a help document to a stream as one page: the head, the name and short description, the
 * entries in order, then a version section. print walks the entries once and keeps in two local
 * flags which block is open, so that each entry can close or continue what the one before it
 * began. Headings, lines and list items pass through _toHtml, which escapes them and supplies the
 * tags for their font escapes.
 */
#ifndef KAVEL_ARG_PARSE_HTML_TOOL_DOC_PRINTER_H
#define KAVEL_ARG_PARSE_HTML_TOOL_DOC_PRINTER_H

// Prints a help document as an HTML 4.01 Strict page; the markup of its texts becomes <strong> and <em>.

#include <kavel/arg_parse/help_text.h>
#include <kavel/arg_parse/tool_doc.h>
#include <kavel/arg_parse/xml_escape.h>

#include <ostream>
#include <string>
#include <vector>

namespace kavel {

class HtmlToolDocPrinter_ final : public ToolDocPrinter_ {
public:
    void print(std::ostream &stream, ToolDoc const &doc) override {
        stream << "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                  "\"http://www.w3.org/TR/html4/strict.dtd\">\n";
        stream << "<html lang=\"en\">\n<head>\n";
        stream << "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n";
        stream << "<title>";
        // A title element may hold no other elements, so its texts are escaped but their font
        // escapes are not turned into tags.
        _writeChars(stream, xmlEscape(doc.name));
        stream << " &mdash; ";
        _writeChars(stream, xmlEscape(doc.shortDescription));
        stream << "</title>\n</head>\n<body>\n";
        _writeElement(stream, "h1", doc.name);
        _writeElement(stream, "div", doc.shortDescription);

        // A paragraph may stay open at the end of the page (its end tag is optional); a list may not.
        bool paragraphOpen = false;
        // At most one of the two flags is true after each entry.
        bool listOpen = false;
        for (ToolDocEntry_ const *entry : doc.entries) {
            switch (entry->getType()) {
            case ToolDocEntry_::SECTION:
            case ToolDocEntry_::SUBSECTION:
                if (listOpen)
                    stream << "</dl>\n";
                if (paragraphOpen)
                    stream << "</p>\n";
                _writeElement(stream, entry->getType() == ToolDocEntry_::SECTION ? "h2" : "h3",
                              static_cast<ToolDocSection_ const *>(entry)->title);
                paragraphOpen = listOpen = false;
                break;
            case ToolDocEntry_::LINE: {
                auto const *line = static_cast<ToolDocLine_ const *>(entry);
                if (listOpen)
                    stream << "</dl>\n";
                listOpen = false;
                // Lines share one paragraph until a line with isParagraph ends it: "a" without it
                // and then "b" with it give one paragraph holding a, a line break and b.
                if (!paragraphOpen)
                    stream << "<p>\n";
                _writeChars(stream, _toHtml(line->text));
                stream << "\n" << (line->isParagraph ? "</p>\n" : "<br />\n");
                paragraphOpen = !line->isParagraph;
                break;
            }
            case ToolDocEntry_::LIST_ITEM: {
                auto const *item = static_cast<ToolDocListItem_ const *>(entry);
                if (paragraphOpen)
                    stream << "</p>\n";
                // Neighbouring items share one list; a line or a heading closes it.
                if (!listOpen)
                    stream << "<dl>\n";
                _writeElement(stream, "dt", item->term);
                _writeElement(stream, "dd", item->description);
                listOpen = true;
                paragraphOpen = false;
                break;
            }
            }
        }
        if (listOpen)
            stream << "</dl>\n";

        stream << "<h2>Version</h2>\n<p>Last update: ";
        _writeChars(stream, _toHtml(doc.date));
        stream << ", ";
        _writeChars(stream, xmlEscape(doc.name));
        stream << " version: ";
        _writeChars(stream, xmlEscape(doc.version));
        stream << "</p>\n</body></html>";
    }

    // Escapes first, then turns the font escapes into elements; escaping leaves backslashes alone.
    // Elements still open at the end stay open, and "\fP" with none open writes nothing.
    template <typename TText>
    std::string _toHtml(TText const &text) const {
        // Names of the open elements, innermost last. "\fP" closes just the innermost: in
        // "\fBa\fIb\fPc\fP" the c is still strong, and the last escape ends that.
        std::vector<std::string> open;
        // In the other order the angle brackets of the new tags would be escaped too. The return
        // type is spelled out because the returns below mix std::string and a literal.
        return _convertRoffMarkup(xmlEscape(text), [&open](RoffPieceKind_ kind) -> std::string {
            // _convertRoffMarkup passes only the three font kinds, so what is neither plain nor
            // bold is italic.
            if (kind != ROFF_PLAIN_) {
                open.push_back(kind == ROFF_BOLD_ ? "strong" : "em");
                return "<" + open.back() + ">";
            }
            if (open.empty())
                return "";
            // Built before pop_back, which destroys the name it reads.
            std::string const close = "</" + open.back() + ">";
            open.pop_back();
            return close;
        });
    }

private:
    template <typename TText>
    void _writeElement(std::ostream &stream, char const *element, TText const &text) const {
        // The name is repeated in the end tag, so it cannot carry attributes.
        stream << "<" << element << ">";
        _writeChars(stream, _toHtml(text));
        stream << "</" << element << ">\n";
    }
};

} // namespace kavel

#endif
