/*
 * Runs whole command lines through the parser and checks the status, the text on both streams and
 * the values left in the option and argument lists. Most tests fill a new ArgumentParser through
 * declare and pass runParse a vector that starts with the program path, which words puts there.
 * Declaring comes before parsing, and a parser is parsed once, because its values stay in it for
 * the checks that follow. The statuses expected here are 0 for an accepted line, 1 for an error, 2
 * for help, 3 for the version and 5 for exported help.
 */
#include "arg_parse/parsing.h"
#include "arg_parse/printing.h"

#include <kavel/arg_parse/arg_parse_parse.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kavel::ArgParseArgument;
using kavel::ArgParseOption;
using kavel::ArgumentParser;
using kavel_test::runParse;
using kavel_test::toStd;
using Strings = std::vector<std::string>;

// Threads bounded 1 to 64 (default 8), a required input type (dna or geo), two flags, a text option, an
// integer seed length, and the arguments DATABASE FILE and ERRORS (0 to 32). No name: parse takes it from
// the program path.
void declare(ArgumentParser &parser) {
    // Besides storing the text, this registers the version option, without which the --version
    // cases below would have nothing to find.
    kavel::setVersion(parser, "0.2 []");
    // The order of the two addArgument calls fixes the positions: the file is 0 and the integer is
    // 1. The bounds that follow address position 1, so both arguments must exist by then.
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INPUT_FILE));
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER));
    // Bounds are passed as text, and positions count from 0 here, unlike the companion options
    // such as arg-1-file-ext, which count from 1.
    kavel::setMinValue(parser, 1, "0");
    kavel::setMaxValue(parser, 1, "32");
    kavel::addOption(parser, ArgParseOption("t", "threads", "Threads.", ArgParseArgument::INTEGER));
    kavel::setMinValue(parser, "threads", "1");
    kavel::setMaxValue(parser, "threads", "64");
    kavel::setDefaultValue(parser, "threads", "8");
    kavel::addOption(parser, ArgParseOption("i", "input-type", "Type.", ArgParseArgument::STRING));
    kavel::setValidValues(parser, "input-type", "dna geo");
    // Since this option is required, any command line that is meant to succeed has to carry -i.
    kavel::setRequired(parser, "input-type");
    kavel::addOption(parser, ArgParseOption("g", "huge", "Huge."));
    kavel::addOption(parser, ArgParseOption("o", "output-file", "Output.", ArgParseArgument::STRING));
    kavel::addOption(parser, ArgParseOption("l", "online", "Online."));
    // The second letter of this short name is also the flag l, so -sl has to be found as a whole
    // name and not be split into single letters.
    kavel::addOption(parser, ArgParseOption("sl", "seed-length", "Seed.", ArgParseArgument::INTEGER));
}

// The path in front makes messages start with "join: ". It also shifts the words under test by
// one, so args[1] is the first of them in a vector built here.
Strings words(Strings const &middle) {
    Strings all{"/usr/local/bin/join"};
    all.insert(all.end(), middle.begin(), middle.end());
    return all;
}

// The declared parser refuses the command line with status 1, the message and nothing on the output.
void expectError(Strings const &args, std::string const &message) {
    // The list must not be empty, as its first element labels a failed check.
    ArgumentParser parser;
    declare(parser);
    kavel_test::ParseRun const run = runParse(parser, words(args));
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_EQ(run.err, message) << args[0];
    EXPECT_EQ(run.out, "");
}

