/*
 * Walks the parser's options and arguments twice, first for the command-line elements and then for
 * the parameter items. The two passes are tied by name: a mapping refers to the executable name, a
 * dot and the name of the item, so both must select the same options and number the arguments
 * alike. The item writers share one helper for type, description and restrictions, and differ in
 * how they write defaults, flags and tags. The stream overload of writeCTD produces the document
 * and leaves error handling to its caller; the file overload opens the target, calls it and checks
 * the outcome.
 */
#ifndef KAVEL_ARG_PARSE_ARG_PARSE_CTD_H
#define KAVEL_ARG_PARSE_ARG_PARSE_CTD_H

// The tool's command-line interface as a CTD tool description for workflow systems: an XML document with
// the tool's texts, a command-line element per option and argument, and a parameter item describing the
// type, default, restrictions and flags of each.

#include <kavel/arg_parse/argument_parser.h>
#include <kavel/arg_parse/help_text.h>
#include <kavel/arg_parse/xml_escape.h>
#include <kavel/system/ostream_write.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace kavel {

// Where the tool's documentation and the parameter schema live; written into every description.
inline constexpr char const *CTD_DOCUMENTATION_URL_ = "https://kavel.example/join/";
// The version in this name also stands in the PARAMETERS element that writeCTD writes, so change
// both together.
inline constexpr char const *CTD_SCHEMA_LOCATION_ = "https://kavel.example/schema/parameters-1.6.2.xsd";

// The description's plain text: font escapes dropped, "\-" a dash, everything else copied.
inline std::string _toText(std::string const &text) {
    return _convertRoffMarkup(text, [](RoffPieceKind_) { return ""; });
}

// An empty list gives an empty string, so a non-list option without a default gets value="".
inline std::string _join(std::vector<std::string> const &list, std::string const &separator) {
    std::string result;
    for (std::size_t i = 0; i < list.size(); ++i)
        result += (i == 0 ? "" : separator) + list[i];
    return result;
}

inline std::string _indent(unsigned depth) {
    return std::string(depth, '\t');
}

// The built-in requests and the headings of the help are no parameters of the tool.
inline bool _includeInCTD(ArgParseOption const &option) {
    std::string const &name = option.longName;
    // An option with only a short name passes, as its empty long name equals none of the four. An
    // option with neither name is a heading and is dropped.
    return name != "help" && name != "version" && name != "write-ctd" && name != "export-help" &&
           !(option.shortName.empty() && option.longName.empty());
}

inline char const *_ctdTypeName(ArgParseArgument const &me) {
    // Both integer widths map to "int", so the description does not show which of them the parser
    // checks against.
    switch (me.argumentType) {
    case ArgParseArgument::INTEGER:
    case ArgParseArgument::INT64:
        return "int";
    case ArgParseArgument::DOUBLE:
        return "double";
    case ArgParseArgument::INPUT_FILE:
        return "input-file";
    case ArgParseArgument::OUTPUT_FILE:
        return "output-file";
    case ArgParseArgument::INPUT_PREFIX:
        return "input-prefix";
    case ArgParseArgument::OUTPUT_PREFIX:
        return "output-prefix";
    default:
        return "string";
    }
}

// Valid values, else "min:max", "min:" or ":max"; nothing for files and prefixes.
inline void _getRestrictions(std::vector<std::string> &restrictions, ArgParseArgument const &me) {
    // The valid values of files are extensions; _getSupportedFormats reports them instead, so each
    // argument fills at most one of the two lists.
    if (_isFileType(me.argumentType) || _isPrefixType(me.argumentType))
        return;
    // Valid values win over bounds: when both are set, the bounds are not written.
    if (!me.validValues.empty()) {
        restrictions.insert(restrictions.end(), me.validValues.begin(), me.validValues.end());
        return;
    }
    // A minimum of 1 and a maximum of 8 give "1:" and then "1:8". With the maximum alone, bounds
    // is still empty at the second step, so the colon is added there and gives ":8".
    std::string bounds;
    if (!me.minValue.empty())
        bounds = me.minValue + ":";
    if (!me.maxValue.empty())
        bounds += (bounds.empty() ? ":" : "") + me.maxValue;
    if (!bounds.empty())
        restrictions.push_back(bounds);
}

