#ifndef KAVEL_ARG_PARSE_TEXT_TOOL_DOC_PRINTER_H
#define KAVEL_ARG_PARSE_TEXT_TOOL_DOC_PRINTER_H

// Prints a help document as terminal text: wrapped to the width of the terminal on standard output
// (clamped to 40-120 columns), with ANSI bold and underline only when standard output is a terminal.

#include <kavel/arg_parse/help_text.h>
#include <kavel/arg_parse/tool_doc.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kavel {

class TextToolDocPrinter_ final : public ToolDocPrinter_ {
public:
    std::uint32_t lineWidth = 0; // widest column a text line may reach
    std::uint32_t defaultWidth = 80;
    std::uint32_t maxWidth = 120;
    std::uint32_t minWidth = 40;
    std::uint32_t leftIndent = 4;
    std::uint32_t termGap = 2; // least blanks between a term and its description
    std::uint32_t rightMargin = 2;
    std::uint32_t termColumnWidth = 4;
    std::uint32_t descriptionWidth = 0; // width of the description column; computed, never read
    std::uint32_t descriptionColumn = 0;

    TextToolDocPrinter_() {
        winsize size{};
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size); // no terminal leaves the columns at 0
        std::uint32_t width = size.ws_col != 0 ? size.ws_col : defaultWidth;
        width = width < minWidth ? minWidth : width > maxWidth ? maxWidth : width;
        lineWidth = width - rightMargin;
        descriptionColumn = leftIndent + termColumnWidth + termGap;
        descriptionWidth = width - 2 * rightMargin - leftIndent - termColumnWidth - termGap;
    }

    void print(std::ostream &stream, ToolDoc const &doc) override {
        _writeChars(stream, doc.name);
        if (!empty(doc.shortDescription)) {
            stream << " - ";
            _writeChars(stream, doc.shortDescription);
        }
        stream << "\n";
        std::uint32_t rule = _textWidth(doc.name);
        if (!empty(doc.shortDescription))
            rule += 3 + _textWidth(doc.shortDescription);
        stream << std::string(rule, '=') << "\n";

        bool paragraphEnded = false;
        for (ToolDocEntry_ const *entry : doc.entries) {
            switch (entry->getType()) {
            case ToolDocEntry_::SECTION:
                stream << "\n";
                _writeChars(stream, _ansiOnTerminal(ANSI_BOLD_));
                _writeChars(stream, _upperCase(static_cast<ToolDocSection_ const *>(entry)->title));
                _writeChars(stream, _ansiOnTerminal(ANSI_RESET_));
                stream << "\n";
                paragraphEnded = false;
                break;
            case ToolDocEntry_::SUBSECTION:
                _printSubSection(stream, *static_cast<ToolDocSection_ const *>(entry));
                paragraphEnded = false;
                break;
            case ToolDocEntry_::LINE: {
                auto const *line = static_cast<ToolDocLine_ const *>(entry);
                if (paragraphEnded)
                    stream << "\n";
                stream << std::string(leftIndent, ' ');
                _printText(stream, line->text, leftIndent);
                paragraphEnded = line->isParagraph;
                break;
            }
            case ToolDocEntry_::LIST_ITEM: {
                auto const *item = static_cast<ToolDocListItem_ const *>(entry);
                if (paragraphEnded)
                    stream << "\n";
                _printListItem(stream, *item);
                paragraphEnded = false;
                break;
            }
            }
        }

        stream << "\n";
        _writeChars(stream, _ansiOnTerminal(ANSI_BOLD_));
        stream << "VERSION";
        _writeChars(stream, _ansiOnTerminal(ANSI_RESET_));
        stream << "\n";
        stream << std::string(leftIndent, ' ');
        _writeChars(stream, doc.name);
        stream << " version: ";
        _writeChars(stream, doc.version);
        stream << "\n" << std::string(leftIndent, ' ') << "Last update ";
        _writeChars(stream, doc.date);
        stream << "\n";
    }

    // Writes the words of text, wrapped at lineWidth; the cursor stands at column indent. A text without
    // words writes nothing, not even a line end.
    template <typename TText>
    void _printText(std::ostream &stream, TText const &text, std::uint32_t indent) {
        std::vector<std::string> const words = _splitWords(text);
        if (words.empty())
            return;

        std::uint32_t pos = indent;
        _writeChars(stream, _toText(words[0]));
        pos += _textWidth(words[0]);
        // A first word longer than the line still stands on it; the next word goes to a fresh line.
        if (pos > lineWidth) {
            stream << "\n" << std::string(indent, ' ');
            pos = indent;
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            std::uint32_t const width = _textWidth(words[i]);
            if (pos + 1 + width > lineWidth) {
                stream << "\n" << std::string(indent, ' ');
                _writeChars(stream, _toText(words[i]));
                pos = indent + width;
            } else {
                stream << " ";
                _writeChars(stream, _toText(words[i]));
                pos += 1 + width;
            }
        }
        stream << "\n";
    }

    void _printSubSection(std::ostream &stream, ToolDocSection_ const &section) {
        stream << "\n";
        _writeChars(stream, _ansiOnTerminal(ANSI_BOLD_));
        stream << std::string(leftIndent / 2, ' ');
        _writeChars(stream, section.title);
        _writeChars(stream, _ansiOnTerminal(ANSI_RESET_));
        stream << "\n";
    }

    // Font escapes become ANSI sequences on a terminal and vanish elsewhere; the test is made for every
    // escape, on standard output, whatever stream the text is written to.
    template <typename TText>
    std::string _toText(TText const &text) const {
        return _convertRoffMarkup(text, [](RoffPieceKind_ kind) {
            return _ansiOnTerminal(kind == ROFF_BOLD_     ? ANSI_BOLD_
                                   : kind == ROFF_ITALIC_ ? ANSI_UNDERLINE_
                                                          : ANSI_RESET_);
        });
    }

    // Columns the text takes on the terminal: escapes of the font count 0, "\-" and "\\" count 1, a
    // backslash with another character counts 1 (although both are shown), except at the very end, where
    // it counts 2.
    template <typename TText>
    static std::uint32_t _textWidth(TText const &text) {
        std::uint32_t width = 0;
        _scanRoffMarkup(_textBegin(text), _textEnd(text), [&width](RoffPiece_ const &piece) {
            switch (piece.kind) {
            case ROFF_COPY_:
                if (piece.length == 2)
                    width += piece.atEnd && piece.first[1] != '\\' ? 2 : 1;
                else
                    width += static_cast<std::uint32_t>(piece.length);
                break;
            case ROFF_DASH_:
                width += 1;
                break;
            case ROFF_BOLD_:
            case ROFF_ITALIC_:
            case ROFF_PLAIN_:
                break;
            }
        });
        return width;
    }

