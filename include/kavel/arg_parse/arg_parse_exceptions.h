#ifndef KAVEL_ARG_PARSE_ARG_PARSE_EXCEPTIONS_H
#define KAVEL_ARG_PARSE_ARG_PARSE_EXCEPTIONS_H

#include <stdexcept>
#include <string>

// Exceptions of a command-line parse. They never leave the parser: it prints their text and returns 1.
namespace kavel {

class ParseError : public std::runtime_error {
public:
    explicit ParseError(std::string const &message) : std::runtime_error(message) {}
};

class InvalidOption : public ParseError {
public:
    explicit InvalidOption(std::string const &option) : ParseError("illegal option -- " + option) {}
};

class MissingArgument : public ParseError {
public:
    explicit MissingArgument(std::string const &option)
        : ParseError("option requires an argument -- " + option) {}
};

} // namespace kavel

#endif
