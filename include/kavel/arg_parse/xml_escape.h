#ifndef KAVEL_ARG_PARSE_XML_ESCAPE_H
#define KAVEL_ARG_PARSE_XML_ESCAPE_H

#include <kavel/arg_parse/help_text.h>

#include <string>

namespace kavel {

// The text with the five XML special characters replaced by their entities; every other byte is copied.
template <typename TText>
std::string xmlEscape(TText const &text) {
    std::string result;
    for (char const *p = _textBegin(text); p != _textEnd(text); ++p) {
        switch (*p) {
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&apos;";
            break;
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            result += *p;
        }
    }
    return result;
}

} // namespace kavel

#endif
