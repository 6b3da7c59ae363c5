#ifndef KAVEL_TESTS_ARG_PARSE_FATAL_REPORT_H
#define KAVEL_TESTS_ARG_PARSE_FATAL_REPORT_H

// Matchers for the fatal reports of the command-line library, line numbers left out.

#include <gmock/gmock.h>

#include <string>

namespace kavel_test {

// "module:line FAILED!  (message)" followed by the stack trace.
inline testing::Matcher<std::string const &> forcedFailure(std::string const &module,
                                                           std::string const &message) {
    return testing::AllOf(testing::HasSubstr("arg_parse/" + module + ":"),
                          testing::HasSubstr(" FAILED!  (" + message + ")\n\nstack trace:"));
}

// "module:line Assertion failed : condition should be true but was 0 (message)"; an empty message stands
// for a report without one.
inline testing::Matcher<std::string const &>
failedAssertion(std::string const &module, std::string const &condition, std::string const &message) {
    return testing::AllOf(
        testing::HasSubstr("arg_parse/" + module + ":"),
        testing::HasSubstr(" Assertion failed : " + condition + " should be true but was 0" +
                           (message.empty() ? "" : " (" + message + ")") + "\n\nstack trace:"));
}

} // namespace kavel_test

#endif
