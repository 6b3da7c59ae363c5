#ifndef KAVEL_ARG_PARSE_ARG_PARSE_DOC_H
#define KAVEL_ARG_PARSE_ARG_PARSE_DOC_H

// The full and the short help of a parser. Neither is stored: each request builds a fresh help document from
// the declared interface and hands it to one printer.

#include <kavel/arg_parse/argument_parser.h>
#include <kavel/arg_parse/html_tool_doc_printer.h>
#include <kavel/arg_parse/man_tool_doc_printer.h>
#include <kavel/arg_parse/text_tool_doc_printer.h>
#include <kavel/arg_parse/tool_doc.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kavel {

// Appends the items as an English enumeration, each in italics: "a", "a and b", "a, b, and c".
inline void _expandList(std::string &text, std::vector<std::string> const &list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + 1 == list.size() && i == 1)
            text += " and ";
        else if (i + 1 == list.size() && i > 1)
            text += ", and ";
        else if (i > 0)
            text += ", ";
        text += "\\fI" + list[i] + "\\fP";
    }
}

inline std::string _toolName(ToolDoc const &doc) {
    return std::string(_textBegin(doc.name), _textEnd(doc.name));
}

inline void _addUsage(ToolDoc &doc, ArgumentParser const &me) {
    for (std::string const &usage : me.usageLines)
        addText(doc, "\\fB" + _toolName(doc) + "\\fP " + usage, false);
}

// The placeholder of an option's value: its label, else one word per value chosen by its type.
inline std::string _valueLabel(ArgParseOption const &option) {
    if (!option.label.empty())
        return option.label;
    std::string word;
    if (_isFileType(option.argumentType))
        word = "FILE";
    else if (_isPrefixType(option.argumentType))
        word = "PREFIX";
    else if (option.argumentType == ArgParseArgument::STRING)
        word = "STR";
    else if (option.argumentType == ArgParseArgument::INTEGER ||
             option.argumentType == ArgParseArgument::DOUBLE)
        word = "NUM";
    std::string label;
    for (unsigned i = 0; i < option._numberOfValues; ++i)
        label += (i == 0 ? "" : " ") + word;
    return label;
}

inline std::string _optionTerm(ArgParseOption const &option) {
    std::string term;
    if (!option.shortName.empty())
        term += "\\fB-" + option.shortName + "\\fP" + (option.longName.empty() ? "" : ", ");
    if (!option.longName.empty())
        term += "\\fB--" + option.longName + "\\fP";
    if (!option.isFlag) {
        std::istringstream words(_valueLabel(option));
        for (std::string word; words >> word;)
            term += " \\fI" + word + "\\fP";
    }
    return term;
}

inline std::string _optionDescription(ArgParseOption const &option) {
    std::string description = option.helpText;
    if (!option.minValue.empty() || !option.maxValue.empty())
        description += " In range [" + (option.minValue.empty() ? "-inf" : option.minValue) + ".." +
                       (option.maxValue.empty() ? "inf" : option.maxValue) + "].";
    // A flag's valid values and default are those of every flag and go unsaid.
    if (!option.validValues.empty() && !option.isFlag) {
        if (_isFileType(option.argumentType))
            description +=
                std::string(" Valid filetype") + (option.validValues.size() == 1 ? " is: " : "s are: ");
        else
            description += " One of ";
        _expandList(description, option.validValues);
        description += ".";
    }
    if (!option.defaultValue.empty() && !option.isFlag) {
        description += " Default: ";
        _expandList(description, option.defaultValue);
        description += ".";
    }
    return description;
}

// "html" and "man" choose those printers; any other format, the empty one included, gives terminal text.
inline void _printToolDoc(std::ostream &stream, ToolDoc const &doc, std::string const &format) {
    if (format == "html") {
        HtmlToolDocPrinter_ printer;
        printer.print(stream, doc);
    } else if (format == "man") {
        ManToolDocPrinter_ printer;
        printer.print(stream, doc);
    } else {
        TextToolDocPrinter_ printer;
        printer.print(stream, doc);
    }
}

// A copy of the parser's document with the header texts only.
inline ToolDoc _emptyHelp(ArgumentParser const &me) {
    ToolDoc doc(me.toolDoc);
    clearEntries(doc);
    return doc;
}

inline void printHelp(ArgumentParser const &me, std::ostream &stream, std::string const &format) {
    ToolDoc doc = _emptyHelp(me);
    addSection(doc, "Synopsis");
    _addUsage(doc, me);
    addSection(doc, "Description");
    for (std::string const &line : me.descriptionLines)
        addText(doc, line, true);

    for (ArgParseOption const &option : me.optionList) {
        // A nameless option is a heading of the option list; without a text it is left out, hidden or not.
        if (option.shortName.empty() && option.longName.empty()) {
            if (!option.helpText.empty())
                addSubSection(doc, option.helpText + ":");
        } else if (!option.hidden) {
            addListItem(doc, _optionTerm(option), _optionDescription(option));
        }
    }

    append(doc, me.toolDoc);
    _printToolDoc(stream, doc, format);
}

inline void printShortHelp(ArgumentParser const &me, std::ostream &stream) {
    ToolDoc doc = _emptyHelp(me);
    _addUsage(doc, me);
    addText(doc, "Try '" + _toolName(doc) + " --help' for more information.\n", true);
    TextToolDocPrinter_ printer;
    printer.print(stream, doc);
}

} // namespace kavel

#endif
