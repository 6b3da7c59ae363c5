/*
 * Checks what declarations do to an ArgumentParser and how stored values are read back, without
 * parsing a command line. The tests declare through free functions and then inspect the option
 * list, the argument list and the name tables directly; _assignArgumentValue stands in for the
 * parse where a given value is needed. Adding a file option or argument also adds a companion
 * option, so the size and order of the option list depend on the earlier calls. Declarations that
 * break a rule end the process, and the death tests check the failed expression and its message.
 */
#include "arg_parse/fatal_report.h"
#include "arg_parse/printing.h"

#include <kavel/arg_parse/argument_parser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kavel::ArgParseArgument;
using kavel::ArgParseOption;
using kavel::ArgumentParser;
using kavel_test::failedAssertion;
using kavel_test::forcedFailure;
using kavel_test::toStd;
using Strings = std::vector<std::string>;

// Names come in list order, which lets a test check order and count in one comparison. An option
// without a long name shows up as an empty string.
Strings longNames(ArgumentParser const &parser) {
    Strings names;
    for (ArgParseOption const &option : parser.optionList)
        names.push_back(option.longName);
    return names;
}

TEST(ArgumentParser, BuiltInOptionsInOrder) {
    ArgumentParser parser;
    // A new parser already holds these four options. Other tests build on that number when they
    // skip the first four names or expect a total.
    EXPECT_EQ(longNames(parser), Strings({"help", "write-ctd", "write-ctd-file-ext", "export-help"}));
    EXPECT_EQ(parser.toolDoc.manSection, 1u);
    EXPECT_TRUE(parser.argumentList.empty());

    ArgParseOption const &help = kavel::getOption(parser, "h");
    // Comparing addresses shows that both names lead to the same stored option and not to two
    // equal copies.
    EXPECT_EQ(&help, &kavel::getOption(parser, "help"));
    EXPECT_TRUE(help.isFlag);
    EXPECT_FALSE(help.hidden);
    EXPECT_EQ(help.helpText, "Displays this help message.");

    ArgParseOption const &ctd = kavel::getOption(parser, "write-ctd");
    EXPECT_EQ(ctd.shortName, "");
    EXPECT_EQ(ctd.argumentType, ArgParseArgument::OUTPUT_FILE);
    EXPECT_EQ(ctd.label, "");
    EXPECT_TRUE(ctd.hidden);
    EXPECT_EQ(ctd.helpText, "Exports the app's interface description to a .ctd file.");
    // This is the companion that the output file type of write-ctd brings with it, and it is
    // hidden too.
    EXPECT_TRUE(kavel::getOption(parser, "write-ctd-file-ext").hidden);

    ArgParseOption const &exportHelp = kavel::getOption(parser, "export-help");
    EXPECT_EQ(exportHelp.argumentType, ArgParseArgument::STRING);
    EXPECT_EQ(exportHelp.label, "FORMAT");
    EXPECT_TRUE(exportHelp.hidden);
    EXPECT_EQ(exportHelp.validValues, Strings({"html", "man", "txt"}));
    EXPECT_EQ(exportHelp.helpText, "Export help to a format. One of {'html', 'man', 'txt'}.");
}

TEST(ArgumentParser, VersionOptionAddedOnce) {
    ArgumentParser parser;
    kavel::setVersion(parser, "0.1");
    // The second call replaces the text but must not add the option again, as a duplicate name
    // would be fatal.
    kavel::setVersion(parser, "0.2 []");
    EXPECT_EQ(longNames(parser),
              Strings({"help", "write-ctd", "write-ctd-file-ext", "export-help", "version"}));
    EXPECT_EQ(toStd(parser.toolDoc.version), "0.2 []");
    ArgParseOption const &version = kavel::getOption(parser, "version");
    EXPECT_TRUE(version.isFlag);
    EXPECT_EQ(version.shortName, "");
    EXPECT_EQ(version.helpText, "Display version information");
}

