/*
 * Exercises how a single command line argument or option is declared, checked and stored, without
 * a parser around it. Rejected input shows up in two ways: checkMessage turns a ParseError into
 * its text, so one comparison covers both acceptance and exact wording, while wrong declarations
 * end the process and are matched in death tests. Several tests walk a table whose rows hold a
 * declaration, an input and the expected result. The tests build their own arguments and share no
 * state.
 */
#include "arg_parse/fatal_report.h"

#include <kavel/arg_parse/arg_parse_argument.h>
#include <kavel/arg_parse/arg_parse_option.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kavel::ArgParseArgument;
using kavel::ArgParseOption;
using kavel_test::failedAssertion;
using kavel_test::forcedFailure;
using Strings = std::vector<std::string>;

// The message of the ParseError that _checkValue throws, or "" when the value is accepted.
std::string checkMessage(ArgParseArgument const &argument, std::string const &text, std::size_t pos = 0) {
    try {
        kavel::_checkValue(argument, text, pos);
    } catch (kavel::ParseError const &e) {
        return e.what();
    }
    return "";
}

// An empty string leaves that side unset, which the messages show as -inf or +inf, so this helper
// cannot try out an empty string as a limit. A limit on a non-numeric type would end the process.
ArgParseArgument bounded(ArgParseArgument::ArgumentType type, std::string const &min,
                         std::string const &max) {
    ArgParseArgument argument(type);
    if (!min.empty())
        kavel::setMinValue(argument, min);
    if (!max.empty())
        kavel::setMaxValue(argument, max);
    return argument;
}

TEST(ArgParseArgument, TypeNames) {
    // The keys are plain int so that the bare numbers 8 and -1 can share the table with the named
    // types; both must come back as "unknown".
    std::pair<int, char const *> const names[] = {
        {ArgParseArgument::STRING, "string"},
        {ArgParseArgument::INTEGER, "integer"},
        {ArgParseArgument::INT64, "int64"},
        {ArgParseArgument::DOUBLE, "double"},
        {ArgParseArgument::INPUT_FILE, "inputfile"},
        {ArgParseArgument::OUTPUT_FILE, "outputfile"},
        {ArgParseArgument::INPUT_PREFIX, "inputprefix"},
        {ArgParseArgument::OUTPUT_PREFIX, "outputprefix"},
        {8, "unknown"},
        {-1, "unknown"},
    };
    for (auto const &[type, name] : names)
        EXPECT_EQ(kavel::_typeToString(ArgParseArgument(static_cast<ArgParseArgument::ArgumentType>(type))),
                  name);
}

TEST(ArgParseArgument, ConstructorsFillTheGivenFields) {
    ArgParseOption const valued("t", "threads", "Threads.", ArgParseArgument::DOUBLE, "N", true, 2);
    EXPECT_EQ(valued.argumentType, ArgParseArgument::DOUBLE);
    EXPECT_EQ(valued.label, "N");
    EXPECT_TRUE(valued.isList);
    EXPECT_EQ(valued._numberOfValues, 2u);
    EXPECT_EQ(valued.helpText, "Threads.");
    EXPECT_FALSE(valued.isFlag || valued.isRequired || valued.hidden);
    EXPECT_TRUE(valued.defaultValue.empty() && valued.validValues.empty());

    // Without a type the option becomes a flag: a STRING that starts as "false" and has a ready
    // list of valid values. The ordinary check of strings therefore covers flags too, as
    // AllowedValuesOfStrings shows.
    ArgParseOption const flag("g", "huge", "Huge.");
    EXPECT_EQ(flag.argumentType, ArgParseArgument::STRING);
    EXPECT_TRUE(flag.isFlag);
    EXPECT_FALSE(flag.isList || flag.isRequired || flag.hidden);
    EXPECT_EQ(flag._numberOfValues, 1u);
    EXPECT_EQ(flag.label, "");
    EXPECT_EQ(flag.defaultValue, Strings({"false"}));
    EXPECT_EQ(flag.validValues, Strings({"true", "false"}));
}

