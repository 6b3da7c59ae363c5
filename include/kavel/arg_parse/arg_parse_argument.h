#ifndef KAVEL_ARG_PARSE_ARG_PARSE_ARGUMENT_H
#define KAVEL_ARG_PARSE_ARG_PARSE_ARGUMENT_H

// A positional argument (and the value part of every option): its type, values, defaults, bounds,
// valid values and file extensions, and the checks a value given on the command line must pass.

#include <kavel/arg_parse/arg_parse_exceptions.h>
#include <kavel/arg_parse/arg_parse_type_support.h>
#include <kavel/arg_parse/help_text.h>
#include <kavel/basic/basic_exception.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavel {

// Fatal reports name the module in which the check lives.
inline constexpr char const *ARG_PARSE_ARGUMENT_MODULE_ = "arg_parse/arg_parse_argument";

class ArgParseArgument {
public:
    enum ArgumentType : std::int32_t {
        STRING,
        INTEGER,
        INT64,
        DOUBLE,
        INPUT_FILE,
        OUTPUT_FILE,
        INPUT_PREFIX,
        OUTPUT_PREFIX
    };

    ArgumentType argumentType;
    unsigned _numberOfValues;
    std::string label;
    bool isList;
    std::vector<std::string> defaultValue;
    std::vector<std::string> value;
    // By position; filled from the hidden extension override option before the values are checked.
    std::vector<std::string> extensionOverrides;
    std::string minValue; // empty: unbounded
    std::string maxValue; // empty: unbounded
    // For the file types: the allowed file extensions.
    std::vector<std::string> validValues;
    std::vector<std::string> tags;
    std::string helpText;

    explicit ArgParseArgument(ArgumentType argumentType_, std::string label_ = std::string(),
                              bool isList_ = false, unsigned numberOfValues = 1)
        : argumentType(argumentType_), _numberOfValues(numberOfValues), label(std::move(label_)),
          isList(isList_) {}
};

inline bool _isNumericType(ArgParseArgument::ArgumentType type) {
    return type == ArgParseArgument::INTEGER || type == ArgParseArgument::INT64 ||
           type == ArgParseArgument::DOUBLE;
}

inline bool _isFileType(ArgParseArgument::ArgumentType type) {
    return type == ArgParseArgument::INPUT_FILE || type == ArgParseArgument::OUTPUT_FILE;
}

inline bool _isPrefixType(ArgParseArgument::ArgumentType type) {
    return type == ArgParseArgument::INPUT_PREFIX || type == ArgParseArgument::OUTPUT_PREFIX;
}

inline bool isListArgument(ArgParseArgument const &me) {
    return me.isList;
}

inline std::string _typeToString(ArgParseArgument const &me) {
    switch (me.argumentType) {
    case ArgParseArgument::STRING:
        return "string";
    case ArgParseArgument::INTEGER:
        return "integer";
    case ArgParseArgument::INT64:
        return "int64";
    case ArgParseArgument::DOUBLE:
        return "double";
    case ArgParseArgument::INPUT_FILE:
        return "inputfile";
    case ArgParseArgument::OUTPUT_FILE:
        return "outputfile";
    case ArgParseArgument::INPUT_PREFIX:
        return "inputprefix";
    case ArgParseArgument::OUTPUT_PREFIX:
        return "outputprefix";
    }
    return "unknown";
}

// The value given at argNo, else the default at argNo.
inline std::string const &getArgumentValue(ArgParseArgument const &me, std::size_t argNo) {
    KAVEL_CHECK(ARG_PARSE_ARGUMENT_MODULE_, argNo < me.value.size() || argNo < me.defaultValue.size(),
                "ArgParseArgument: No value set for index %d", static_cast<int>(argNo));
    return argNo < me.value.size() ? me.value[argNo] : me.defaultValue[argNo];
}

// A non-list argument keeps only its last occurrence: a full set of values is dropped before the next.
inline void _assignArgumentValue(ArgParseArgument &me, std::string const &text) {
    if (!me.isList && me.value.size() == me._numberOfValues)
        me.value.clear();
    me.value.push_back(text);
}