// A row names one option and what it must hold afterwards, so a cluster such as -gl takes two
// rows, one for each flag. Values are kept as text, and a flag that was given holds "true".
TEST(Parse, AcceptedFormsStoreTheirValues) {
    struct Case {
        Strings args;
        std::string option;
        Strings values;
    };
    // An option that is not a list keeps its last value: -t 4 -t 5 leaves {"5"}. In the cluster
    // -lt 4, l is set as a flag and the 4 goes to t. In --output-file=a=b only the first equals
    // sign separates name and value.
    Case const cases[] = {
        {{"-t", "4"}, "threads", {"4"}},
        {{"--threads", "4"}, "threads", {"4"}},
        {{"--threads=4"}, "threads", {"4"}},
        {{"-threads", "4"}, "threads", {"4"}}, // a long name after one dash
        {{"--t", "4"}, "threads", {"4"}},      // a short name after two dashes
        {{"-t", "4", "-t", "5"}, "threads", {"5"}},
        {{"-gl"}, "huge", {"true"}},
        {{"-gl"}, "online", {"true"}},
        {{"-lt", "4"}, "online", {"true"}},
        {{"-lt", "4"}, "threads", {"4"}},
        {{"--huge=false"}, "huge", {"false"}},
        {{"-g", "--huge=false"}, "huge", {"false"}},
        {{"-o", "-l"}, "output-file", {"-l"}}, // a value is never read as an option
        {{"-o", "-l"}, "online", {}},
        {{"--output-file=a=b"}, "output-file", {"a=b"}},
        {{"-sl", "7"}, "seed-length", {"7"}},
    };
    for (Case const &c : cases) {
        ArgumentParser parser;
        declare(parser);
        Strings args = words(c.args);
        // The tail supplies the required option and both arguments, so that a row can fail only
        // through its own words. A row that took one word too many or too few would shift db.txt
        // and 2, which the last two checks notice.
        args.insert(args.end(), {"-i", "dna", "db.txt", "2"});
        kavel_test::ParseRun const run = runParse(parser, args);
        EXPECT_EQ(run.code, 0) << args[1] << ": " << run.err;
        // The whole vector is compared, so the empty list expected for online after -o -l means
        // the flag was not given at all, not that it is false.
        EXPECT_EQ(kavel::getOption(parser, c.option).value, c.values) << args[1];
        EXPECT_EQ(parser.argumentList[0].value, Strings{"db.txt"});
        EXPECT_EQ(parser.argumentList[1].value, Strings{"2"});
    }
}

TEST(Parse, DashDashMakesEveryLaterElementPositional) {
    ArgumentParser parser;
    declare(parser);
    // Without the double dash, -db would be read as an option. After it, the word is taken as the
    // file argument.
    EXPECT_EQ(runParse(parser, words({"-i", "dna", "--", "-db", "7"})).code, 0);
    EXPECT_EQ(parser.argumentList[0].value, Strings{"-db"});

    ArgumentParser second;
    declare(second);
    // Only the first double dash is a separator; the second is stored as argument 0 and -5 as
    // argument 1. The values are stored before they are checked, which is why the list is filled
    // although the range check then refuses -5.
    kavel_test::ParseRun const run = runParse(second, words({"-i", "dna", "--", "--", "-5"}));
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(second.argumentList[0].value, Strings{"--"});
    EXPECT_EQ(run.err, "join: the given value '-5' is not in the interval [0:32]\n");
}

TEST(Parse, ToolNameFromTheProgramPath) {
    // Both kinds of slash end a directory, even mixed in one path: a/b\c gives c. The extension
    // stays, and a path that ends in a separator gives an empty name.
    std::pair<std::string, std::string> const cases[] = {
        {"join", "join"}, {"/usr/bin/join", "join"}, {"C:\\tools\\join.exe", "join.exe"}, {"a/b\\c", "c"},
        {"dir/", ""},
    };
    for (auto const &[path, name] : cases) {
        ArgumentParser parser;
        // The unknown option makes the parse fail, yet the name must be set by then, since error
        // messages begin with it.
        runParse(parser, {path, "--bogus"});
        EXPECT_EQ(toStd(parser.toolDoc.name), name) << path;
    }
    // A name set by the program wins over the one in the path: the message starts with orvan, not
    // join.
    ArgumentParser named;
    kavel::setAppName(named, "orvan");
    EXPECT_EQ(runParse(named, {"/bin/join", "--bogus"}).err, "orvan: illegal option -- bogus\n");
}

