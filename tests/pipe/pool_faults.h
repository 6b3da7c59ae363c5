#ifndef KAVEL_TESTS_PIPE_POOL_FAULTS_H
#define KAVEL_TESTS_PIPE_POOL_FAULTS_H

// Faults of a pool's temporary file that the asynchronous-call table cannot inject: synchronous transfers
// that the system refuses; and a case of a death test, a run with the report it must end in.

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

// A run that must end the program with a report matching `report`.
struct FatalCase {
    char const *label;
    std::function<void()> run;
    char const *report;
};

// Replaces the pool's descriptor by one opened with flags on the same file.
template <typename TPool>
void reopen(TPool &pool, int flags) {
    std::string const path = "/proc/self/fd/" + std::to_string(pool.file.descriptor);
    int const other = ::open(path.c_str(), flags);
    ::dup2(other, pool.file.descriptor);
    ::close(other);
}

#endif
