/*
 * Holds the declared options and positional arguments of a tool and answers what a parse stored in
 * them. Declaration comes first: addOption and addArgument append to the vectors, and the two name
 * maps turn an option name into its index in optionList. parse then writes values into those same
 * objects, and isSet, getOptionValue and getArgumentValue read them back. An option or argument of
 * a file type also brings a hidden companion option, whose valid extensions are taken from it.
 */
#ifndef KAVEL_ARG_PARSE_ARGUMENT_PARSER_H
#define KAVEL_ARG_PARSE_ARGUMENT_PARSER_H

// The declared command-line interface of a tool: options (the parser's built-in ones first), positional
// arguments and the help document, and the queries a tool makes once a command line was parsed into it.

#include <kavel/arg_parse/arg_parse_argument.h>
#include <kavel/arg_parse/arg_parse_exceptions.h>
#include <kavel/arg_parse/arg_parse_option.h>
#include <kavel/arg_parse/arg_parse_type_support.h>
#include <kavel/arg_parse/tool_doc.h>
#include <kavel/basic/basic_exception.h>
#include <kavel/sequence/string_base.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace kavel {

inline constexpr char const *ARGUMENT_PARSER_MODULE_ = "arg_parse/argument_parser";

class ArgumentParser {
public:
    // Name -> index in optionList. Empty names are never entered; options are never removed.
    std::map<std::string, std::uint64_t> shortNames;
    // No name stands for two options across both maps, since addOption tests each new name against
    // both.
    std::map<std::string, std::uint64_t> longNames;
    // Grows only at its end, which keeps the stored indexes right. Growth may move the elements,
    // so a reference from getOption must not be used after a later addOption.
    std::vector<ArgParseOption> optionList;
    // In command-line order; only the last one may be a list.
    std::vector<ArgParseArgument> argumentList;
    ToolDoc toolDoc;
    std::vector<std::string> descriptionLines;
    std::vector<std::string> usageLines;

    ArgumentParser() { init(); }

    // Runs once, from the constructor: a second call would trip the duplicate check of addOption
    // on "h".
    void init();
};

// False for an empty name, because none is entered in the maps. addOption relies on this when an
// option has only one name.
inline bool hasOption(ArgumentParser const &me, std::string const &name) {
    return me.shortNames.count(name) != 0 || me.longNames.count(name) != 0;
}

inline std::uint64_t _optionIndex(ArgumentParser const &me, std::string const &name) {
    // Without this check an unknown name would dereference the end iterator of longNames below.
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, hasOption(me, name), "Unknown option: %s", name.c_str());
    auto const shortName = me.shortNames.find(name);
    return shortName != me.shortNames.end() ? shortName->second : me.longNames.find(name)->second;
}

// Looked up among the short names first, then among the long names.
inline ArgParseOption const &getOption(ArgumentParser const &me, std::string const &name) {
    return me.optionList[_optionIndex(me, name)];
}

inline ArgParseOption &getOption(ArgumentParser &me, std::string const &name) {
    return me.optionList[_optionIndex(me, name)];
}

inline void hideOption(ArgumentParser &me, std::string const &name, bool hide = true) {
    getOption(me, name).hidden = hide;
}

// The long name, or the short name when the long name is empty.
inline std::string const &_preferredName(ArgParseOption const &option) {
    return option.longName.empty() ? option.shortName : option.longName;
}

// A companion takes the valid extensions of its file option or argument with one leading dot removed.
inline void _setFileExtValidValues(ArgParseOption &companion, std::vector<std::string> const &extensions) {
    _failIfValidValuesRefused(companion);
    // Replaces the old list, so calling setValidValues again does not pile up extensions. ".fa"
    // becomes "fa", ".tar.gz" becomes "tar.gz" and "fa" stays as it is.
    companion.validValues.clear();
    for (std::string const &ext : extensions)
        companion.validValues.push_back(!ext.empty() && ext[0] == '.' ? ext.substr(1) : ext);
}

inline void _copyValidValuesToFileExt(ArgumentParser &me, std::string const &name) {
    ArgParseOption const &option = getOption(me, name);
    // setValidValues calls this whatever the option's type. Other types have no companion, and
    // looking one up would trip the check in _optionIndex.
    if (!_isFileType(option.argumentType))
        return;
    std::vector<std::string> const extensions = option.validValues;
    // The companion is found whichever name the caller used: for an option "o", "output" both
    // names lead to "output-file-ext".
    _setFileExtValidValues(getOption(me, _preferredName(option) + "-file-ext"), extensions);
}

inline void addOption(ArgumentParser &me, ArgParseOption const &opt);

