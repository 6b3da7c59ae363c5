#ifndef KAVEL_ARG_PARSE_HELP_TEXT_H
#define KAVEL_ARG_PARSE_HELP_TEXT_H

// Texts of the help: byte access, case changes, and the roff font escapes \fB (bold), \fI (italic),
// \fP (plain) and \- (a dash) that they may carry. Every printer converts the escapes its own way; they
// all cut a text into the same pieces, here.

#include <kavel/sequence/string_base.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace kavel {

// The bytes of a text, a standard string or a library string of char alike.
inline char const *_textBegin(std::string const &text) {
    return text.data();
}
inline char const *_textEnd(std::string const &text) {
    return text.data() + text.size();
}

template <typename TSpec>
char const *_textBegin(String<char, TSpec> const &text) {
    return text.begin();
}

template <typename TSpec>
char const *_textEnd(String<char, TSpec> const &text) {
    return text.end();
}

enum RoffPieceKind_ {
    ROFF_COPY_,   // copied as it stands: a plain character, a lone backslash at the end, an unknown escape
    ROFF_DASH_,   // "\-"
    ROFF_BOLD_,   // "\fB"
    ROFF_ITALIC_, // "\fI"
    ROFF_PLAIN_   // "\fP"
};

struct RoffPiece_ {
    RoffPieceKind_ kind;
    char const *first;
    std::size_t length;
    bool atEnd; // the piece ends the text
};

// Calls visit(piece) for each piece of [first, last) from left to right. A backslash takes the next
// character with it ("\\" is one piece of two backslashes); "\f" takes one more, and "\f" at the very end
// is a piece of two characters.
template <typename TVisit>
void _scanRoffMarkup(char const *first, char const *last, TVisit &&visit) {
    while (first != last) {
        std::size_t const left = static_cast<std::size_t>(last - first);
        RoffPiece_ piece{ROFF_COPY_, first, 1, false};
        if (*first == '\\' && left >= 2) {
            piece.length = 2;
            if (first[1] == '-') {
                piece.kind = ROFF_DASH_;
            } else if (first[1] == 'f' && left >= 3) {
                piece.length = 3;
                if (first[2] == 'B')
                    piece.kind = ROFF_BOLD_;
                else if (first[2] == 'I')
                    piece.kind = ROFF_ITALIC_;
                else if (first[2] == 'P')
                    piece.kind = ROFF_PLAIN_;
            }
        }
        first += piece.length;
        piece.atEnd = first == last;
        visit(piece);
    }
}

// The text with "\-" turned into "-", each font escape replaced by font(kind) and everything else copied.
template <typename TText, typename TFont>
std::string _convertRoffMarkup(TText const &text, TFont &&font) {
    std::string result;
    _scanRoffMarkup(_textBegin(text), _textEnd(text), [&result, &font](RoffPiece_ const &piece) {
        if (piece.kind == ROFF_COPY_)
            result.append(piece.first, piece.length);
        else if (piece.kind == ROFF_DASH_)
            result += '-';
        else
            result += font(piece.kind);
    });
    return result;
}

// Copies of the text with every byte passed through the C library's toupper or tolower.
template <typename TText, typename TChange>
std::string _changeCase(TText const &text, TChange change) {
    std::string result(_textBegin(text), _textEnd(text));
    for (char &c : result)
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return result;
}

template <typename TText>
std::string _upperCase(TText const &text) {
    return _changeCase(text, [](unsigned char c) { return std::toupper(c); });
}

template <typename TText>
std::string _lowerCase(TText const &text) {
    return _changeCase(text, [](unsigned char c) { return std::tolower(c); });
}

} // namespace kavel

#endif