TEST(Parse, ListArgumentTakesEveryLaterPositional) {
    ArgumentParser parser;
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::STRING));
    // The last parameter makes this a list argument. It has to be declared last, because it takes
    // what follows.
    kavel::addArgument(parser, ArgParseArgument(ArgParseArgument::INTEGER, "", true));
    // The first positional fills the single argument and the rest go to the list. The double dash
    // is not stored itself, and the 3 behind it is appended to the same list.
    EXPECT_EQ(runParse(parser, {"tool", "a", "1", "2", "--", "3"}).code, 0);
    EXPECT_EQ(parser.argumentList[0].value, Strings{"a"});
    EXPECT_EQ(parser.argumentList[1].value, Strings({"1", "2", "3"}));

    // With no list argument to take it, the second positional b is an error.
    ArgumentParser single;
    kavel::addArgument(single, ArgParseArgument(ArgParseArgument::STRING));
    EXPECT_EQ(runParse(single, {"tool", "a", "b"}).err, "tool: Too many arguments!\n");
}

TEST(Parse, OptionsWithSeveralValues) {
    // The last parameters are the list flag and the number of values: pair takes two integers each
    // time it is given, names takes one text and may be repeated.
    auto declarePair = [](ArgumentParser &parser) {
        kavel::addOption(parser,
                         ArgParseOption("p", "pair", "Pair.", ArgParseArgument::INTEGER, "", false, 2));
        kavel::addOption(parser, ArgParseOption("n", "names", "Names.", ArgParseArgument::STRING, "", true));
    };
    ArgumentParser parser;
    declarePair(parser);
    // The second --pair replaces both earlier values, so 1 and 2 are gone, while names keeps a and
    // b. The -4 is taken as a value despite its dash, because pair still needs a second one.
    EXPECT_EQ(runParse(parser, {"tool", "-p", "1", "2", "--pair", "3", "-4", "-n", "a", "--names=b"}).code,
              0);
    EXPECT_EQ(kavel::getOption(parser, "pair").value, Strings({"3", "-4"}));
    EXPECT_EQ(kavel::getOption(parser, "names").value, Strings({"a", "b"}));

    // The form with an equals sign carries a single value, too few for pair. After one dash the
    // message gives the short name even if the long one was written: -pair 1 reports p, --pair 1
    // reports pair. In the last row the count is right, and the type check then refuses x.
    std::pair<Strings, std::string> const errors[] = {
        {{"tool", "--pair=1"}, "tool: option requires an argument -- pair\n"},
        {{"tool", "-p", "1"}, "tool: option requires an argument -- p\n"},
        {{"tool", "-pair", "1"}, "tool: option requires an argument -- p\n"},
        {{"tool", "--pair", "1"}, "tool: option requires an argument -- pair\n"},
        {{"tool", "-p", "1", "x"}, "tool: the given value 'x' cannot be casted to integer\n"},
    };
    for (auto const &[args, message] : errors) {
        ArgumentParser fresh;
        declarePair(fresh);
        kavel_test::ParseRun const run = runParse(fresh, args);
        EXPECT_EQ(run.code, 1) << args[1];
        EXPECT_EQ(run.err, message) << args[1];
        EXPECT_EQ(run.out, "");
    }
}