private:
    static constexpr char const *ANSI_BOLD_ = "\033[1m";
    static constexpr char const *ANSI_UNDERLINE_ = "\033[4m";
    static constexpr char const *ANSI_RESET_ = "\033[0m";

    static std::string _ansiOnTerminal(char const *sequence) { return isatty(STDOUT_FILENO) ? sequence : ""; }

    // Words at blank, tab, line end, vertical tab, form feed and carriage return.
    template <typename TText>
    static std::vector<std::string> _splitWords(TText const &text) {
        std::vector<std::string> words;
        std::string word;
        for (char const *p = _textBegin(text); p != _textEnd(text); ++p) {
            if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += *p;
            }
        }
        if (!word.empty())
            words.push_back(word);
        return words;
    }

    // The description shares the term's line when the term leaves termGap blanks before descriptionColumn;
    // the term's stored length decides, markup included.
    void _printListItem(std::ostream &stream, ToolDocListItem_ const &item) {
        stream << std::string(leftIndent, ' ');
        _writeChars(stream, _toText(item.term));
        std::uint32_t const termLength =
            static_cast<std::uint32_t>(_textEnd(item.term) - _textBegin(item.term));
        if (leftIndent + termLength + termGap > descriptionColumn)
            stream << "\n" << std::string(descriptionColumn, ' ');
        else
            stream << std::string(descriptionColumn - (leftIndent + termLength), ' ');
        _printText(stream, item.description, descriptionColumn);
    }
};

} // namespace kavel

#endif