TEST(ArgumentParser, CompanionOfFileOption) {
    ArgumentParser parser;
    ArgParseOption out("o", "out", "Output.", ArgParseArgument::OUTPUT_FILE, "", true, 1);
    // The list is split at blanks, and the companion gets each entry without one leading dot: .fa
    // becomes fa, while ..x becomes .x. It is set before addOption, which builds the companion
    // from the option it is given.
    kavel::setValidValues(out, ".fa fasta ..x");
    kavel::addOption(parser, out);

    // Held as a reference, so that the change made through the parser further down becomes visible
    // here without another lookup.
    ArgParseOption const &companion = kavel::getOption(parser, "out-file-ext");
    EXPECT_EQ(companion.shortName, "");
    EXPECT_EQ(companion.helpText, "Override file extension for --out");
    EXPECT_EQ(companion.argumentType, ArgParseArgument::STRING);
    EXPECT_EQ(companion.label, "EXT");
    EXPECT_TRUE(companion.isList);
    EXPECT_EQ(companion._numberOfValues, 1u);
    // The tags set the companion apart from options that the program declares itself.
    EXPECT_EQ(companion.tags, Strings({"file-ext-override", "pmx-ignore"}));
    EXPECT_TRUE(companion.hidden);
    EXPECT_EQ(companion.validValues, Strings({"fa", "fasta", ".x"}));

    // Valid values set through the parser reach the companion too.
    kavel::setValidValues(parser, "o", "fq .fastq");
    EXPECT_EQ(companion.validValues, Strings({"fq", "fastq"}));
    // The companion can also be addressed by its own name, and its list is then replaced, not
    // extended.
    kavel::setValidValues(parser, "out-file-ext", "a b");
    EXPECT_EQ(kavel::getOption(parser, "out-file-ext").validValues, Strings({"a", "b"}));
}

TEST(ArgumentParser, CompanionOfShortNamedFileOption) {
    ArgumentParser parser;
    // With no long name, the companion is named after the short one. It also takes over the number
    // of values, so an option that takes two files has a companion that takes two extensions.
    kavel::addOption(parser, ArgParseOption("f", "", "Input.", ArgParseArgument::INPUT_FILE, "", false, 2));
    ArgParseOption const &companion = kavel::getOption(parser, "f-file-ext");
    EXPECT_EQ(companion.helpText, "Override file extension for --");
    EXPECT_FALSE(companion.isList);
    EXPECT_EQ(companion._numberOfValues, 2u);
    // Prefix options get no companion.
    kavel::addOption(parser, ArgParseOption("p", "prefix", "", ArgParseArgument::OUTPUT_PREFIX));
    EXPECT_FALSE(kavel::hasOption(parser, "prefix-file-ext"));
}

TEST(ArgumentParser, CompanionsOfFileArguments) {
    ArgumentParser parser;
    ArgParseArgument database(ArgParseArgument::INPUT_FILE);
    kavel::setValidValues(database, ".csv txt");
    kavel::addArgument(parser, database);
    // An integer argument gets no companion but still uses up position 2, which is why the next
    // file argument leads to arg-3-file-ext and not arg-2-file-ext.
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::OUTPUT_FILE, "OUT", true));

    Strings const names = longNames(parser);
    // Skips the four built-in options, leaving those that addArgument created.
    EXPECT_EQ(Strings(names.begin() + 4, names.end()), Strings({"arg-1-file-ext", "arg-3-file-ext"}));
    ArgParseOption const &first = kavel::getOption(parser, "arg-1-file-ext");
    EXPECT_EQ(first.helpText, "Override file extension for argument 1");
    EXPECT_EQ(first.label, "EXT");
    EXPECT_EQ(first.tags, Strings({"file-ext-override", "pmx-ignore"}));
    EXPECT_TRUE(first.hidden);
    EXPECT_FALSE(first.isList);
    EXPECT_EQ(first.validValues, Strings({"csv", "txt"}));
    // The third argument is a list, so its companion must accept several extensions as well.
    EXPECT_TRUE(kavel::getOption(parser, "arg-3-file-ext").isList);
}

