#ifndef JOIN_OUTPUT_RESULT_FILE_H
#define JOIN_OUTPUT_RESULT_FILE_H

// Where the result records go, and when they become the result. A regular result file is written under a
// temporary name in its own folder and renamed over the result name only once the run has succeeded: a
// run that fails, aborts or is ended by a signal leaves an earlier result untouched and no half file under
// the result name (after SIGKILL the temporary may remain). Symbolic links are followed, so the
// result lands where the link points. A pipe, a FIFO or a device cannot be renamed over: it is written in
// place, in order, and a reader that quits early makes the writes fail (EPIPE) instead of killing the run.

#include <kavel/stream/file_stream.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct ResultFile {
    std::string name;      // as given
    std::string finalPath; // what the temporary becomes
    std::string tempPath;  // empty when the result is written in place
    mode_t mode = 0;       // of the finished file: the earlier result's, else 0666 less the umask
    int error = 0;         // why the results were lost, when they were
};

// The temporary that a signal ending the run must remove; null when there is none.
inline std::atomic<char const *> resultTempToRemove_{nullptr};

inline void _removeResultTempAndDie(int signal) {
    if (char const *path = resultTempToRemove_.load())
        ::unlink(path);
    ::raise(signal); // the handler was reset: the signal now ends the process as it would have
}

// Signals the user has set to be ignored (a background job's SIGINT) stay ignored.
inline void _removeResultTempOn(int signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = _removeResultTempAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

inline bool _sameFile(struct stat const &a, struct stat const &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the result file must not be written, or nothing: it would replace the database, or it is the
// regular file that standard output writes the statistics into, where the two would overwrite each other.
inline std::string resultPathRefusal(char const *result, char const *database) {
    struct stat target {};
    if (::stat(result, &target) != 0)
        return {};
    struct stat other {};
    if (::stat(database, &other) == 0 && _sameFile(target, other))
        return std::string(result) + ": the result file is the database file";
    if (::fstat(STDOUT_FILENO, &other) == 0 && S_ISREG(other.st_mode) && _sameFile(target, other))
        return std::string(result) + ": the result file is standard output, which receives the statistics";
    return {};
}

// How the result file is written: in place (a pipe, a FIFO, a device, a dangling link, a name without a
// file name), or through a temporary beside it.
inline bool _writtenInPlace(char const *name, bool exists, struct stat const &target) {
    struct stat link {};
    std::size_t const length = std::strlen(name);
    return (exists && !S_ISREG(target.st_mode)) || (!exists && ::lstat(name, &link) == 0) || length == 0 ||
           name[length - 1] == '/';
}

// The folder of a path, "." for a bare file name; and the name within it.
inline std::string _folderOf(std::string const &path) {
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
inline std::string _nameOf(std::string const &path) {
    return path.substr(path.rfind('/') + 1); // npos + 1 is 0
}

// The longest file name the folder takes.
inline std::size_t _nameMax(std::string const &folder) {
    long const most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
}

// Why the result file cannot be written, known before any work is done: the refusals above, a result that
// is a folder, a name longer than its folder takes, or a folder that is missing or not writable where the
// result is written under a temporary name first. Empty when nothing is known against it; the open after
// indexing may still fail.
inline std::string resultPathProblem(char const *result, char const *database) {
    std::string const refusal = resultPathRefusal(result, database);
    if (!refusal.empty())
        return refusal;
    struct stat target {};
    bool const exists = ::stat(result, &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return std::string(result) + ": " + std::strerror(EISDIR);
    if (_writtenInPlace(result, exists, target))
        return {};
    std::string path = result;
    if (char *resolved = exists ? ::realpath(result, nullptr) : nullptr) { // where a link points
        path = resolved;
        std::free(resolved);
    }
    std::string const folder = _folderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return folder + ": " + std::strerror(errno) +
               " (the result is written in its folder under a temporary name first)";
    if (_nameOf(path).size() > _nameMax(folder))
        return std::string(result) + ": " + std::strerror(ENAMETOOLONG);
    return {};
}

inline bool _openFailed(ResultFile const &file, int error) {
    std::cerr << "Open failed on file " << file.name << ": \"" << std::strerror(error) << '"' << std::endl;
    return false;
}

// Opens the stream on the result: a temporary beside a regular (or missing) result file, else the file
// itself, write-only. Reports a failure as the file layer does and returns false.
inline bool openResult(kavel::FileStreamChar_ &stream, ResultFile &file, char const *name) {
    file = ResultFile{};
    file.name = name;
    struct stat target {};
    bool const exists = ::stat(name, &target) == 0;
    if (_writtenInPlace(name, exists, target)) {
        if (!kavel::open(stream, name, kavel::FileOpenMode_::write | kavel::FileOpenMode_::create))
            return false;
        if (stream.file.sequential)
            std::signal(SIGPIPE, SIG_IGN);
        return true;
    }
    if (exists) {
        if (::access(name, W_OK) != 0)
            return _openFailed(file, errno);
        char *resolved = ::realpath(name, nullptr);
        if (resolved == nullptr)
            return _openFailed(file, errno);
        file.finalPath = resolved;
        std::free(resolved);
        file.mode = target.st_mode & 0777;
    } else {
        file.finalPath = file.name;
        mode_t const mask = ::umask(0);
        ::umask(mask);
        file.mode = 0666 & ~mask;
    }
    // ".NAME.XXXXXX", NAME cut so that every name the folder takes leaves room for the temporary's 8 bytes.
    std::size_t const folderEnd = file.finalPath.rfind('/') + 1; // 0 without a folder
    std::string const folder = file.finalPath.substr(0, folderEnd);
    std::string const fileName = file.finalPath.substr(folderEnd);
    std::size_t const room = _nameMax(folder.empty() ? "." : folder) - 8;
    file.tempPath = folder + "." + fileName.substr(0, room) + ".XXXXXX";
    if (!kavel::openTemp(stream, &file.tempPath[0])) {
        int const error = errno;
        file.tempPath.clear();
        return _openFailed(file, error);
    }
    resultTempToRemove_.store(file.tempPath.c_str());
    // Every signal whose default action ends the process and that can be caught; SIGABRT too, since a
    // fatal report ends the run through abort. SIGPIPE is among them: a reader of the statistics that
    // quits early ends the run, as it would any filter.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM,
                       SIGPROF, SIGUSR1, SIGUSR2, SIGABRT})
        _removeResultTempOn(signal);
    return true;
}

// Removes the temporary of a result that will not be finished.
inline void discardResult(ResultFile &file) {
    if (file.tempPath.empty())
        return;
    resultTempToRemove_.store(nullptr);
    ::unlink(file.tempPath.c_str());
    file.tempPath.clear();
}

// Makes the written temporary the result; false with file.error set when it cannot be.
inline bool finishResult(ResultFile &file) {
    if (file.tempPath.empty())
        return true;
    if (::chmod(file.tempPath.c_str(), file.mode) != 0 ||
        ::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
        file.error = errno;
        discardResult(file);
        return false;
    }
    resultTempToRemove_.store(nullptr);
    file.tempPath.clear();
    return true;
}

inline void reportResultsLost(ResultFile const &file) {
    std::cerr << "Error while writing results file" << std::endl;
    std::cerr << file.name << ": " << std::strerror(file.error) << std::endl;
}

#endif
