#ifndef KAVEL_TESTS_JOIN_TOOL_PROCESS_H
#define KAVEL_TESTS_JOIN_TOOL_PROCESS_H

// Runs the built join binary as a child process and collects its exit status and output: with standard
// output and standard error in files (so neither is a terminal), or on a pseudo-terminal of a given width.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace join_test {

struct ToolRun {
    int status; // exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
    long peakKb = 0; // the child's largest resident set
};

// The lines of a result, in sorted order: a parallel run writes them in any order.
inline std::vector<std::string> sortedLines(std::string const &text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::string readWhole(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The argument vector of the binary, made before forking: after a fork the child only calls what is safe
// in a process that had other threads.
inline std::vector<char *> toolArgv(std::vector<std::string> const &args) {
    std::vector<char *> argv{const_cast<char *>(KAVEL_JOIN_BINARY)};
    for (std::string const &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

inline int exitStatus(pid_t child, long *peakKb = nullptr) {
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (peakKb != nullptr)
        *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the child arranges before it becomes the tool: a descriptor that becomes its descriptor 3, a limit
// on the size of the files it writes (writes beyond it fail with EFBIG, as on a full disk), and one on its
// address space (allocations beyond it fail, as under a batch scheduler's limit).
struct ChildSetup {
    int fd3 = -1;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
};

inline std::string stdoutPath(std::string const &dir) {
    return dir + "/.stdout";
}
inline std::string stderrPath(std::string const &dir) {
    return dir + "/.stderr";
}

// Starts the tool in the directory dir; its standard output and error go to files there.
inline pid_t startTool(std::vector<std::string> const &args, std::string const &dir,
                       ChildSetup const &setup = {}) {
    std::string const outPath = stdoutPath(dir);
    std::string const errPath = stderrPath(dir);
    std::vector<char *> argv = toolArgv(args);
    rlimit const limit{setup.fileSizeLimit, setup.fileSizeLimit};
    rlimit const noCore{0, 0}; // a signal that dumps core leaves no file in the test's folder
    rlimit const addressSpace{setup.addressSpaceLimit, setup.addressSpaceLimit};
    pid_t const child = fork();
    if (child == 0) {
        int const out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int const err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0 || (setup.fd3 != -1 && dup2(setup.fd3, 3) < 0) ||
            signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
            setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        ADD_FAILURE() << "fork failed";
    return child;
}

// Waits for a tool started in dir and collects what it printed.
inline ToolRun finishTool(pid_t child, std::string const &dir) {
    if (child < 0)
        return {-1, "", ""};
    long peakKb = 0;
    int const status = exitStatus(child, &peakKb);
    ToolRun run{status, readWhole(stdoutPath(dir)), readWhole(stderrPath(dir)), peakKb};
    unlink(stdoutPath(dir).c_str());
    unlink(stderrPath(dir).c_str());
    return run;
}

inline ToolRun runTool(std::vector<std::string> const &args, std::string const &dir,
                       ChildSetup const &setup = {}) {
    return finishTool(startTool(args, dir, setup), dir);
}

// Runs the tool with a pseudo-terminal of the given width as standard output and error; returns what the
// terminal received, with the carriage returns of its line ends removed.
inline ToolRun runToolOnTerminal(std::vector<std::string> const &args, unsigned short columns) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int master = -1;
    std::vector<char *> argv = toolArgv(args);
    pid_t const child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {-1, "", ""};
    }
    std::string text;
    char buffer[4096];
    // Reading ends with an error (EIO) once the child has closed the terminal.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    close(master);
    int const status = exitStatus(child);
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return {status, out, ""};
}

} // namespace join_test

#endif