TEST(ArgumentParser, ForwardersByNameAndPosition) {
    ArgumentParser parser;
    kavel::addOption(parser, ArgParseOption("t", "threads", "", ArgParseArgument::INTEGER));
    // Long and short names are mixed on purpose: the calls must all reach the same option, which
    // is then read through its short name.
    kavel::setMinValue(parser, "threads", "1");
    kavel::setMaxValue(parser, "t", "64");
    // The default is passed as a number here but is stored as the text "8", like a default given
    // as a string.
    kavel::setDefaultValue(parser, "threads", 8);
    kavel::setRequired(parser, "t", true);
    kavel::hideOption(parser, "threads", true);
    ArgParseOption const &threads = kavel::getOption(parser, "t");
    EXPECT_EQ(threads.minValue, "1");
    EXPECT_EQ(threads.maxValue, "64");
    EXPECT_EQ(threads.defaultValue, Strings({"8"}));
    EXPECT_TRUE(threads.isRequired);
    EXPECT_TRUE(threads.hidden);

    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    // The same function names take a position instead of a name when they address an argument; the
    // first argument is 0.
    kavel::setMinValue(parser, 0, "0");
    kavel::setMaxValue(parser, 0, "32");
    EXPECT_EQ(kavel::getArgument(parser, 0).minValue, "0");
    EXPECT_EQ(kavel::getArgument(parser, 0).maxValue, "32");
}

TEST(ArgumentParser, HelpDocumentFields) {
    ArgumentParser parser;
    kavel::setAppName(parser, "join");
    kavel::setShortDescription(parser, "Orvan Join");
    kavel::setCategory(parser, "Databases");
    kavel::setDate(parser, "today");
    // Usage lines are collected in the order of the calls, so the second does not replace the
    // first.
    kavel::addUsageLine(parser, "first");
    kavel::addUsageLine(parser, "second");
    EXPECT_EQ(toStd(parser.toolDoc.name), "join");
    EXPECT_EQ(toStd(parser.toolDoc.shortDescription), "Orvan Join");
    EXPECT_EQ(toStd(parser.toolDoc.category), "Databases");
    EXPECT_EQ(toStd(parser.toolDoc.date), "today");
    EXPECT_EQ(parser.usageLines, Strings({"first", "second"}));
}

TEST(ArgumentParser, NamelessOptionsAreNeverRegistered) {
    ArgumentParser parser;
    // Entries without any name go into the option list but not into the name tables, so the second
    // one does not count as a duplicate of the first.
    kavel::addOption(parser, ArgParseOption("", "", ""));
    kavel::addOption(parser, ArgParseOption("", "", "Options"));
    // Four built-in options plus the two nameless ones make 6. The tables hold only real names:
    // the short h, and the long names of the four built-in options.
    EXPECT_EQ(parser.optionList.size(), 6u);
    EXPECT_FALSE(kavel::hasOption(parser, ""));
    EXPECT_EQ(parser.shortNames.size(), 1u);
    EXPECT_EQ(parser.longNames.size(), 4u);
}

TEST(ArgumentParser, SetMeansGivenOnTheCommandLine) {
    ArgumentParser parser;
    kavel::addOption(parser, ArgParseOption("o", "output-file", "", ArgParseArgument::STRING));
    kavel::setDefaultValue(parser, "output-file", "result_track2.out");
    // A default can be read but does not count as set. A caller who needs to know whether the user
    // gave the option has to ask isSet, because getOptionValue returns true in both cases.
    EXPECT_FALSE(kavel::isSet(parser, "o"));
    std::string out;
    EXPECT_TRUE(kavel::getOptionValue(out, parser, "output-file"));
    EXPECT_EQ(out, "result_track2.out");

    // Puts in a value as a parse would; from then on it hides the default.
    kavel::_assignArgumentValue(kavel::getOption(parser, "o"), "mine.out");
    EXPECT_TRUE(kavel::isSet(parser, "output-file"));
    EXPECT_TRUE(kavel::getOptionValue(out, parser, "o"));
    EXPECT_EQ(out, "mine.out");

    // isSet asks whether a value was given, not what it says, so a flag given as false is still
    // set.
    kavel::_assignArgumentValue(kavel::getOption(parser, "help"), "false");
    EXPECT_TRUE(kavel::isSet(parser, "help"));
}