TEST(ArgParseArgument, NumericChecks) {
    struct Case {
        ArgParseArgument::ArgumentType type;
        std::string min, max, text, message;
    };
    // Limits are inclusive: 1 and 64 pass in [1:64], 0 and 65 do not. A leading blank is
    // tolerated, but a trailing one makes the cast fail. Limits are compared as numbers and quoted
    // as declared, so 65 is reported against [01:+64]. 3000000000 is above 2147483647, the largest
    // 32-bit int, and fails as INTEGER yet passes as INT64. The text inf is refused as a double
    // even without limits.
    Case const cases[] = {
        {ArgParseArgument::INTEGER, "1", "64", "64", ""},
        {ArgParseArgument::INTEGER, "1", "64", "1", ""},
        {ArgParseArgument::INTEGER, "1", "64", " 42", ""},
        {ArgParseArgument::INTEGER, "1", "64", "65", "the given value '65' is not in the interval [1:64]"},
        {ArgParseArgument::INTEGER, "1", "64", "0", "the given value '0' is not in the interval [1:64]"},
        {ArgParseArgument::INTEGER, "1", "64", "42 ", "the given value '42 ' cannot be casted to integer"},
        {ArgParseArgument::INTEGER, "", "100", "101",
         "the given value '101' is not in the interval [-inf:100]"},
        {ArgParseArgument::INTEGER, "0", "", "-1", "the given value '-1' is not in the interval [0:+inf]"},
        {ArgParseArgument::INTEGER, "01", "+64", "65",
         "the given value '65' is not in the interval [01:+64]"},
        {ArgParseArgument::INTEGER, "", "", "3000000000",
         "the given value '3000000000' cannot be casted to integer"},
        {ArgParseArgument::INTEGER, "", "", "4.2", "the given value '4.2' cannot be casted to integer"},
        {ArgParseArgument::INT64, "", "", "3000000000", ""},
        {ArgParseArgument::INT64, "", "10", "11", "the given value '11' is not in the interval [-inf:10]"},
        {ArgParseArgument::INT64, "", "", "x", "the given value 'x' cannot be casted to int64"},
        {ArgParseArgument::DOUBLE, "0.5", "1.5", "1.5", ""},
        {ArgParseArgument::DOUBLE, "0.5", "1.5", "1.6",
         "the given value '1.6' is not in the interval [0.5:1.5]"},
        {ArgParseArgument::DOUBLE, "", "", "inf", "the given value 'inf' cannot be casted to double"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(kavel::_typeToString(ArgParseArgument(c.type)) + " [" + c.min + ":" + c.max + "] '" +
                     c.text + "'");
        EXPECT_EQ(checkMessage(bounded(c.type, c.min, c.max), c.text), c.message);
    }
}

TEST(ArgParseArgument, ValidValuesSplitAtEveryBlank) {
    // Each blank closes an item, even an empty one, and text after the last blank counts only when
    // it is not empty. So one trailing blank adds nothing, while with two the second closes an
    // empty third item.
    std::pair<std::string, Strings> const cases[] = {
        {"dna geo", {"dna", "geo"}},
        {"dna geo ", {"dna", "geo"}},
        {"dna  geo", {"dna", "", "geo"}},
        {" dna", {"", "dna"}},
        {"dna geo  ", {"dna", "geo", ""}},
        {"", {}},
        {"one", {"one"}},
    };
    for (auto const &[text, values] : cases) {
        ArgParseArgument argument(ArgParseArgument::STRING);
        // The old entry shows that setValidValues replaces the list instead of adding to it; with
        // the empty text it simply clears the list.
        argument.validValues = {"old"};
        kavel::setValidValues(argument, text);
        EXPECT_EQ(argument.validValues, values) << "text '" << text << "'";
    }
    // Stored for 64-bit integers, but no check consults them.
    ArgParseArgument int64(ArgParseArgument::INT64);
    kavel::setValidValues(int64, "1 2");
    EXPECT_EQ(int64.validValues, Strings({"1", "2"}));
    EXPECT_EQ(checkMessage(int64, "3"), "");
}

TEST(ArgParseArgument, AllowedValuesOfStrings) {
    ArgParseArgument type(ArgParseArgument::STRING);
    // Strings must match exactly, so DNA is refused where dna is allowed; file extensions, in
    // contrast, ignore case.
    kavel::setValidValues(type, "dna geo");
    EXPECT_EQ(checkMessage(type, "geo"), "");
    EXPECT_EQ(checkMessage(type, "DNA"),
              "the given value 'DNA' is not in the list of allowed values [dna, geo]");

    ArgParseOption const flag("g", "huge", "");
    EXPECT_EQ(checkMessage(flag, "true"), "");
    EXPECT_EQ(checkMessage(flag, "maybe"),
              "the given value 'maybe' is not in the list of allowed values [true, false]");

    // Valid values of a prefix are stored but not enforced.
    ArgParseArgument prefix(ArgParseArgument::OUTPUT_PREFIX);
    kavel::setValidValues(prefix, "fa");
    EXPECT_EQ(checkMessage(prefix, "anything"), "");
}

TEST(ArgParseArgument, FileExtension) {
    // In overrides, an empty list means no override, while a list with one empty string overrides
    // the extension with nothing.
    struct Case {
        std::string validValues, path;
        Strings overrides;
        std::string extension;
    };
    // Without valid values the result is the text after the dot, with no regard for directories:
    // "dir.d/reads" gives "d/reads". With valid values it is the declared entry that the path ends
    // in, in its declared spelling, so "reads.FA" gives "fa" and ".fa" keeps its dot. No match
    // gives an empty string, also for "a", which is shorter than the extension. An override wins
    // over the path and gains a dot if it lacks one.
    Case const cases[] = {
        {"", "reads.fa", {}, "fa"},
        {"", "reads", {}, ""},
        {"", "reads.", {}, ""},
        {"", "", {}, ""},
        {"", "dir.d/reads", {}, "d/reads"},
        {"fa fasta", "reads.FA", {}, "fa"},
        {"fa fasta", "reads.fasta", {}, "fasta"},
        {"fa fasta", "reads.fq", {}, ""},
        {".fa", "x.fa", {}, ".fa"},
        {"fa", "a", {}, ""},
        {"fa", "x.fa", {"fq"}, ".fq"},
        {"fa", "x.fa", {".fq"}, ".fq"},
        {"fa", "x.fa", {""}, ""},
    };
    for (Case const &c : cases) {
        ArgParseArgument file(ArgParseArgument::INPUT_FILE);
        kavel::setValidValues(file, c.validValues);
        file.value = {c.path};
        file.extensionOverrides = c.overrides;
        EXPECT_EQ(kavel::getFileExtension(file, 0), c.extension) << "path '" << c.path << "'";
    }
}

TEST(ArgParseArgument, FileExtensionChecks) {
    ArgParseArgument file(ArgParseArgument::INPUT_FILE);
    kavel::setValidValues(file, "fa");
    for (std::string const path : {"x.fa", "x.FA"}) {
        // The path is stored before it is checked because extensions are looked up by position
        // among the stored values; checkMessage uses position 0 here.
        file.value = {path};
        EXPECT_EQ(checkMessage(file, path), "") << path;
    }
    file.value = {"x.fq"};
    EXPECT_EQ(checkMessage(file, "x.fq"),
              "the given path 'x.fq' does not have one of the valid file extensions [*fa]");
    // The override decides in place of the path. fq is not a valid extension, so the check still
    // fails; FA below passes although the path ends in .fq.
    file.extensionOverrides = {"fq"};
    EXPECT_EQ(checkMessage(file, "x.fq"),
              "the given path 'x.fq' does not have one of the valid file extensions "
              "[*fa]; the file extension was overridden to be '.fq'");
    file.extensionOverrides = {"FA"};
    EXPECT_EQ(checkMessage(file, "x.fq"), "");

    ArgParseArgument two(ArgParseArgument::OUTPUT_FILE);
    kavel::setValidValues(two, "fa .fasta");
    two.value = {"x.txt"};
    EXPECT_EQ(checkMessage(two, "x.txt"),
              "the given path 'x.txt' does not have one of the valid file extensions [*fa, *.fasta]");
    two.value = {"x.FASTA"};
    EXPECT_EQ(checkMessage(two, "x.FASTA"), "");

    // An empty valid extension fits every path.
    ArgParseArgument any(ArgParseArgument::INPUT_FILE);
    // The leading blank makes the list an empty entry followed by "fa".
    kavel::setValidValues(any, " fa");
    any.value = {"x.txt"};
    EXPECT_EQ(checkMessage(any, "x.txt"), "");
}

TEST(ArgParseArgument, RepeatedValues) {
    // Values are assigned one at a time: a plain argument keeps the latest, and a list collects
    // them in order of arrival.
    ArgParseArgument single(ArgParseArgument::INTEGER);
    kavel::_assignArgumentValue(single, "4");
    kavel::_assignArgumentValue(single, "5");
    EXPECT_EQ(single.value, Strings({"5"}));

    ArgParseArgument list(ArgParseArgument::INTEGER, "", true);
    kavel::_assignArgumentValue(list, "4");
    kavel::_assignArgumentValue(list, "5");
    EXPECT_EQ(list.value, Strings({"4", "5"}));

    // A value count of 2 does not make this a list, so each assignment replaces the one before and
    // only 3 is left.
    ArgParseArgument pair(ArgParseArgument::DOUBLE, "", false, 2);
    for (char const *v : {"1", "2", "3"})
        kavel::_assignArgumentValue(pair, v);
    EXPECT_EQ(pair.value, Strings({"3"}));
}

TEST(ArgParseArgument, ValueFallsBackToDefault) {
    ArgParseOption threads("t", "threads", "", ArgParseArgument::INTEGER);
    // The number is stored as text. It is returned while value is empty, and the stored 4 then
    // takes precedence over it.
    kavel::setDefaultValue(threads, 8);
    EXPECT_EQ(kavel::getArgumentValue(threads, 0), "8");
    threads.value = {"4"};
    EXPECT_EQ(kavel::getArgumentValue(threads, 0), "4");
}

TEST(ArgParseArgument, DefaultValueIsFormattedAndChecked) {
    ArgParseOption length("sl", "seed-length", "", ArgParseArgument::INTEGER);
    kavel::setMinValue(length, "0");
    kavel::setMaxValue(length, "100");
    // The limits are set first because setDefaultValue checks against them. 0 equals the lower
    // limit and passes.
    kavel::setDefaultValue(length, 0);
    EXPECT_EQ(length.defaultValue, Strings({"0"}));

    ArgParseOption ratio("r", "ratio", "", ArgParseArgument::DOUBLE);
    kavel::setDefaultValue(ratio, 2.5);
    kavel::setDefaultValue(ratio, 0.25);
    EXPECT_EQ(ratio.defaultValue, Strings({"0.25"}));

    ArgParseOption out("o", "output-file", "", ArgParseArgument::STRING);
    kavel::setDefaultValue(out, "result_track2.out");
    EXPECT_EQ(out.defaultValue, Strings({"result_track2.out"}));
}

using ArgParseArgumentDeathTest = testing::Test;

// EXPECT_DEATH runs its statement in a child process, so the failing call does not change the
// argument in the test itself. Although values may equal a limit, the minimum must be strictly
// below the maximum, so 5 and 5 are refused.
TEST(ArgParseArgumentDeathTest, EmptyIntervalIsFatal) {
    ArgParseArgument argument(ArgParseArgument::INTEGER);
    kavel::setMinValue(argument, "5");
    EXPECT_DEATH(
        kavel::setMaxValue(argument, "5"),
        failedAssertion("arg_parse_argument",
                        "_cast<TIntervalBorder>(minValueAsString) < _cast<TIntervalBorder>(maxValueAsString)",
                        "The interval [5:5] is empty. Please specify a valid, non-empty interval."));
    // With the maximum set first, it is setMinValue that finds the conflict, so the order of the
    // two calls does not matter. The message names the minimum first either way.
    ArgParseArgument real(ArgParseArgument::DOUBLE);
    kavel::setMaxValue(real, "1.5");
    EXPECT_DEATH(
        kavel::setMinValue(real, "2"),
        failedAssertion("arg_parse_argument",
                        "_cast<TIntervalBorder>(minValueAsString) < _cast<TIntervalBorder>(maxValueAsString)",
                        "The interval [2:1.5] is empty. Please specify a valid, non-empty interval."));
}

TEST(ArgParseArgumentDeathTest, BoundsMustBeNumbers) {
    struct Case {
        ArgParseArgument::ArgumentType type;
        bool max;
        std::string condition, message;
    };
    // The text x fails the cast for each type. The rows for the minimum expect no message, so only
    // the condition text tells their types apart.
    Case const cases[] = {
        {ArgParseArgument::INTEGER, false, "_isCastable<int>(minValue)", ""},
        {ArgParseArgument::INT64, false, "_isCastable<__int64>(minValue)", ""},
        {ArgParseArgument::DOUBLE, false, "_isCastable<double>(minValue)", ""},
        {ArgParseArgument::INTEGER, true, "_isCastable<int>(maxValue)",
         "The maximal value for an integer argument must be an integer"},
        {ArgParseArgument::INT64, true, "_isCastable<__int64>(maxValue)",
         "The maximal value for a 64 bit integer argument must be an 64 bit integer"},
        {ArgParseArgument::DOUBLE, true, "_isCastable<double>(maxValue)",
         "The maximal value for a double argument must be double."},
    };
    for (Case const &c : cases) {
        ArgParseArgument argument(c.type);
        if (c.max)
            EXPECT_DEATH(kavel::setMaxValue(argument, "x"),
                         failedAssertion("arg_parse_argument", c.condition, c.message));
        else
            EXPECT_DEATH(kavel::setMinValue(argument, "x"),
                         failedAssertion("arg_parse_argument", c.condition, c.message));
    }
    // The value 1 is a proper number, so the type alone is at fault. Both calls can use one
    // argument because each dies in its own child process.
    ArgParseArgument file(ArgParseArgument::INPUT_FILE);
    EXPECT_DEATH(
        kavel::setMinValue(file, "1"),
        forcedFailure("arg_parse_argument", "min/max values are not applicable to non numeric arguments"));
    EXPECT_DEATH(
        kavel::setMaxValue(file, "1"),
        forcedFailure("arg_parse_argument", "min/max values are not applicable to non numeric arguments"));
}

TEST(ArgParseArgumentDeathTest, DeclarationErrorsAreFatal) {
    ArgParseArgument integer(ArgParseArgument::INTEGER);
    EXPECT_DEATH(
        kavel::setValidValues(integer, "1 2"),
        forcedFailure("arg_parse_argument",
                      "ArgParseArgument does not support setting valid values for numeric arguments."));
    ArgParseArgument text(ArgParseArgument::STRING);
    // A value is stored so that the call fails over the type and not over a missing value, which
    // is the next case.
    text.value = {"x.fa"};
    EXPECT_DEATH(
        kavel::getFileExtension(text, 0),
        forcedFailure("arg_parse_argument", "Cannot get file extension from non-file argument/option."));
    ArgParseArgument file(ArgParseArgument::INPUT_FILE);
    EXPECT_DEATH(kavel::getFileExtension(file, 0),
                 failedAssertion("arg_parse_argument",
                                 "argNo < me.value.size() || argNo < me.defaultValue.size()",
                                 "ArgParseArgument: No value set for index 0"));
}

TEST(ArgParseArgumentDeathTest, DefaultOutsideItsLimitsIsFatal) {
    ArgParseOption threads("t", "threads", "", ArgParseArgument::INTEGER);
    // The default 65 is above the limit of 64. The text after the line break is the wording that a
    // rejected value gets in NumericChecks.
    kavel::setMinValue(threads, "1");
    kavel::setMaxValue(threads, "64");
    EXPECT_DEATH(kavel::setDefaultValue(threads, 65),
                 forcedFailure("arg_parse_option",
                               "Default value does not satisfy the restrictions:\n the given "
                               "value '65' is not in the interval [1:64]"));
    ArgParseOption type("i", "input-type", "", ArgParseArgument::STRING);
    kavel::setValidValues(type, "dna geo");
    EXPECT_DEATH(kavel::setDefaultValue(type, "rna"),
                 forcedFailure("arg_parse_option",
                               "Default value does not satisfy the restrictions:\n the given "
                               "value 'rna' is not in the list of allowed values [dna, geo]"));
}

} // namespace
