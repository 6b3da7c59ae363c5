// The join tool: declares its command line, parses it and runs the join it asks for.

#include "platform/spin_count.h"
#include "run/command_line.h"
#include "run/main_with_options.h"
#include "run/options.h"
#include "run/run_step.h"

#include <kavel/arg_parse/argument_parser.h>
#include <kavel/basic/basic_exception.h>

#include <exception>
#include <iostream>
#include <new>

namespace {

// An exception that escapes, from any thread: a failed allocation ends the run as out of memory, any other
// gets a report and a stack trace.
[[noreturn]] void endOnException() {
    if (std::exception_ptr const escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (std::bad_alloc const &) {
            failOutOfMemory();
        } catch (...) {
        }
    }
    kavel::globalExceptionHandler();
}

// Before main runs, so that the handler covers the whole run.
struct TerminateHandlerInstaller {
    TerminateHandlerInstaller() { std::set_terminate(endOnException); }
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
    if (options.threads > 1)
        restartWithSpinCount(argv);
    return mainWithOptions(options);
}