// Both bounds set: the minimum must lie strictly below the maximum.
template <typename TIntervalBorder>
void _intervalAssert(std::string const &minValueAsString, std::string const &maxValueAsString) {
    if (minValueAsString.empty() || maxValueAsString.empty())
        return;
    KAVEL_CHECK(ARG_PARSE_ARGUMENT_MODULE_,
                _cast<TIntervalBorder>(minValueAsString) < _cast<TIntervalBorder>(maxValueAsString),
                "The interval [%s:%s] is empty. Please specify a valid, non-empty interval.",
                minValueAsString.c_str(), maxValueAsString.c_str());
}

// A bound must be castable to the argument's number type; the failure texts name the expression as
// written for each type.
template <typename T>
void _checkBoundCastable(std::string const &bound, char const *conditionText, char const *message) {
    bool const castable = _isCastable<T>(bound);
    bool const reported = message == nullptr ? ClassTest::testTrue(ARG_PARSE_ARGUMENT_MODULE_, __LINE__,
                                                                   castable, conditionText, nullptr)
                                             : ClassTest::testTrue(ARG_PARSE_ARGUMENT_MODULE_, __LINE__,
                                                                   castable, conditionText, "%s", message);
    if (!reported)
        ClassTest::fail();
}

template <typename T>
void _checkMinValue(ArgParseArgument const &me, std::string const &minValue, char const *conditionText) {
    _checkBoundCastable<T>(minValue, conditionText, nullptr);
    _intervalAssert<T>(minValue, me.maxValue);
}

template <typename T>
void _checkMaxValue(ArgParseArgument const &me, std::string const &maxValue, char const *conditionText,
                    char const *message) {
    _checkBoundCastable<T>(maxValue, conditionText, message);
    _intervalAssert<T>(me.minValue, maxValue);
}

[[noreturn]] inline void _failNonNumericBound() {
    KAVEL_FAIL(ARG_PARSE_ARGUMENT_MODULE_, "min/max values are not applicable to non numeric arguments");
}

inline void setMinValue(ArgParseArgument &me, std::string const &minValue) {
    switch (me.argumentType) {
    case ArgParseArgument::DOUBLE:
        _checkMinValue<double>(me, minValue, "_isCastable<double>(minValue)");
        break;
    case ArgParseArgument::INTEGER:
        _checkMinValue<int>(me, minValue, "_isCastable<int>(minValue)");
        break;
    case ArgParseArgument::INT64:
        _checkMinValue<long>(me, minValue, "_isCastable<__int64>(minValue)");
        break;
    default:
        _failNonNumericBound();
    }
    me.minValue = minValue;
}

inline void setMaxValue(ArgParseArgument &me, std::string const &maxValue) {
    switch (me.argumentType) {
    case ArgParseArgument::DOUBLE:
        _checkMaxValue<double>(me, maxValue, "_isCastable<double>(maxValue)",
                               "The maximal value for a double argument must be double.");
        break;
    case ArgParseArgument::INTEGER:
        _checkMaxValue<int>(me, maxValue, "_isCastable<int>(maxValue)",
                            "The maximal value for an integer argument must be an integer");
        break;
    case ArgParseArgument::INT64:
        _checkMaxValue<long>(me, maxValue, "_isCastable<__int64>(maxValue)",
                             "The maximal value for a 64 bit integer argument must be an 64 bit integer");
        break;
    default:
        _failNonNumericBound();
    }
    me.maxValue = maxValue;
}

// Valid values of number arguments would never be consulted by a check (INT64 ones are stored anyway).
inline void _failIfValidValuesRefused(ArgParseArgument const &me) {
    if (me.argumentType == ArgParseArgument::INTEGER || me.argumentType == ArgParseArgument::DOUBLE)
        KAVEL_FAIL(ARG_PARSE_ARGUMENT_MODULE_,
                   "ArgParseArgument does not support setting valid values for numeric arguments.");
}