// A file option or argument gets a companion option that states the extension to check in place of
// the one in the path. Its name is built from the long name, from the short name if there is no
// long one, or from the argument's position.
TEST(Parse, FileExtensionOverrides) {
    auto declareFiles = [](ArgumentParser &parser) {
        kavel::addOption(parser, ArgParseOption("r", "reads", "Reads.", ArgParseArgument::INPUT_FILE));
        kavel::setValidValues(parser, "reads", "fa");
        kavel::addOption(parser, ArgParseOption("q", "", "Quals.", ArgParseArgument::OUTPUT_FILE));
        kavel::setValidValues(parser, "q", "qual");
        // The valid values are set before addArgument so that the companion receives them too; the
        // last row relies on this when it refuses .fa against the list [fa].
        ArgParseArgument file(ArgParseArgument::INPUT_FILE);
        file.validValues = {"fa"};
        kavel::addArgument(parser, file);
    };
    // An empty message marks a row that must be accepted. Extensions are compared without regard
    // to case, so x.FA passes for fa. In the row that overrides x.fa with fq, the path is reported
    // and not the companion's own bad value, because reads stands before its companion in the
    // list.
    std::pair<Strings, std::string> const cases[] = {
        {{"tool", "-r", "x.FA", "y.fa"}, ""},
        {{"tool", "-r", "x.fq", "y.fa"},
         "tool: the given path 'x.fq' does not have one of the valid file extensions [*fa]\n"},
        {{"tool", "-r", "x.fq", "--reads-file-ext", "fa", "y.fa"}, ""},
        {{"tool", "-r", "x.fa", "--reads-file-ext", "fq", "y.fa"},
         "tool: the given path 'x.fa' does not have one of the valid file extensions [*fa]; the file "
         "extension "
         "was overridden to be '.fq'\n"},
        {{"tool", "-q", "x.txt", "--q-file-ext", "qual", "y.fa"}, ""},
        {{"tool", "-q", "x.txt", "y.fa"},
         "tool: the given path 'x.txt' does not have one of the valid file extensions [*qual]\n"},
        {{"tool", "y.fq"},
         "tool: the given path 'y.fq' does not have one of the valid file extensions [*fa]\n"},
        {{"tool", "y.fq", "--arg-1-file-ext=fa"}, ""},
        // the companion takes the extensions without their dot
        {{"tool", "y.fq", "--arg-1-file-ext=.fa"},
         "tool: the given value '.fa' is not in the list of allowed values [fa]\n"},
    };
    for (auto const &[args, message] : cases) {
        ArgumentParser parser;
        declareFiles(parser);
        kavel_test::ParseRun const run = runParse(parser, args);
        EXPECT_EQ(run.code, message.empty() ? 0 : 1) << args[2];
        EXPECT_EQ(run.err, message) << args[2];
    }
}

