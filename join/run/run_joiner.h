#ifndef JOIN_RUN_RUN_JOINER_H
#define JOIN_RUN_RUN_JOINER_H

// One run of the join: load, check the limits, index, open the result file, prepare, join, close,
// with timed statistics on standard output and one-line messages on standard error.
//
// Each strategy's header supplies, for its DbFinder: the constructor from the database and the
// writer; _indexDatabase (finder, db, minSeedLength) and _prepareJoin (finder, db), the timed indexing and
// preparation steps; execute (finder), the join; and, when it has no verifier, its own
// _printFilterCounters (finder). _checkLimits (db, index, path) refuses what the index cannot hold.

#include "database/db.h"
#include "database/db_load.h"
#include "index/index_limits.h"
#include "output/writer.h"
#include "platform/thread_memory.h"
#include "platform/thread_team.h"
#include "run/options.h"
#include "run/run_step.h"
#include "search/db_finder.h"

#include <kavel/basic/basic_tag.h>

#include <omp.h>
#include <time.h>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <string>

inline double sysTime() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename TFinder>
void _printFilterCounters(TFinder const &finder) {
    std::cout << "Length filter:\t\t\t\t" << finder.verifier.lengthFiltered << std::endl;
    std::cout << "Verifications:\t\t\t\t" << finder.verifier.verifications << std::endl;
}

// True when nothing stands against the result file; otherwise reports why.
inline bool _resultUsable(std::string const &problem) {
    if (problem.empty())
        return true;
    std::cerr << "Error while opening results file" << std::endl << problem << std::endl;
    return false;
}

template <typename TText, typename TIndex, typename TSpec>
int runJoiner(Options &options, TText const &, TIndex const &index, TSpec) {
    using TDb = Db<TText, void>;
    using TWriter = Writer<TDb, TDb, kavel::Tag<Join_>>;

    // A file size limit then fails the write that crosses it (EFBIG), which the run reports as such,
    // instead of killing the run midway.
    std::signal(SIGXFSZ, SIG_IGN);
    boundThreadReservations();
    omp_set_num_threads(static_cast<int>(options.threads));
    startThreadTeam();
    TDb db;
    TWriter writer(db);
    DbFinder<TText, TIndex, void, TWriter, TSpec> finder(db, writer);

    // What is known against the result path ends the run before it has spent any time; the open after
    // indexing checks again.
    char const *const resultPath = kavel::toCString(options.outputFile);
    if (!_resultUsable(resultPathProblem(resultPath, kavel::toCString(options.databaseFile))))
        return 1;

    runStep = RUN_LOADING_;
    std::cout << "Loading database:\t\t\t" << std::flush;
    double start = sysTime();
    LoadFailure failure;
    if (!load(db, options.databaseFile, failure)) {
        std::cout << std::endl; // the label's line ends, with no time
        std::cerr << "Error while loading database" << std::endl;
        printLoadFailure(std::cerr, kavel::toCString(options.databaseFile), failure);
        return 1;
    }
    double end = sysTime();
    if (!_checkLimits(db, index, kavel::toCString(options.databaseFile))) {
        std::cout << std::endl;
        return 1;
    }
    std::cout << end - start << " sec" << std::endl;
    std::cout << "Database entries:\t\t\t" << entryCount(db) << std::endl;
    std::cout << "Min length:\t\t\t\t" << db.minLength << std::endl;
    std::cout << "Avg length:\t\t\t\t" << db.avgLength << std::endl;
    std::cout << "Max length:\t\t\t\t" << db.maxLength << std::endl;

    start = sysTime();
    runStep = "indexing";
    db.errors = options.errors;
    _indexDatabase(finder, db, options.minSeedLength);
    end = sysTime();
    std::cout << "Indexing time:\t\t\t\t" << std::flush << end - start << " sec" << std::endl;

    if (!_resultUsable(resultPathRefusal(resultPath, kavel::toCString(options.databaseFile))))
        return 1;
    if (!open(writer, options.outputFile)) {
        std::cerr << "Error while opening results file" << std::endl;
        return 1;
    }

    start = sysTime();
    runStep = "preparing";
    _prepareJoin(finder, db);
    end = sysTime();
    std::cout << "Preparation time:\t\t\t" << std::flush << end - start << " sec" << std::endl;

    start = sysTime();
    runStep = "joining";
    execute(finder);
    end = sysTime();
    std::cout << "Join time:\t\t\t\t" << std::flush << end - start << " sec" << std::endl;

    _printFilterCounters(finder);
    runStep = "writing results";
    if (!close(writer)) {
        reportResultsLost(writer.target);
        return 1;
    }
    std::cout << "Results:\t\t\t\t" << writer.results << std::endl;
    return 0;
}

#endif
