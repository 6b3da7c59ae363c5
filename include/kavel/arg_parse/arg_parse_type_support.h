#ifndef KAVEL_ARG_PARSE_ARG_PARSE_TYPE_SUPPORT_H
#define KAVEL_ARG_PARSE_ARG_PARSE_TYPE_SUPPORT_H

// Reading texts as numbers: a text is castable to T when standard formatted extraction of a T succeeds
// and consumes the whole text ("42" and " 42" are, "42 " and "4.2" are not castable to int).

#include <kavel/basic/basic_exception.h>

#include <sstream>
#include <string>

namespace kavel {

template <typename TTarget>
bool _readWhole(TTarget &target, std::string const &text) {
    std::istringstream stream(text);
    stream >> target;
    return !stream.fail() && stream.peek() == std::istringstream::traits_type::eof();
}

template <typename T>
bool _isCastable(std::string const &text) {
    T value{};
    return _readWhole(value, text);
}

// Call only on a text that _isCastable accepts; anything else is a broken precondition.
template <typename T>
T _cast(std::string const &text) {
    T value{};
    bool const result = _readWhole(value, text);
    KAVEL_CHECK("arg_parse/arg_parse_type_support", result, "could not cast %s", text.c_str());
    return value;
}

// The target may be written even when the text is not castable.
inline bool _tryCast(unsigned &target, std::string const &text) {
    return _readWhole(target, text);
}

} // namespace kavel

#endif
