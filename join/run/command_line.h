#ifndef JOIN_RUN_COMMAND_LINE_H
#define JOIN_RUN_COMMAND_LINE_H

// The tool's command-line interface, and reading a parsed command line into the run's Options.

#include "index/index_limits.h"
#include "run/options.h"

#include <kavel/arg_parse/arg_parse_parse.h>
#include <kavel/arg_parse/argument_parser.h>

#include <iostream>
#include <string>

inline void setupArgumentParser(kavel::ArgumentParser &parser) {
    using kavel::ArgParseArgument;
    using kavel::ArgParseOption;

    kavel::setAppName(parser, "join");
    kavel::setShortDescription(parser, "Orvan Join");
    kavel::setCategory(parser, "Databases");
    kavel::setVersion(parser, "0.2 []"); // the brackets hold the revision, none here
    kavel::setDate(parser, "");
    kavel::addUsageLine(parser, "[\\fIOPTIONS\\fP] <\\fIDATABASE FILE\\fP> <\\fIERRORS\\fP>");

    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INPUT_FILE));
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    kavel::setMinValue(parser, 1, "0");
    kavel::setMaxValue(parser, 1, std::to_string(MAX_ERRORS_));

    // Nameless options are headings of the help; one without a text is left out of it.
    kavel::addOption(parser, ArgParseOption("", "", ""));
    kavel::addOption(parser, ArgParseOption("", "", "Options"));

    kavel::addOption(parser, ArgParseOption("t", "threads", "Specify the number of threads to use.",
                                            ArgParseArgument::INTEGER));
    kavel::setMinValue(parser, "threads", std::to_string(MIN_THREADS_));
    kavel::setMaxValue(parser, "threads", std::to_string(MAX_THREADS_));
    kavel::setDefaultValue(parser, "threads", std::to_string(DEFAULT_THREADS_));

    kavel::addOption(
        parser, ArgParseOption("i", "input-type", "Specify the type of input.", ArgParseArgument::STRING));
    kavel::setValidValues(parser, "input-type", "dna geo");
    kavel::setRequired(parser, "input-type");

    // The default index's entry limit, in units of 2^20.
    std::string const mostEntries = std::to_string((SMALL_DB_MAX_ENTRIES_ + 1) >> 20) + "M";
    kavel::addOption(
        parser,
        ArgParseOption("g", "huge", "Required if the db contains more than " + mostEntries + " entries."));

    kavel::addOption(parser,
                     ArgParseOption("o", "output-file", "Specify an output file.", ArgParseArgument::STRING));
    kavel::setDefaultValue(parser, "output-file", "result_track2.out");
    kavel::setRequired(parser, "output-file", false);

    kavel::addOption(parser, ArgParseOption("l", "online", "Perform online join."));

    kavel::addOption(parser,
                     ArgParseOption("sl", "seed-length", "Minimum seed length.", ArgParseArgument::INTEGER));
    kavel::setMinValue(parser, "seed-length", "0");
    kavel::setMaxValue(parser, "seed-length", std::to_string(MAX_MIN_SEED_LENGTH_));
    kavel::setDefaultValue(parser, "seed-length", 0);
}

// A flag is on only when its value is "true": "--huge=false" passes the parser but leaves the flag off.
inline bool _isFlagOn(kavel::ArgumentParser const &parser, std::string const &name) {
    std::string value;
    return kavel::isSet(parser, name) && kavel::getOptionValue(value, parser, name) && value == "true";
}

// The parser's non-zero result, or 0 once options holds the command line. Options not given keep their
// defaults.
inline int parseCommandLine(Options &options, kavel::ArgumentParser &parser, int argc, char const **argv) {
    int const result = kavel::parse(parser, argc, argv, std::cout, std::cerr);
    if (result != 0)
        return result;

    kavel::getArgumentValue(options.databaseFile, parser, 0);
    kavel::getArgumentValue(options.errors, parser, 1);
    kavel::getOptionValue(options.threads, parser, "threads");
    kavel::getOptionValue(options.inputType, parser, "input-type");
    options.huge = _isFlagOn(parser, "huge");
    kavel::getOptionValue(options.outputFile, parser, "output-file");
    options.online = _isFlagOn(parser, "online");
    kavel::getOptionValue(options.minSeedLength, parser, "seed-length");
    return 0;
}

#endif
