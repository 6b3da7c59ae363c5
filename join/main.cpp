// The join tool: declares its command line, parses it and runs the join it asks for.

#include "command_line.h"
#include "main_with_options.h"
#include "options.h"

#include <kavel/arg_parse/argument_parser.h>
#include <kavel/basic/basic_exception.h>

#include <exception>
#include <iostream>

namespace {

// Before main runs, so that an exception escaping anywhere in the run gets a report and a stack trace.
struct TerminateHandlerInstaller {
    TerminateHandlerInstaller() { std::set_terminate(kavel::globalExceptionHandler); }
} const terminateHandlerInstaller;

} // namespace

int main(int argc, char **argv) {
    kavel::ArgumentParser parser;
    Options options;
    setupArgumentParser(parser);
    // The parser only reads the words of the command line.
    int const result = parseCommandLine(options, parser, argc, const_cast<char const **>(argv));
    if (result != 0)
        return result;
    return mainWithOptions(options);
}