// The accepted extensions of files and prefixes as patterns "*.ext".
inline void _getSupportedFormats(std::vector<std::string> &formats, ArgParseArgument const &me) {
    if (!_isFileType(me.argumentType) && !_isPrefixType(me.argumentType))
        return;
    // The dot is added only where it is missing: "fa" and ".fa" both give "*.fa".
    for (std::string const &extension : me.validValues)
        formats.push_back(std::string("*") + (!extension.empty() && extension[0] == '.' ? "" : ".") +
                          extension);
}

inline void _writeCLIElement(std::ostream &stream, unsigned depth, std::string const &identifier,
                             std::string const &referenceName, bool isList) {
    stream << _indent(depth) << "<clielement optionIdentifier=\"" << identifier << "\" isList=\""
           << (isList ? "true" : "false") << "\">\n";
    stream << _indent(depth + 1) << "<mapping referenceName=\"" << referenceName << "\" />\n";
    stream << _indent(depth) << "</clielement>\n";
}

// Type, description, restrictions and supported formats, each followed by a blank.
inline void _writeItemDescription(std::ostream &stream, ArgParseArgument const &me) {
    // The markup is converted before the escaping, so that the characters the conversion yields
    // are escaped too.
    stream << "type=\"" << _ctdTypeName(me) << "\" description=\"" << xmlEscape(_toText(me.helpText))
           << "\" ";
    std::vector<std::string> restrictions;
    _getRestrictions(restrictions, me);
    if (!restrictions.empty())
        stream << "restrictions=\"" << xmlEscape(_join(restrictions, ",")) << "\" ";
    std::vector<std::string> formats;
    _getSupportedFormats(formats, me);
    if (!formats.empty())
        stream << "supported_formats=\"" << xmlEscape(_join(formats, ",")) << "\" ";
}

inline void _writeOptionItem(std::ostream &stream, ArgParseOption const &option) {
    stream << _indent(3) << "<ITEM" << (option.isList ? "LIST" : "") << " name=\""
           << xmlEscape(_preferredName(option)) << "\"";
    // The defaults of a list follow below as LISTITEM children, so only a single item carries a
    // value attribute.
    if (option.isList)
        stream << " ";
    else
        stream << " value=\"" << xmlEscape(_join(option.defaultValue, ",")) << "\" ";
    _writeItemDescription(stream, option);
    // A hidden option is still described, but marked as advanced.
    stream << "required=\"" << (option.isRequired ? "true" : "false") << "\" advanced=\""
           << (option.hidden ? "true" : "false") << "\" ";
    if (!option.tags.empty())
        stream << "tags=\"" << _join(option.tags, ",") << "\" ";
    // A single item closes itself here; a list stays open for its children and needs the end tag
    // below, even when it has no defaults.
    if (!option.isList) {
        stream << "/>\n";
        return;
    }
    stream << ">\n";
    for (std::string const &value : option.defaultValue)
        stream << _indent(4) << "<LISTITEM value=\"" << xmlEscape(value) << "\"/>\n";
    stream << _indent(3) << "</ITEMLIST>\n";
}

// Arguments are always required, never advanced, and carry at most their first tag.
inline void _writeArgumentItem(std::ostream &stream, ArgParseArgument const &argument, std::size_t position) {
    // The name must equal the one writeCTD puts into the mapping: the first argument is
    // "argument-0" in both places.
    stream << _indent(3) << "<ITEM" << (argument.isList ? "LIST" : "") << " name=\""
           << xmlEscape("argument-" + std::to_string(position)) << "\" ";
    stream << (argument.isList ? " " : "value=\"\" ");
    _writeItemDescription(stream, argument);
    stream << "required=\"true\" advanced=\"false\" ";
    if (!argument.tags.empty())
        stream << "tags=\"" << argument.tags[0] << "\" ";
    // Defaults of arguments are not written, so a list has no children here and closes itself as
    // well.
    stream << "/>\n";
}

