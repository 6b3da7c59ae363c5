#ifndef KAVEL_ARG_PARSE_ARG_PARSE_PARSE_H
#define KAVEL_ARG_PARSE_ARG_PARSE_PARSE_H

// Reads a command line into a declared parser, checks every value and decides what the tool does next:
// run (0), or stop after an error (1), the help (2), the version (3), the tool description (4) or an
// exported help (5). Every message goes to the error stream; no parser exception leaves parse.

#include <kavel/arg_parse/arg_parse_ctd.h>
#include <kavel/arg_parse/arg_parse_doc.h>
#include <kavel/arg_parse/argument_parser.h>
#include <kavel/system/ostream_write.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace kavel {

// The scanning state of one parse.
class ArgumentParserHelper_ {
public:
    ArgumentParser &parser;
    int argc;
    char const **argv;
    bool seenDashDash = false;         // after "--" every element is positional
    std::uint64_t positionalCount = 0; // arguments filled so far; a list argument stays current

    ArgumentParserHelper_(ArgumentParser &parser_, int argc_, char const **argv_)
        : parser(parser_), argc(argc_), argv(argv_) {}

    void parseArgs() {
        if (empty(parser.toolDoc.name)) {
            std::string const path = argv[0];
            std::size_t const slash = path.find_last_of("/\\");
            assign(parser.toolDoc.name, slash == std::string::npos ? path : path.substr(slash + 1));
        }
        for (int index = 1; index < argc; ++index) {
            std::string const element = argv[index];
            if (seenDashDash || element.empty() || element[0] != '-')
                _addPositional(element);
            else if (element == "--")
                seenDashDash = true;
            else if (element == "-")
                throw InvalidOption("-");
            else if (element[1] == '-')
                handleLongOption(index, element);
            else
                handleShortOption(index, element);
        }
    }

    // "--name" or "--name=value"; a short name is accepted after two dashes too.
    void handleLongOption(int &index, std::string const &text) {
        std::size_t const equals = text.find('=');
        std::string const name = text.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (!hasOption(parser, name))
            throw InvalidOption(name);
        ArgParseOption &option = getOption(parser, name);

        if (equals != std::string::npos) {
            // The text after "=" is one value, even for a flag.
            if (option._numberOfValues != 1)
                throw MissingArgument(name);
            _assignArgumentValue(option, text.substr(equals + 1));
        } else if (option.isFlag) {
            _assignArgumentValue(option, "true");
        } else {
            _takeValues(index, option, name);
        }
    }

    // A group of names after one dash, each the longest that is registered: "-gl" is two flags, "-sl" one
    // option. A valued option must end the group and takes the following elements as its values.
    void handleShortOption(int &index, std::string const &text) {
        std::size_t start = 1;
        while (start < text.size()) {
            std::size_t end = text.size();
            while (end > start && !hasOption(parser, text.substr(start, end - start)))
                --end;
            if (end == start)
                throw InvalidOption(text.substr(start));
            ArgParseOption &option = getOption(parser, text.substr(start, end - start));

            if (option.isFlag) {
                _assignArgumentValue(option, "true");
                start = end;
                continue;
            }
            if (end != text.size())
                throw ParseError("invalid combination of arguments -- " + text + "\n");
            _takeValues(index, option, option.shortName);
            return;
        }
    }

private:
    void _addPositional(std::string const &element) {
        if (positionalCount >= parser.argumentList.size())
            throw ParseError("Too many arguments!");
        ArgParseArgument &argument = parser.argumentList[positionalCount];
        if (argument.isList) {
            argument.value.push_back(element);
            return;
        }
        _assignArgumentValue(argument, element);
        ++positionalCount;
    }

    // The next _numberOfValues elements, whatever they look like, are the option's values.
    void _takeValues(int &index, ArgParseOption &option, std::string const &reportedName) {
        if (index + static_cast<std::int64_t>(option._numberOfValues) >= argc)
            throw MissingArgument(reportedName);
        for (unsigned i = 0; i < option._numberOfValues; ++i)
            _assignArgumentValue(option, argv[++index]);
    }
};

