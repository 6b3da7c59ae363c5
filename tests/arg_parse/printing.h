#ifndef KAVEL_TESTS_ARG_PARSE_PRINTING_H
#define KAVEL_TESTS_ARG_PARSE_PRINTING_H

// Helpers for printing help documents in tests. The text printer looks at standard output (its terminal
// width, whether it is a terminal at all); offTerminal runs a step with standard output on /dev/null, so
// that the result does not depend on how the tests are started.

#include <kavel/arg_parse/tool_doc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kavel_test {

inline std::string toStd(kavel::String<char> const &text) {
    return std::string(text.begin(), text.end());
}

template <typename TStep>
auto offTerminal(TStep step) {
    std::cout.flush();
    std::fflush(stdout);
    int const saved = dup(STDOUT_FILENO);
    int const null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    struct Restore {
        int saved;
        ~Restore() {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    } const restore{saved};
    return step();
}

// The document as the printer writes it; a text printer is made off the terminal.
template <typename TPrinter>
std::string printed(kavel::ToolDoc const &doc) {
    return offTerminal([&doc] {
        TPrinter printer;
        std::ostringstream out;
        printer.print(out, doc);
        return out.str();
    });
}

inline std::string readFile(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with a golden file under tests/<folder>/golden/. With KAVEL_UPDATE_GOLDEN set in the
// environment the file is rewritten instead.
inline void expectGolden(std::string const &name, std::string const &actual,
                         std::string const &folder = "arg_parse") {
    std::string const path = std::string(KAVEL_TEST_DATA_DIR) + "/" + folder + "/golden/" + name;
    if (std::getenv("KAVEL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, readFile(path)) << "golden file " << path;
}

} // namespace kavel_test

#endif