// Splits at single blanks: every blank ends a token, so two blanks in a row give an empty valid value;
// only a trailing empty token is dropped.
inline void setValidValues(ArgParseArgument &me, std::string const &text) {
    std::vector<std::string> values;
    std::string token;
    for (char c : text) {
        if (c == ' ') {
            values.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        values.push_back(token);
    _failIfValidValuesRefused(me);
    me.validValues = values;
}

inline bool _endsWith(std::string const &text, std::string const &suffix) {
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The extension of the file value at pos: the override when one is given, else the first valid value
// that ends the (lower-cased) path, else, without valid values, the text after the path's last dot.
inline std::string getFileExtension(ArgParseArgument const &me, std::size_t pos) {
    if (!_isFileType(me.argumentType))
        KAVEL_FAIL(ARG_PARSE_ARGUMENT_MODULE_, "Cannot get file extension from non-file argument/option.");

    if (pos < me.extensionOverrides.size()) {
        std::string const &ext = me.extensionOverrides[pos];
        return ext.empty() || ext[0] == '.' ? ext : "." + ext;
    }

    std::string const &path = getArgumentValue(me, pos);
    if (path.empty())
        return std::string();

    if (me.validValues.empty()) {
        std::size_t const dot = path.rfind('.');
        return dot == std::string::npos ? std::string() : path.substr(dot + 1);
    }

    for (std::string const &valid : me.validValues) {
        std::size_t const n = std::min(path.size(), valid.size());
        if (_lowerCase(path.substr(path.size() - n)) == valid)
            return valid;
    }
    return std::string();
}

template <typename T>
void _checkNumericArgument(ArgParseArgument const &me, std::string const &text) {
    if (!_isCastable<T>(text))
        throw ParseError("the given value '" + text + "' cannot be casted to " + _typeToString(me));

    T const value = _cast<T>(text);
    bool const inside = (me.minValue.empty() || _cast<T>(me.minValue) <= value) &&
                        (me.maxValue.empty() || value <= _cast<T>(me.maxValue));
    if (!inside)
        throw ParseError("the given value '" + text + "' is not in the interval [" +
                         (me.minValue.empty() ? "-inf" : me.minValue) + ":" +
                         (me.maxValue.empty() ? "+inf" : me.maxValue) + "]");
}

inline bool _fitsValidValue(ArgParseArgument const &me, std::string const &valid, std::string const &text,
                            std::size_t pos) {
    if (!_isFileType(me.argumentType))
        return valid == text;
    // The extension comes from the stored value at pos, so an override takes part.
    return _endsWith(_lowerCase(getFileExtension(me, pos)), _lowerCase(valid));
}

inline void _checkStringRestrictions(ArgParseArgument const &me, std::string const &text, std::size_t pos) {
    if (me.validValues.empty() || _isPrefixType(me.argumentType))
        return;
    for (std::string const &valid : me.validValues)
        if (_fitsValidValue(me, valid, text, pos))
            return;

    bool const isFile = _isFileType(me.argumentType);
    std::string message =
        isFile ? "the given path '" + text + "' does not have one of the valid file extensions ["
               : "the given value '" + text + "' is not in the list of allowed values [";
    for (std::size_t i = 0; i < me.validValues.size(); ++i)
        message += (i == 0 ? "" : ", ") + std::string(isFile ? "*" : "") + me.validValues[i];
    message += "]";
    if (pos < me.extensionOverrides.size())
        message += "; the file extension was overridden to be '" + getFileExtension(me, pos) + "'";
    throw ParseError(message);
}

// Throws ParseError when the value at pos breaks the argument's restrictions.
inline void _checkValue(ArgParseArgument const &me, std::string const &text, std::size_t pos) {
    switch (me.argumentType) {
    case ArgParseArgument::INTEGER:
        _checkNumericArgument<int>(me, text);
        break;
    case ArgParseArgument::INT64:
        _checkNumericArgument<long>(me, text);
        break;
    case ArgParseArgument::DOUBLE:
        _checkNumericArgument<double>(me, text);
        break;
    default:
        _checkStringRestrictions(me, text, pos);
    }
}

} // namespace kavel

#endif