// Registers a companion option, tagged and hidden, through which the user states file extensions.
inline void _addFileExtOption(ArgumentParser &me, std::string const &longName, std::string const &helpText,
                              ArgParseArgument const &fileArgument) {
    // The list property and the value count are copied, so that one extension can be given for
    // each file value. The type STRING also ends the recursion, as addOption makes companions only
    // for file types.
    addOption(me, ArgParseOption("", longName, helpText, ArgParseArgument::STRING, "EXT", fileArgument.isList,
                                 fileArgument._numberOfValues));
    ArgParseOption &companion = getOption(me, longName);
    companion.tags.push_back("file-ext-override");
    companion.tags.push_back("pmx-ignore");
    hideOption(me, longName);
}

inline void addOption(ArgumentParser &me, ArgParseOption const &opt) {
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, !hasOption(me, opt.shortName),
                "There already is an option with the name %s!", opt.shortName.c_str());
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, !hasOption(me, opt.longName),
                "There already is an option with the name %s!", opt.longName.c_str());

    // opt must lie outside optionList: it is read again below, after this append may have moved
    // the elements.
    me.optionList.push_back(opt);
    std::uint64_t const index = me.optionList.size() - 1;
    if (!opt.shortName.empty())
        me.shortNames[opt.shortName] = index;
    if (!opt.longName.empty())
        me.longNames[opt.longName] = index;

    if (_isFileType(opt.argumentType)) {
        std::string const &name = _preferredName(opt);
        // The companion must be registered before its valid values are copied, as the copy finds
        // it by name. In optionList it directly follows its file option.
        _addFileExtOption(me, name + "-file-ext", "Override file extension for --" + opt.longName, opt);
        _copyValidValuesToFileExt(me, name);
    }
}

inline void addArgument(ArgumentParser &me, ArgParseArgument const &arg) {
    // The scan stays on a list argument once it reaches it, so an argument declared after a list
    // would never get a value.
    if (!me.argumentList.empty())
        KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, !isListArgument(me.argumentList[me.argumentList.size() - 1]),
                    "You cannot add an additional argument after a list argument.");
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, arg.defaultValue.empty(), "Arguments cannot have default values.");
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, arg._numberOfValues == 1, "n-Tuple of arguments are not supported.");

    me.argumentList.push_back(arg);

    if (_isFileType(arg.argumentType)) {
        // Counted after the append, hence from 1: the first argument gets "arg-1-file-ext".
        // _applyExtensionOverrides builds the same name from its 0-based index plus one.
        std::string const n = std::to_string(me.argumentList.size());
        std::string const name = "arg-" + n + "-file-ext";
        _addFileExtOption(me, name, "Override file extension for argument " + n, arg);
        // Copied only here, so the argument needs its valid extensions before it is added; later
        // changes to it do not reach the companion.
        _setFileExtValidValues(getOption(me, name), arg.validValues);
    }
}

inline void ArgumentParser::init() {
    // parse asks isSet for "help" and "export-help" without testing that they exist, so both must
    // be registered here.
    addOption(*this, ArgParseOption("h", "help", "Displays this help message."));

    ArgParseOption writeCtd("", "write-ctd", "Exports the app's interface description to a .ctd file.",
                            ArgParseArgument::OUTPUT_FILE);
    // Set before addOption, which stores a copy of the option as it is at that moment.
    writeCtd.hidden = true;
    addOption(*this, writeCtd);

    ArgParseOption exportHelp("", "export-help", "Export help to a format. One of {'html', 'man', 'txt'}.",
                              ArgParseArgument::STRING, "FORMAT");
    exportHelp.hidden = true;
    setValidValues(exportHelp, "html man txt");
    addOption(*this, exportHelp);
}

// --- Declaration: forwarders to an option by name -------------------------------------------------------

inline void setMinValue(ArgumentParser &me, std::string const &name, std::string const &text) {
    setMinValue(getOption(me, name), text);
}

inline void setMaxValue(ArgumentParser &me, std::string const &name, std::string const &text) {
    setMaxValue(getOption(me, name), text);
}

inline void setValidValues(ArgumentParser &me, std::string const &name, std::string const &text) {
    setValidValues(getOption(me, name), text);
    // Keeps the companion of a file option in step. Calling the overload for a single option
    // directly would leave the companion with its former list.
    _copyValidValuesToFileExt(me, name);
}

template <typename TValue>
void setDefaultValue(ArgumentParser &me, std::string const &name, TValue const &value) {
    // The value is tested against the restrictions in force now. _checkValues in parse looks at
    // given values only, so set restrictions first.
    setDefaultValue(getOption(me, name), value);
}

inline void setRequired(ArgumentParser &me, std::string const &name, bool required = true) {
    getOption(me, name).isRequired = required;
}

// --- Declaration: forwarders to an argument by 0-based position -------------------------------------------

