#ifndef KAVEL_TESTS_ARG_PARSE_PARSING_H
#define KAVEL_TESTS_ARG_PARSE_PARSING_H

// Runs parse on a command line given as words and keeps what it returned and wrote. The help printers look
// at standard output, so parsing runs off the terminal.

#include "arg_parse/printing.h"

#include <kavel/arg_parse/arg_parse_parse.h>

#include <sstream>
#include <string>
#include <vector>

namespace kavel_test {

struct ParseRun {
    int code;
    std::string out;
    std::string err;
};

inline ParseRun runParse(kavel::ArgumentParser &parser, std::vector<std::string> const &words) {
    std::vector<char const *> argv;
    for (std::string const &word : words)
        argv.push_back(word.c_str());
    return offTerminal([&] {
        std::ostringstream out;
        std::ostringstream err;
        int const code = kavel::parse(parser, static_cast<int>(argv.size()), argv.data(), out, err);
        return ParseRun{code, out.str(), err.str()};
    });
}

} // namespace kavel_test

#endif