// The executable name without underscores, each of its words capitalised: "read_mapper" gives "ReadMapper".
inline std::string _ctdDisplayName(std::string const &executableName) {
    std::string name;
    bool wordStart = true;
    for (char c : executableName) {
        // Underscores only mark the next character as a word start, so several in a row act like
        // one and a trailing one vanishes.
        if (c == '_') {
            wordStart = true;
        } else {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, which a plain char above 127 can be.
            name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        }
    }
    return name;
}

// The result is always true and says nothing about the stream; a caller that must know whether the
// text arrived has to test the stream itself.
inline bool writeCTD(ArgumentParser const &me, std::ostream &stream) {
    // Name and description are escaped once here because each is written in several places below;
    // escaping them again there would turn "&amp;" into "&amp;amp;".
    std::string const executableName = xmlEscape(me.toolDoc.name);
    std::string const description = xmlEscape(me.toolDoc.shortDescription);
    std::string manual;
    for (std::string const &line : me.descriptionLines)
        manual += _toText(line) + "\n";

    stream << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    stream << "<tool name=\"" << _ctdDisplayName(executableName) << "\" version=\""
           << xmlEscape(me.toolDoc.version) << "\" docurl=\"" << CTD_DOCUMENTATION_URL_ << "\" category=\""
           << xmlEscape(me.toolDoc.category) << "\" >\n";
    stream << _indent(1) << "<executableName>" << executableName << "</executableName>\n";
    stream << _indent(1) << "<description>" << description << "</description>\n";
    stream << _indent(1) << "<manual>" << xmlEscape(manual) << "</manual>\n";

    stream << _indent(1) << "<cli>\n";
    for (ArgParseOption const &option : me.optionList) {
        if (!_includeInCTD(option))
            continue;
        // The long name is preferred, with "-" and the short name as fallback. _includeInCTD has
        // dropped nameless options, so one of the two is present.
        std::string const identifier =
            option.longName.empty() ? "-" + option.shortName : "--" + option.longName;
        _writeCLIElement(stream, 2, identifier, executableName + "." + _preferredName(option), option.isList);
    }
    if (!me.argumentList.empty())
        stream
            << _indent(2)
            << "<!-- Following clielements are arguments. You should consider providing a help text to ease "
               "understanding. -->\n";
    // Arguments are given by position, so their identifier is empty and only the number in the
    // reference name tells them apart.
    for (std::size_t i = 0; i < me.argumentList.size(); ++i)
        _writeCLIElement(stream, 2, "", executableName + ".argument-" + std::to_string(i),
                         me.argumentList[i].isList);
    stream << _indent(1) << "</cli>\n";

    stream << _indent(1) << "<PARAMETERS version=\"1.6.2\" xsi:noNamespaceSchemaLocation=\""
           << CTD_SCHEMA_LOCATION_ << "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    stream << _indent(2) << "<NODE name=\"" << executableName << "\" description=\"" << description
           << "\">\n";
    // This uses the same filter as the command-line elements above; with a different one, a
    // mapping could point to an item that does not exist.
    for (ArgParseOption const &option : me.optionList)
        if (_includeInCTD(option))
            _writeOptionItem(stream, option);
    for (std::size_t i = 0; i < me.argumentList.size(); ++i)
        _writeArgumentItem(stream, me.argumentList[i], i);
    stream << _indent(2) << "</NODE>\n";
    stream << _indent(1) << "</PARAMETERS>\n";
    stream << "</tool>\n";
    stream.flush();
    return true;
}

// Writes the description to the file named by --write-ctd. A file that cannot be created, or not written
// completely, is reported on standard error and gives false.
inline bool writeCTD(ArgumentParser const &me) {
    std::string path;
    getOptionValue(path, me, "write-ctd");
    // Binary mode keeps the line ends as written on every platform, and an existing file is
    // replaced.
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open()) {
        std::cerr << me.toolDoc.name << ": Unable to create ctd file: " << path << std::endl;
        return false;
    }
    writeCTD(me, file);
    // Closing comes before the test because buffered text may reach the disk only now. A failed
    // close sets the fail bit, and errors from earlier writes are still recorded, so one test
    // covers both.
    file.close();
    if (file.fail()) {
        std::cerr << me.toolDoc.name << ": Unable to write ctd file: " << path << std::endl;
        return false;
    }
    return true;
}

} // namespace kavel

#endif