TEST(ArgumentParser, OptionValueConversions) {
    ArgumentParser parser;
    kavel::addOption(parser, ArgParseOption("t", "threads", "", ArgParseArgument::INTEGER));
    kavel::addOption(parser, ArgParseOption("i", "input-type", "", ArgParseArgument::STRING));
    kavel::addOption(parser, ArgParseOption("r", "ratio", "", ArgParseArgument::DOUBLE));
    kavel::addOption(parser, ArgParseOption("f", "file", "", ArgParseArgument::INPUT_FILE));

    // The starting values are markers: a read that fails must leave its target as it was.
    unsigned number = 77;
    std::string text = "untouched";
    EXPECT_FALSE(kavel::getOptionValue(number, parser, "threads")); // neither value nor default
    EXPECT_FALSE(kavel::getOptionValue(text, parser, "input-type"));
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(text, "untouched");

    kavel::_assignArgumentValue(kavel::getOption(parser, "t"), "12");
    // This text would cast to a number, so when the read into an unsigned fails below, the
    // declared type is the reason and not the text.
    kavel::_assignArgumentValue(kavel::getOption(parser, "i"), "12");
    kavel::_assignArgumentValue(kavel::getOption(parser, "r"), "1.5");
    kavel::_assignArgumentValue(kavel::getOption(parser, "f"), "reads.csv");
    EXPECT_TRUE(kavel::getOptionValue(number, parser, "t"));
    EXPECT_EQ(number, 12u);
    EXPECT_FALSE(kavel::getOptionValue(number, parser, "input-type"));
    // The target must fit the declared type: a DOUBLE option is not read into an unsigned, and the
    // numeric options are not read into a string. File options do count as text.
    EXPECT_FALSE(kavel::getOptionValue(number, parser, "ratio"));
    EXPECT_FALSE(kavel::getOptionValue(text, parser, "t"));
    EXPECT_FALSE(kavel::getOptionValue(text, parser, "r"));
    EXPECT_TRUE(kavel::getOptionValue(text, parser, "f"));
    EXPECT_EQ(text, "reads.csv");

    // Replaces the 12 stored before. Storing does not check the text, so the bad value comes to
    // light when it is read: the type fits, but the cast fails on the x.
    kavel::_assignArgumentValue(kavel::getOption(parser, "t"), "12x");
    EXPECT_FALSE(kavel::getOptionValue(number, parser, "t"));
}

TEST(ArgumentParser, ArgumentValueConversions) {
    ArgumentParser parser;
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INPUT_FILE));
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    // Arguments follow the same type rules as options but are addressed by position, starting at
    // 0.
    kavel::_assignArgumentValue(kavel::getArgument(parser, 0), "db.csv");
    kavel::_assignArgumentValue(kavel::getArgument(parser, 1), "3");
    std::string text;
    unsigned number = 0;
    EXPECT_TRUE(kavel::getArgumentValue(text, parser, 0));
    EXPECT_EQ(text, "db.csv");
    EXPECT_TRUE(kavel::getArgumentValue(number, parser, 1));
    EXPECT_EQ(number, 3u);
    // Both reads ask for the wrong type: a file path as a number, then an integer as text.
    EXPECT_FALSE(kavel::getArgumentValue(number, parser, 0));
    EXPECT_FALSE(kavel::getArgumentValue(text, parser, 1));
}

TEST(ArgumentParser, RequiredAndArgumentsSet) {
    ArgumentParser parser;
    kavel::addOption(parser, ArgParseOption("i", "input-type", "", ArgParseArgument::STRING));
    // With the last parameter left out, the option becomes required.
    kavel::setRequired(parser, "i");
    kavel::setDefaultValue(parser, "i", "dna");
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    EXPECT_FALSE(kavel::_allRequiredSet(parser)); // a default does not count
    EXPECT_FALSE(kavel::_allArgumentsSet(parser));
    // The option and the argument each need a given value, and after these two calls both checks
    // turn true.
    kavel::_assignArgumentValue(kavel::getOption(parser, "i"), "geo");
    kavel::_assignArgumentValue(kavel::getArgument(parser, 0), "1");
    EXPECT_TRUE(kavel::_allRequiredSet(parser));
    EXPECT_TRUE(kavel::_allArgumentsSet(parser));
}

TEST(ArgumentParser, ExceptionTexts) {
    // The base class passes its text on unchanged, while the two derived classes take just the
    // option name and put their wording in front. A parse error line shows this text after the
    // tool name.
    kavel::ParseError const error("Too many arguments!");
    kavel::InvalidOption const invalid("x");
    kavel::MissingArgument const missing("threads");
    EXPECT_STREQ(error.what(), "Too many arguments!");
    EXPECT_STREQ(invalid.what(), "illegal option -- x");
    EXPECT_STREQ(missing.what(), "option requires an argument -- threads");
    // Binding the references proves the inheritance: a handler for ParseError or for
    // std::runtime_error also catches an invalid option, and the text is kept.
    kavel::ParseError const &base = invalid;
    std::runtime_error const &standard = base;
    EXPECT_STREQ(standard.what(), "illegal option -- x");
}

