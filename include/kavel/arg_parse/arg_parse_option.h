#ifndef KAVEL_ARG_PARSE_ARG_PARSE_OPTION_H
#define KAVEL_ARG_PARSE_ARG_PARSE_OPTION_H

// A named option: an argument with a short and a long name, or a flag that takes no value. An option
// with both names empty is unreachable from the command line and serves as a heading of the help.

#include <kavel/arg_parse/arg_parse_argument.h>
#include <kavel/basic/basic_exception.h>

#include <sstream>
#include <string>

namespace kavel {

class ArgParseOption : public ArgParseArgument {
public:
    std::string shortName; // used after one dash; may be empty
    std::string longName;  // used after two dashes; may be empty
    bool isFlag = false;
    bool isRequired = false;
    bool hidden = false; // left out of the help; still parsed

    ArgParseOption(std::string shortName_, std::string longName_, std::string helpText_,
                   ArgumentType argumentType_, std::string label_ = std::string(), bool isList_ = false,
                   unsigned numberOfValues = 1)
        : ArgParseArgument(argumentType_, std::move(label_), isList_, numberOfValues),
          shortName(std::move(shortName_)), longName(std::move(longName_)) {
        helpText = std::move(helpText_);
    }

    // A flag holds "true" or "false" and defaults to "false".
    ArgParseOption(std::string shortName_, std::string longName_, std::string helpText_)
        : ArgParseOption(std::move(shortName_), std::move(longName_), std::move(helpText_), STRING) {
        isFlag = true;
        defaultValue.push_back("false");
        setValidValues(*this, "true false");
    }
};

// The value is formatted as a text stream formats it and must pass the option's own checks.
template <typename TValue>
void setDefaultValue(ArgParseOption &me, TValue const &value) {
    std::ostringstream stream;
    stream << value;
    me.defaultValue.assign(1, stream.str());
    try {
        _checkValue(me, me.defaultValue[0], 0);
    } catch (ParseError const &e) {
        KAVEL_FAIL("arg_parse/arg_parse_option", "Default value does not satisfy the restrictions:\n %s",
                   e.what());
    }
}

} // namespace kavel

#endif