TEST(Parse, RequestsInTheirOrder) {
    ArgumentParser reference;
    declare(reference);
    // The help page comes from a run of its own, so the rows below can compare complete output
    // without repeating the page here.
    std::string const help = runParse(reference, words({"--help"})).out;
    EXPECT_EQ(help.substr(0, 10), "join\n====\n");

    struct Case {
        Strings args;
        int code;
        std::string out;
        std::string err;
    };
    // The rows fix the precedence: an invalid value beats help, the version beats help, and help
    // beats an export and missing values. Giving --help is enough, even with the value false.
    // Exporting as txt prints the same page as --help but ends with 5 instead of 2.
    Case const cases[] = {
        {{"--version"}, 3, "join version 0.2 []\n", ""},
        {{"--help", "--version"}, 3, "join version 0.2 []\n", ""},
        {{"--help", "-t", "0"}, 1, "", "join: the given value '0' is not in the interval [1:64]\n"},
        {{"--help"}, 2, help, ""}, // with -i and both arguments missing
        {{"--help=false"}, 2, help, ""},
        {{"-h", "--export-help", "man"}, 2, help, ""},
        {{"--export-help", "txt"}, 5, help, ""},
        {{"--export-help", "pdf"},
         1,
         "",
         "join: the given value 'pdf' is not in the list of allowed values [html, man, txt]\n"},
    };
    for (Case const &c : cases) {
        ArgumentParser parser;
        declare(parser);
        kavel_test::ParseRun const run = runParse(parser, words(c.args));
        EXPECT_EQ(run.code, c.code) << c.args[0];
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
}

TEST(Parse, ExportedFormats) {
    ArgumentParser parser;
    declare(parser);
    // Only the start is compared, enough to tell the formats apart: a man page opens with its
    // title macro and the tool name in capitals.
    EXPECT_EQ(runParse(parser, words({"--export-help", "man"})).out.substr(0, 8), ".TH JOIN");
    ArgumentParser html;
    declare(html);
    kavel_test::ParseRun const run = runParse(html, words({"--export-help=html"}));
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(run.out.substr(0, 15), "<!DOCTYPE html ");
}

TEST(Parse, ShortHelpOnlyWithoutAnyArgument) {
    ArgumentParser parser;
    declare(parser);
    // With the path alone, the short help goes to the error stream and not to the output, where
    // --help writes, though both end with 2.
    kavel_test::ParseRun const run = runParse(parser, {"join"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, 10), "join\n====\n");
    EXPECT_NE(run.err.find("Try 'join --help' for more information."), std::string::npos);

    // Nothing declared that could be missing: an empty command line is a valid one.
    ArgumentParser bare;
    EXPECT_EQ(runParse(bare, {"tool"}).code, 0);
    // One missing required option is enough for the short help, even when no argument is declared.
    ArgumentParser required;
    kavel::addOption(required, ArgParseOption("x", "", "X.", ArgParseArgument::STRING));
    kavel::setRequired(required, "x");
    EXPECT_EQ(runParse(required, {"tool"}).code, 2);
}

TEST(Parse, MissingValuesAreListed) {
    std::string const tryLine = "Try 'join --help' for more information.\n";
    // Missing options come first, then a single line for the arguments, whether one or both are
    // absent. The closing hint appears once. Each row gives at least one word, since an empty
    // command line would bring the short help instead.
    std::pair<Strings, std::string> const cases[] = {
        {{"-i", "dna"}, "join: Not enough arguments were provided.\n" + tryLine},
        {{"-i", "dna", "db"}, "join: Not enough arguments were provided.\n" + tryLine},
        {{"db", "2"}, "join: Missing value for option: -i, --input-type\n" + tryLine},
        {{"-t", "3"},
         "join: Missing value for option: -i, --input-type\njoin: Not enough arguments were provided.\n" +
             tryLine},
    };
    for (auto const &[args, message] : cases)
        expectError(args, message);

    // Names as the option has them; a valid command line otherwise.
    ArgumentParser names;
    kavel::addOption(names, ArgParseOption("", "long", "L.", ArgParseArgument::STRING));
    kavel::addOption(names, ArgParseOption("s", "", "S.", ArgParseArgument::STRING));
    kavel::setRequired(names, "long");
    kavel::setRequired(names, "s");
    // The flag is there to have something on the command line; with the path alone, the missing
    // options would lead to the short help.
    kavel::addOption(names, ArgParseOption("z", "", "Z."));
    EXPECT_EQ(runParse(names, {"tool", "-z"}).err,
              "tool: Missing value for option: --long\ntool: Missing value for option: -s\n"
              "Try 'tool --help' for more information.\n");
}

TEST(Parse, OnlyTheFirstInvalidValueIsReported) {
    // In the first row -sl x comes first on the command line, but threads was declared earlier, so
    // its 0 is reported. In the third the bad argument 33 is written before rna, yet options are
    // checked first. The rows without -i show that invalid values are reported before missing
    // ones.
    std::pair<Strings, std::string> const cases[] = {
        // options in declaration order, then the arguments
        {{"-sl", "x", "-t", "0", "db", "33"}, "join: the given value '0' is not in the interval [1:64]\n"},
        {{"-sl", "x", "db", "33"}, "join: the given value 'x' cannot be casted to integer\n"},
        {{"db", "33", "-i", "rna"},
         "join: the given value 'rna' is not in the list of allowed values [dna, geo]\n"},
        {{"db", "33"}, "join: the given value '33' is not in the interval [0:32]\n"},
    };
    for (auto const &[args, message] : cases)
        expectError(args, message);
}

} // namespace