inline ArgParseArgument &_argumentAt(ArgumentParser &me, std::size_t argumentPosition) {
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, me.argumentList.size() > argumentPosition,
                "Argument Parser has only %d arguments.", static_cast<int>(me.argumentList.size()));
    return me.argumentList[argumentPosition];
}

inline void setMinValue(ArgumentParser &me, std::size_t argumentPosition, std::string const &text) {
    setMinValue(_argumentAt(me, argumentPosition), text);
}

inline void setMaxValue(ArgumentParser &me, std::size_t argumentPosition, std::string const &text) {
    setMaxValue(_argumentAt(me, argumentPosition), text);
}

// --- Declaration: the help document ------------------------------------------------------------------------

// Adds the flag --version the first time; later calls only replace the text.
inline void setVersion(ArgumentParser &me, std::string const &text) {
    assign(me.toolDoc.version, text);
    // addOption would refuse a second option of this name. A parser that never gets a version has
    // no such option, which is why parse tests for it first.
    if (!hasOption(me, "version"))
        addOption(me, ArgParseOption("", "version", "Display version information"));
}

inline void setAppName(ArgumentParser &me, std::string const &text) {
    assign(me.toolDoc.name, text);
}

inline void setShortDescription(ArgumentParser &me, std::string const &text) {
    assign(me.toolDoc.shortDescription, text);
}

inline void setCategory(ArgumentParser &me, std::string const &text) {
    assign(me.toolDoc.category, text);
}

inline void setDate(ArgumentParser &me, std::string const &text) {
    assign(me.toolDoc.date, text);
}

inline void addUsageLine(ArgumentParser &me, std::string const &text) {
    me.usageLines.push_back(text);
}

// --- Queries
// -------------------------------------------------------------------------------------------------

// Set means given on the command line, whatever the values; defaults do not count.
inline bool isSet(ArgumentParser const &me, std::string const &name) {
    return !getOption(me, name).value.empty();
}

inline ArgParseArgument &getArgument(ArgumentParser &me, std::size_t position) {
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, position < me.argumentList.size(),
                "ArgumentParser: Only %d arguments available", static_cast<int>(me.argumentList.size()));
    return me.argumentList[position];
}

// Only integer values convert to an unsigned target.
inline bool _convertArgumentValue(unsigned &target, ArgParseArgument const &me, std::size_t argNo) {
    std::string const &text = getArgumentValue(me, argNo);
    // The type is tested first, so a value of another type leaves the target alone. A failed cast
    // may not: the text "4x" writes 4 and still returns false.
    return me.argumentType == ArgParseArgument::INTEGER && _tryCast(target, text);
}

// Only text values (string, file and prefix types) convert to a string target, standard or library.
template <typename TString>
bool _convertArgumentValue(TString &target, ArgParseArgument const &me, std::size_t argNo) {
    std::string const &text = getArgumentValue(me, argNo);
    if (_isNumericType(me.argumentType))
        return false;
    if constexpr (std::is_same_v<TString, std::string>)
        target = text;
    else
        assign(target, text);
    return true;
}

// The value given at argNo, else the default; false (target untouched) when the option has neither.
template <typename TTarget>
bool getOptionValue(TTarget &target, ArgumentParser const &me, std::string const &name,
                    std::size_t argNo = 0) {
    ArgParseOption const &option = getOption(me, name);
    // False here means there is no text at all; false from the conversion below means a type that
    // does not fit or a failed cast.
    if (option.value.empty() && option.defaultValue.empty())
        return false;
    return _convertArgumentValue(target, option, argNo);
}

template <typename TTarget>
bool getArgumentValue(TTarget &target, ArgumentParser const &me, std::size_t argumentPosition,
                      std::size_t argNo = 0) {
    // Unlike getOptionValue, this has no test for an argument without values. Call it after parse
    // returned 0, which happens only when each argument holds a value.
    KAVEL_CHECK(ARGUMENT_PARSER_MODULE_, me.argumentList.size() > argumentPosition,
                "Argument Parser has only %d arguments.", static_cast<int>(me.argumentList.size()));
    return _convertArgumentValue(target, me.argumentList[argumentPosition], argNo);
}

// Defaults do not count as values.
inline bool _allRequiredSet(ArgumentParser const &me) {
    for (ArgParseOption const &option : me.optionList)
        if (option.isRequired && option.value.empty())
            return false;
    return true;
}

inline bool _allArgumentsSet(ArgumentParser const &me) {
    // A list counts as set from its first value on. With no declared arguments the result is true.
    for (ArgParseArgument const &argument : me.argumentList)
        if (argument.value.empty())
            return false;
    return true;
}

} // namespace kavel

#endif