using ArgumentParserDeathTest = testing::Test;

TEST(ArgumentParserDeathTest, DuplicateNamesAreFatal) {
    ArgumentParser parser;
    kavel::addOption(parser, ArgParseOption("t", "threads", "", ArgParseArgument::INTEGER));
    // EXPECT_DEATH runs its statement in a child process, so a failed declaration leaves this
    // parser unchanged and the checks do not affect each other. Here just the short name is taken,
    // as tries is free; in the next check it is the long name.
    EXPECT_DEATH(kavel::addOption(parser, ArgParseOption("t", "tries", "")),
                 failedAssertion("argument_parser", "!hasOption(me, opt.shortName)",
                                 "There already is an option with the name t!"));
    EXPECT_DEATH(kavel::addOption(parser, ArgParseOption("x", "threads", "")),
                 failedAssertion("argument_parser", "!hasOption(me, opt.longName)",
                                 "There already is an option with the name threads!"));
    // Short and long names share one name space.
    EXPECT_DEATH(kavel::addOption(parser, ArgParseOption("help", "", "")),
                 failedAssertion("argument_parser", "!hasOption(me, opt.shortName)",
                                 "There already is an option with the name help!"));
}

TEST(ArgumentParserDeathTest, UnknownNamesAreFatal) {
    ArgumentParser parser;
    // One expected text serves all the calls below, since getters, setters and typed reads must
    // fail on the same condition with the same wording.
    auto const unknown = [](std::string const &name) {
        return failedAssertion("argument_parser", "hasOption(me, name)", "Unknown option: " + name);
    };
    EXPECT_DEATH(kavel::getOption(parser, "bogus"), unknown("bogus"));
    EXPECT_DEATH(kavel::isSet(parser, "bogus"), unknown("bogus"));
    EXPECT_DEATH(kavel::setMinValue(parser, "bogus", "1"), unknown("bogus"));
    EXPECT_DEATH(kavel::setRequired(parser, "bogus", true), unknown("bogus"));
    std::string text;
    EXPECT_DEATH(kavel::getOptionValue(text, parser, "bogus"), unknown("bogus"));
}

TEST(ArgumentParserDeathTest, ArgumentDeclarationErrorsAreFatal) {
    ArgumentParser parser;
    // Position 0 does not exist while no argument has been added. Setting a bound and fetching an
    // argument report this through different expressions and wordings, so each has its own
    // expected text.
    EXPECT_DEATH(kavel::setMinValue(parser, 0, "1"),
                 failedAssertion("argument_parser", "me.argumentList.size() > argumentPosition",
                                 "Argument Parser has only 0 arguments."));
    EXPECT_DEATH(kavel::getArgument(parser, 0),
                 failedAssertion("argument_parser", "position < me.argumentList.size()",
                                 "ArgumentParser: Only 0 arguments available"));

    ArgParseArgument withDefault(ArgParseArgument::STRING);
    // The field is set directly, so that the refusal comes from addArgument.
    withDefault.defaultValue = {"x"};
    EXPECT_DEATH(kavel::addArgument(parser, withDefault),
                 failedAssertion("argument_parser", "arg.defaultValue.empty()",
                                 "Arguments cannot have default values."));
    // The last parameter asks for two values per argument. Options may do that, but arguments may
    // not; several values need a list argument.
    EXPECT_DEATH(kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::STRING, "", false, 2)),
                 failedAssertion("argument_parser", "arg._numberOfValues == 1",
                                 "n-Tuple of arguments are not supported."));

    // Nothing may follow a list argument, because it takes the remaining positionals and a later
    // argument would never receive one.
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::STRING, "FILES", true));
    EXPECT_DEATH(kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::STRING)),
                 failedAssertion("argument_parser",
                                 "!isListArgument(me.argumentList[me.argumentList.size() - 1])",
                                 "You cannot add an additional argument after a list argument."));
    std::string text;
    // The message counts 1 argument: the list argument was added in this process, while the
    // refused ones were tried in child processes. Position 1 is therefore the first that does not
    // exist.
    EXPECT_DEATH(kavel::getArgumentValue(text, parser, 1),
                 failedAssertion("argument_parser", "me.argumentList.size() > argumentPosition",
                                 "Argument Parser has only 1 arguments."));
}

} // namespace
