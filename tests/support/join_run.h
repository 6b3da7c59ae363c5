#ifndef KAVEL_TESTS_SUPPORT_JOIN_RUN_H
#define KAVEL_TESTS_SUPPORT_JOIN_RUN_H

// Runs the join in the test's process, as the command line would after parsing, and collects what
// it prints and writes.

#include "run/main_with_options.h"
#include "run/options.h"
#include "support/test_threads.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <kavel/sequence/string_base.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct JoinRequest {
    std::string database;
    std::string inputType;
    std::string outputFile;
    unsigned errors = 0;
    unsigned threads = support::TEST_THREADS;
    bool online = false;
    bool huge = false;
    unsigned minSeedLength = 0;
};

struct JoinOutcome {
    int status;
    std::string out; // standard output
    std::string err; // standard error
};

inline Options makeOptions(JoinRequest const &request) {
    Options options;
    kavel::assign(options.databaseFile, request.database.c_str());
    kavel::assign(options.inputType, request.inputType.c_str());
    kavel::assign(options.outputFile, request.outputFile.c_str());
    options.errors = request.errors;
    options.threads = request.threads;
    options.online = request.online;
    options.huge = request.huge;
    options.minSeedLength = request.minSeedLength;
    return options;
}

inline JoinOutcome runJoin(JoinRequest const &request) {
    Options options = makeOptions(request);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int const status = mainWithOptions(options);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, std::move(out), std::move(err)};
}

// The result file's records, each a whole line with its '\n', in file order.
inline std::vector<std::string> resultRecords(std::string const &path) {
    std::string const contents = readFile(path);
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1)
        records.push_back(contents.substr(start, end + 1 - start));
    if (start != contents.size())
        records.push_back(contents.substr(start)); // an unterminated tail shows up as a broken record
    return records;
}

// The number after `label` in the run's statistics.
inline std::uint64_t statistic(std::string const &out, std::string const &label) {
    std::size_t const at = out.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? 0 : std::stoull(out.substr(at + label.size()));
}

} // namespace support

#endif