// The companion through which the file extension of the named option's values was given, if any.
inline ArgParseOption const *_extensionOverrideOption(ArgumentParser const &me, std::string const &name) {
    if (name.empty() || !hasOption(me, name + "-file-ext"))
        return nullptr;
    return &getOption(me, name + "-file-ext");
}

inline void _copyExtensionOverrides(ArgParseArgument &target, ArgParseOption const *companion) {
    if (companion != nullptr)
        target.extensionOverrides = !companion->value.empty() ? companion->value : companion->defaultValue;
}

inline void _applyExtensionOverrides(ArgumentParser &me) {
    for (ArgParseOption &option : me.optionList) {
        ArgParseOption const *companion = _extensionOverrideOption(me, option.longName);
        _copyExtensionOverrides(
            option, companion != nullptr ? companion : _extensionOverrideOption(me, option.shortName));
    }
    for (std::size_t j = 0; j < me.argumentList.size(); ++j)
        _copyExtensionOverrides(me.argumentList[j],
                                _extensionOverrideOption(me, "arg-" + std::to_string(j + 1)));
}

// Options first, then arguments, each in declaration order; the first failing value ends the checks.
// Defaults were checked when they were set.
inline void _checkValues(ArgumentParser const &me) {
    for (ArgParseOption const &option : me.optionList)
        for (std::size_t i = 0; i < option.value.size(); ++i)
            _checkValue(option, option.value[i], i);
    for (ArgParseArgument const &argument : me.argumentList)
        for (std::size_t i = 0; i < argument.value.size(); ++i)
            _checkValue(argument, argument.value[i], i);
}

inline bool _isRequestSet(ArgumentParser const &me, std::string const &name) {
    return hasOption(me, name) && isSet(me, name);
}

// "-s, --long", "-s" or "--long".
inline std::string _optionNames(ArgParseOption const &option) {
    std::string names;
    if (!option.shortName.empty())
        names += "-" + option.shortName + (option.longName.empty() ? "" : ", ");
    if (!option.longName.empty())
        names += "--" + option.longName;
    return names;
}

inline void _reportMissingValues(ArgumentParser const &me, std::ostream &errorStream) {
    for (ArgParseOption const &option : me.optionList)
        if (option.isRequired && option.value.empty())
            errorStream << me.toolDoc.name << ": Missing value for option: " << _optionNames(option)
                        << std::endl;
    if (!_allArgumentsSet(me))
        errorStream << me.toolDoc.name << ": Not enough arguments were provided." << std::endl;
    errorStream << "Try '" << me.toolDoc.name << " --help' for more information.\n";
}

inline int parse(ArgumentParser &me, int argc, char const **argv, std::ostream &outputStream,
                 std::ostream &errorStream) {
    try {
        ArgumentParserHelper_(me, argc, argv).parseArgs();
        _applyExtensionOverrides(me);
        _checkValues(me);
    } catch (ParseError const &e) {
        errorStream << me.toolDoc.name << ": " << e.what() << std::endl;
        return 1;
    }

    // Values were checked before any request is served, so "--help -t 0" is an error.
    if (_isRequestSet(me, "version")) {
        outputStream << me.toolDoc.name << " version " << me.toolDoc.version << std::endl;
        return 3;
    }
    if (_isRequestSet(me, "write-ctd"))
        return writeCTD(me) ? 4 : 1;
    if (isSet(me, "help")) {
        printHelp(me, outputStream, "txt");
        return 2;
    }
    if (isSet(me, "export-help")) {
        std::string format;
        getOptionValue(format, me, "export-help");
        printHelp(me, outputStream, format);
        return 5;
    }
    if (argc == 1 && (!me.argumentList.empty() || !_allRequiredSet(me))) {
        printShortHelp(me, errorStream);
        return 2;
    }
    if (_allRequiredSet(me) && _allArgumentsSet(me))
        return 0;
    _reportMissingValues(me, errorStream);
    return 1;
}

} // namespace kavel

#endif
