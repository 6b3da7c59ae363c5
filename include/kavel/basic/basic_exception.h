#ifndef KAVEL_BASIC_BASIC_EXCEPTION_H
#define KAVEL_BASIC_BASIC_EXCEPTION_H

// Fatal failure reports: a report line, a stack trace, then abort. Nothing is saved or cleaned up.
//
// Library code reports through the two macros below; the module argument is the module's path below
// the library root (a string literal such as "system/file_async"), the line is filled in:
//   KAVEL_FAIL("system/file_async", "Could not open %s", path);   // or KAVEL_FAIL(module, nullptr)
//   KAVEL_CHECK("sequence/sequence_string", pos <= length(str), "position %lu", pos);
// KAVEL_FAIL prints "module:line FAILED!  (message)"; KAVEL_CHECK prints nothing while the condition
// holds, else "module:line Assertion failed : condition should be true but was 0 (message)". Both then
// print the stack trace and abort. KAVEL_FAIL_OUTSIDE reports like KAVEL_FAIL a failure whose cause lies
// outside the program (a missing folder, a full disk), which the program may end its own way.

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <typeinfo>

#define KAVEL_FAIL(module, ...)                                                                              \
    (::kavel::ClassTest::forceFail(module, __LINE__, __VA_ARGS__), ::kavel::ClassTest::fail())

#define KAVEL_FAIL_OUTSIDE(module, ...)                                                                      \
    (::kavel::ClassTest::forceFail(module, __LINE__, __VA_ARGS__), ::kavel::ClassTest::failOutside())

#define KAVEL_CHECK(module, condition, ...)                                                                  \
    do {                                                                                                     \
        bool const kavelCheckValue_ = static_cast<bool>(condition);                                          \
        if (!::kavel::ClassTest::testTrue(module, __LINE__, kavelCheckValue_, #condition, __VA_ARGS__))      \
            ::kavel::ClassTest::fail();                                                                      \
    } while (false)

namespace kavel {

// Field bounds of one frame text line; the scan patterns below carry the same widths.
constexpr int STACK_FRAME_NAME_MAX_ = 4095;
constexpr int STACK_FRAME_FIELD_MAX_ = 23;

// Prints one frame line: the frame number (width 3), the address (width 20), two blanks, the name and,
// when known, " + " and the offset. text is the platform's description of the frame.
inline void _printStackFrame(std::FILE *out, int number, char const *text) {
    char name[STACK_FRAME_NAME_MAX_ + 1] = "";
    char address[STACK_FRAME_FIELD_MAX_ + 1] = "";
    char offset[STACK_FRAME_FIELD_MAX_ + 1] = "";

    char const *shown = text;
    bool demangle = true;
    // The platform's own form: module(name+offset) [address].
    if (std::sscanf(text, "%*[^(](%4095[^+]+%23[^)]) %23s", name, offset, address) == 3) {
        shown = name;
    } else {
        address[0] = offset[0] = '\0';
        // Frame number, module, address, name, a separator word, offset.
        if (std::sscanf(text, "%*d %*s %23s %4095s %*s %23s", address, name, offset) == 3) {
            shown = name;
        } else {
            address[0] = offset[0] = '\0';
            demangle = false;
            if (std::sscanf(text, "%4095s %23s", name, address) == 2)
                shown = name;
            else
                address[0] = '\0';
        }
    }

    char *readable = nullptr;
    if (demangle) {
        int status = -1;
        readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        if (status == 0 && readable != nullptr)
            shown = readable;
    }

    std::fprintf(out, "%3d%20s  %s", number, address, shown);
    if (offset[0] != '\0')
        std::fprintf(out, " + %s", offset);
    std::fputc('\n', out);
    std::free(readable);
}

// Prints "stack trace:" and up to maxFrames - 1 frames of the caller's stack (this function's own frame
// is left out), framed by empty lines.
template <typename TSize>
void printStackTrace(TSize maxFrames) {
    constexpr int SLOTS = 256;
    void *frames[SLOTS];
    int const wanted = maxFrames < static_cast<TSize>(SLOTS) ? static_cast<int>(maxFrames) : SLOTS;

    std::fputs("\nstack trace:\n", stderr);
    int const count = wanted > 0 ? backtrace(frames, wanted) : 0;
    char **lines = count > 0 ? backtrace_symbols(frames, count) : nullptr;
    if (lines != nullptr)
        for (int i = 1; i < count; ++i)
            _printStackFrame(stderr, i - 1, lines[i]);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::free(lines);
}

// Called on the failing thread after the report of a failure from outside the program, instead of the
// stack trace and the abort when it does not return: a program names the step that failed and ends with a
// status of its own. Null: such failures end like any other.
inline std::atomic<void (*)()> outsideFailureHandler{nullptr};

struct ClassTest {
    // Writes "file:line FAILED! " and, with a format, " (message)", then ends the line. The caller
    // then calls fail().
    __attribute__((format(printf, 3, 4))) static void forceFail(char const *file, int line,
                                                                char const *comment, ...) {
        std::fprintf(stderr, "%s:%d FAILED! ", file, line);
        va_list args;
        va_start(args, comment);
        _endReport(comment, args);
        va_end(args);
    }

    // Returns true when value holds; otherwise writes the assertion line and returns false, and the
    // caller then calls fail().
    template <typename TValue>
    __attribute__((format(printf, 5, 6))) static bool
    testTrue(char const *file, int line, TValue const &value, char const *expressionText, char const *comment,
             ...) {
        if (value)
            return true;
        std::fprintf(stderr, "%s:%d Assertion failed : %s should be true but was %d", file, line,
                     expressionText, static_cast<int>(static_cast<bool>(value)));
        va_list args;
        va_start(args, comment);
        _endReport(comment, args);
        va_end(args);
        return false;
    }

    // Ends a report line: " (message)" when a format is given, then the line end, flushed.
    __attribute__((format(printf, 1, 0))) static void _endReport(char const *comment, va_list args) {
        if (comment != nullptr) {
            std::fputs(" (", stderr);
            std::vfprintf(stderr, comment, args);
            std::fputc(')', stderr);
        }
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    // Ends a failure from outside the program: through the program's handler when it has set one.
    [[noreturn]] static void failOutside() {
        if (void (*handler)() = outsideFailureHandler.load())
            handler();
        fail();
    }

    [[noreturn]] static void fail() {
        printStackTrace(20);
        std::abort();
    }
};

// The process's terminate handler: reports an uncaught standard exception and aborts. Exceptions of
// other types leave the handler, and the runtime aborts without a report.
[[noreturn]] inline void globalExceptionHandler() {
    // Rethrowing with nothing in flight would re-enter this handler.
    if (!std::current_exception())
        std::abort();
    try {
        throw;
    } catch (std::exception const &e) {
        char const *type = typeid(e).name();
        if (*type == '*')
            ++type;
        ClassTest::forceFail("basic/basic_exception", __LINE__, "Uncaught exception of type %s: %s", type,
                             e.what());
        ClassTest::fail();
    }
}

} // namespace kavel

#endif
