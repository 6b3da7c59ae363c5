#ifndef KAVEL_TESTS_SYSTEM_FILE_SIZE_LIMIT_H
#define KAVEL_TESTS_SYSTEM_FILE_SIZE_LIMIT_H

// Files of the process end at a number of bytes for the lifetime of the object: a write beyond fails with
// EFBIG ("File too large") instead of raising SIGXFSZ, and one that crosses it comes up short first, as on
// a disk that fills midway. The old limit and signal action come back at the end. Captured standard error
// is a file of the process as well: keep the limit above all that the test prints.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedAction_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, savedAction_);
    }
    FileSizeLimit(FileSizeLimit const &) = delete;
    FileSizeLimit &operator=(FileSizeLimit const &) = delete;

private:
    rlimit saved_{};
    void (*savedAction_)(int) = nullptr;
};

#endif
